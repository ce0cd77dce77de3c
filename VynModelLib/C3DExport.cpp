/*
 * Turns an opened C3D file into a set of Vyn script files: a main text that includes the others,
 * the header and parameter groups, the point and analog data, and a model that moves segments
 * along the points. The text functions build strings and touch no file; WriteExportFiles calls
 * them in order and stops at the first failure. Points and analog channels need the samples that
 * ReadAllData loads, so they come after the header, groups and main text. The texts refer to one
 * another by member name, so a renamed member must change in all of them.
 */
#include "VynModelLib/C3DExport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "VynModelLib/FormattedAppend.h"
#include "VynScript/VynScriptApp.h"
#include "math/dataio/C3DReader.h"

namespace c3dexport {

namespace {

using AMath::DataIO::C3DParameter;
using AMath::DataIO::c3dreader;

void AppendReal(std::string& out, double value) { AppendFormatted(out, "%.10f", value); }
void AppendInt(std::string& out, long value) { AppendFormatted(out, "%ld", value); }

/// A text from the file as the inside of a quoted model text: quotes,
/// backslashes and non-ASCII through the script's own escaping, and control
/// characters (which would end the string token or the line) as references.
std::string Quoted(const std::string& text) {
  std::string out;
  // This works on text that is already escaped, so the references added here are not escaped in
  // turn. The cast to unsigned matters because a byte above 127 can be negative as a char and
  // would then count as a control character.
  for (const char c : EscapeForScript(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32) {
      out += "&#" + std::to_string(byte) + ";";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string LockedLine(uint8_t locked, const char* member) {
  return std::string("VynString ") + member + (locked == 1 ? " = \"LOCKED\";\n" : " = \"UNLOCKED\";\n");
}

std::string DescriptionLine(const std::optional<std::string>& description) {
  return "VynString Description = \"" + (description ? Quoted(*description) : std::string()) + "\";\n";
}

// Writes element i in the notation of the parameter's type. An index beyond the stored data gives
// an empty text or a zero, so the list keeps the size its dimensions promise. One-byte integers
// are signed: byte 200 is written as -56.
void AppendElement(std::string& out, const C3DParameter& p, size_t i) {
  switch (p.type) {
    case -1: {
      // A NUL character is the empty text the import makes of it.
      const char c = i < p.bytes.size() ? static_cast<char>(p.bytes[i]) : '\0';
      out += '"';
      if (c != '\0') out += Quoted(std::string(1, c));
      out += '"';
      break;
    }
    case 1:
      AppendInt(out, i < p.bytes.size() ? static_cast<int8_t>(p.bytes[i]) : 0);
      break;
    case 2:
      AppendInt(out, i < p.integers.size() ? p.integers[i] : 0);
      break;
    default:
      AppendReal(out, i < p.reals.size() ? p.reals[i] : 0.0);
      break;
  }
}

/// The level of dimension d and below, starting at element first: the last
/// dimension is the outermost level, the first runs fastest.
void AppendLevel(std::string& out, const C3DParameter& p, size_t d, size_t first, size_t stride) {
  out += '{';
  // stride is the number of elements in this level and inner that of one entry. For dimensions 3
  // and 2 the first call has 6 elements and inner is 3, which gives {{e0, e1, e2}, {e3, e4, e5}}.
  const size_t inner = stride / p.dimensions[d];
  for (size_t k = 0; k < p.dimensions[d]; ++k) {
    if (k) out += ", ";
    if (d == 0)
      AppendElement(out, p, first + k);
    else
      AppendLevel(out, p, d - 1, first + k * inner, inner);
  }
  out += '}';
}

const char* DataKeyword(int8_t type) {
  return type == -1 ? "VynString Data = " : type == 4 ? "VynFloat Data = " : "VynInt Data = ";
}

// Writes the Data member, or nothing for a type outside the four handled here. A parameter without
// dimensions is a plain value without braces. One with a zero dimension has no elements and gets
// no Data line, which also keeps AppendLevel from dividing by zero.
void AppendDataLine(std::string& out, const C3DParameter& p) {
  if (p.type != -1 && p.type != 1 && p.type != 2 && p.type != 4) return;
  if (p.dimensions.empty()) {
    out += DataKeyword(p.type);
    AppendElement(out, p, 0);
    out += ";\n";
    return;
  }
  const uint64_t count = p.ElementCount();
  if (count < 1) return;
  out += DataKeyword(p.type);
  AppendLevel(out, p, p.dimensions.size() - 1, 0, size_t(count));
  out += ";\n";
}

bool EndsWithVyn(const std::string& s) { return s.size() >= 4 && s.compare(s.size() - 4, 4, ".vyn") == 0; }

std::string Include(const std::string& base, const char* suffix) {
  return "#include \"" + Quoted(base) + "." + suffix + "\" \n";
}

// Closes a file on the early returns. Where the result of closing matters, the code calls release
// and then fclose itself, so the file is not closed twice.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

FilePtr OpenForWriting(const std::string& path) { return FilePtr(std::fopen(path.c_str(), "w")); }

bool Put(FILE* f, const std::string& text) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); }

bool WriteText(const std::string& path, const std::string& text) {
  FilePtr f = OpenForWriting(path);
  if (!f) return false;
  const bool written = Put(f.get(), text);
  // fclose stands first so that the file is closed even after a failed write. Its result counts
  // because buffered text may be written out only then.
  return std::fclose(f.release()) == 0 && written;
}

// x, y and z of a sample in the model's length unit, separated by commas.
void AppendScaledPoint(std::string& out, const AMath::DataIO::C3DPointSample& sample, double scale) {
  AppendReal(out, sample.x * scale);
  out += ',';
  AppendReal(out, sample.y * scale);
  out += ',';
  AppendReal(out, sample.z * scale);
}

// The header's count and the number of tracks held can differ; the smaller one keeps an index
// within the tracks. A negative count gives zero.
size_t PointCount(const c3dreader& reader) {
  return std::min(reader.pointTracks.size(), size_t(std::max(reader.numPoints, 0)));
}

}  // namespace

// Both run/walk and run/walk.vyn lead to run/walk.Header.vyn and its companions. includeBase is
// just walk, so the include lines name their files without a folder.
ExportFiles ExportFileNames(const std::string& path) {
  ExportFiles files;
  const std::string q = EndsWithVyn(path) ? path.substr(0, path.size() - 4) : path;
  files.header = q + ".Header.vyn";
  files.groups = q + ".Groups.vyn";
  files.main = q + ".vyn";
  files.markers = q + ".Points.Markers.vyn";
  files.processed = q + ".Points.Processed.vyn";
  files.analog = q + ".Analog.vyn";
  files.study = q + ".Main.vyn";
  files.markerList = q + ".MarkerListMover.vyn";
  files.processedList = q + ".ProcessedListMover.vyn";
  files.markerMover = q + ".MarkerMover.vyn";
  files.includeBase = std::filesystem::path(q).filename().string();
  return files;
}

// Both ends count: frames 1 to 100 are 100 frames. A last frame below the first gives 0.
int FrameCount(const c3dreader& reader) { return std::max(reader.lastFrame - reader.firstFrame + 1, 0); }

namespace {

// The labels as the import converts them, without its uniqueness suffixes.
template <class Parameters>
std::vector<std::string> ConvertedLabels(const Parameters& labels, int32_t count, const c3dimport::ANameRules& names) {
  std::vector<std::string> out;
  for (const std::string& text : c3dimport::LabelTexts(labels, size_t(std::max(count, 0))))
    out.push_back(c3dimport::ConvertName(text, names));
  return out;
}

}  // namespace

std::vector<std::string> PointNames(const c3dreader& reader, const c3dimport::ANameRules& names) {
  return ConvertedLabels(reader.pointLabelParameters, reader.numPoints, names);
}

std::vector<std::string> AnalogNames(const c3dreader& reader, const c3dimport::ANameRules& names) {
  return ConvertedLabels(reader.analogLabelParameters, reader.numAnalogChannels, names);
}

std::string HeaderFileText(const c3dreader& reader, const c3dimport::ANameRules& names) {
  std::string out = "VynFolder Header = {\n";
  // A processor type outside 84 to 86 leaves the FileType member out.
  const uint8_t type = reader.processorType;
  if (type == 84) out += "VynString FileType = \"PC\";\n";
  if (type == 85) out += "VynString FileType = \"DEC\";\n";
  if (type == 86) out += "VynString FileType = \"MIPS\";\n";
  // A positive point scale marks integer samples; zero or below means real ones.
  out += reader.pointScale > 0 ? "VynString DataType = \"INT\";\n" : "VynString DataType = \"REAL\";\n";
  out += reader.analogUnsigned != 0 ? "VynString DataSign = \"UNSIGNED\";\n" : "VynString DataSign = \"SIGNED\";\n";
  out += "VynInt No3DPoints = " + std::to_string(reader.numPoints) + ";\n";
  out += "VynInt TotalNoAnalogPer3DFrame = " + std::to_string(reader.analogValuesPerFrame) + ";\n";
  out += "VynInt FirstFrameNo = " + std::to_string(reader.firstFrame) + ";\n";
  out += "VynInt LastFrameNo = " + std::to_string(reader.lastFrame) + ";\n";
  out += "VynInt NoAnalogSamplesPer3DFrame = " + std::to_string(reader.analogSamplesPerFrame) + ";\n";
  out += "VynFloat VideoFrameRate = ";
  AppendReal(out, reader.frameRate);
  out += ";\n";
  // Without frames there is no list to write: a lone last frame number
  // would claim a frame the file does not have.
  if (FrameCount(reader) > 0) {
    out += "VynInt Frames = {";
    // The loop stops before the last frame, which is added without a comma: frames 1 to 3 give
    // {1,2,3}.
    for (int f = reader.firstFrame; f < reader.lastFrame; ++f) out += std::to_string(f) + ",";
    out += std::to_string(reader.lastFrame) + "};\n";
  }
  out += "VynFolder Events = {\n";
  for (const auto& event : reader.events) {
    out += "VynFolder " + c3dimport::ConvertName(event.label, names) + " = {\n";
    out += event.displayOn == 1 ? "VynString DisplayFlag = \"ON\";\n" : "VynString DisplayFlag = \"OFF\";\n";
    out += "VynFloat EventTime = ";
    AppendReal(out, event.time);
    out += ";\n};";
  }
  return out + "};};";
}

std::string GroupsFileText(const c3dreader& reader, const c3dimport::ANameRules& names) {
  std::string out = "VynFolder Groups = {\n";
  for (const auto& group : reader.groups) {
    out += "VynFolder " + c3dimport::ConvertName(group.name, names) + " = {\n";
    out += "VynInt ID = " + std::to_string(group.id) + ";\n";
    out += LockedLine(group.locked, "locked");
    out += DescriptionLine(group.description);
    for (const C3DParameter& p : reader.parameters) {
      // A group carries a negative number and its parameters the same number without the sign, so
      // a parameter with group 3 belongs to the group with id -3. The ID written for a parameter
      // below is thus its group's number.
      if (p.group != -group.id) continue;
      out += "VynFolder " + c3dimport::ConvertName(p.name, names) + " = {\n";
      out += "VynInt ID = " + std::to_string(p.group) + ";\n";
      out += LockedLine(p.locked, "locked");
      out += DescriptionLine(p.description);
      AppendDataLine(out, p);
      out += "};\n";
    }
    out += "};\n";
  }
  return out + "};\n";
}

// Without data the text includes just the header and the groups, so it does not name the files
// that WriteExportFiles leaves out in that case.
std::string MainFileText(const std::string& inputName, const std::string& includeBase, bool withData, bool withModel) {
  std::string out = " VynFolder " + inputName + " ={ \n";
  out += Include(includeBase, "Header.vyn");
  out += Include(includeBase, "Groups.vyn");
  if (withData) {
    out += Include(includeBase, "Analog.vyn");
    out += "VynFolder Points = {\n";
    out += Include(includeBase, "Points.Markers.vyn");
    out += Include(includeBase, "Points.Processed.vyn");
    out += "};\n";
  }
  if (withModel) {
    out += " VynFolder Model ={ \n";
    out += Include(includeBase, "MarkerListMover.vyn");
    // This include goes out as a comment, so the processed points get their list file but stay out
    // of the model. The line break at the end of Include closes the comment, which lets the brace
    // below take effect.
    out += "//" + Include(includeBase, "ProcessedListMover.vyn");
    out += " }; \n";
  }
  return out + " }; \n";
}

// Needs at least one frame, because the entry of the last frame closes the lists; WriteExportFiles
// calls it only when there are frames. Frames without a stored sample are written from a default
// sample, so the four lists cover the same frames. The scale applies to the position, not to the
// residual.
std::string PointText(const c3dreader& reader, size_t point, const std::string& name, double scale) {
  const int frames = FrameCount(reader);
  const auto& samples = reader.pointTracks[point].samples;
  const auto sample = [&](int k) {
    return size_t(k) < samples.size() ? samples[size_t(k)] : AMath::DataIO::C3DPointSample{};
  };
  std::string out = "VynFolder " + name + " = {\n";
  out += "VynFloat Pos = {";
  for (int k = 0; k < frames; ++k) {
    const auto s = sample(k);
    out += '{';
    AppendScaledPoint(out, s, scale);
    out += k + 1 < frames ? "}," : "}};\n";
  }
  out += "VynFloat Residual = {";
  for (int k = 0; k < frames; ++k) {
    AppendReal(out, sample(k).residual);
    out += k + 1 < frames ? "," : "};\n";
  }
  out += "VynFloat CamMask = {";
  for (int k = 0; k < frames; ++k) {
    const uint8_t mask = sample(k).cameraMask;
    out += '{';
    // The lowest bit comes first: mask 5 gives 1,0,1,0,0,0,0. The eighth bit is left out here and
    // shows up in Sign.
    for (int b = 0; b < 7; ++b) {
      out += std::to_string((mask >> b) & 1);
      out += b < 6 ? "," : k + 1 < frames ? "}," : "}};\n";
    }
  }
  out += "VynFloat Sign = {";
  for (int k = 0; k < frames; ++k) {
    // Read as a signed byte, the mask is negative when its top bit is set: 133 gives -1, 5 gives 1
    // and 0 gives 0.
    const auto sign = static_cast<int8_t>(sample(k).cameraMask);
    out += sign > 0 ? "1" : sign < 0 ? "-1" : "0";
    out += k + 1 < frames ? "," : "};\n";
  }
  return out + "};\n";
}

std::string AnalogFileText(const c3dreader& reader, const c3dimport::ANameRules& names) {
  std::string out = "VynFolder Analog = {\nVynFolder Data = {\n";
  // Values per frame divided by channels is the number of samples a channel has in one frame: 24
  // values in 8 channels over 100 frames make 300. Without channels the result is zero, which
  // avoids the division and writes no list.
  const int samples =
      reader.numAnalogChannels > 0 ? (reader.analogValuesPerFrame / reader.numAnalogChannels) * FrameCount(reader) : 0;
  const std::vector<std::string> labels = AnalogNames(reader, names);
  const size_t count = std::min(reader.analogChannels.size(), labels.size());
  // A channel without samples has no list to write; {} would not read back.
  for (size_t j = 0; samples > 0 && j < count; ++j) {
    const auto& values = reader.analogChannels[j].samples;
    out += "VynFloat " + labels[j] + " = {";
    for (int s = 0; s < samples; ++s) {
      AppendReal(out, size_t(s) < values.size() ? values[size_t(s)] : 0.0f);
      out += s + 1 < samples ? "," : "};\n";
    }
  }
  return out + "};\n};";
}

std::string StudyFileText(const c3dreader& reader, const std::string& inputName, const std::string& includeBase) {
  std::string out = "  Main = { \n#include \"" + Quoted(includeBase) + ".vyn\"\n ";
  out += " OsmiraStudy Study = { \n  ";
  out += "VynFolder &Model = ." + inputName + ".Model; \n ";
  // There is one step fewer than frames: frames 1 to 101 give 100 steps, so equal steps from
  // tStart to tEnd fall on the frames.
  out += "nStep=" + std::to_string(reader.lastFrame - reader.firstFrame) + ";\n  ";
  out += "Gravity = {0.0000, 0.00000,-9.81};\n ";
  // The quotients are single precision, as the frame rate is.
  out += "tStart=";
  AppendFormatted(out, "%.13f", double(float(reader.firstFrame) / reader.frameRate));
  out += "; \n tEnd= ";
  AppendFormatted(out, "%.13f", double(float(reader.lastFrame) / reader.frameRate));
  return out + ";\n }; \n  }; \n";
}

// Gives one point the members that the shared mover text looks up: HeaderFolder, DataFolder and
// r0. The mover is included into the point's folder, so these names must match those in
// MarkerMoverText. r0 is the first sample, scaled like Pos, or a default sample if the point has
// none.
std::string ListPointText(const c3dreader& reader, size_t point, const std::string& name, bool marker, double scale,
                          const std::string& includeBase) {
  std::string out = "VynFolder " + name + " = {\n";
  out += "VynString Label = \"" + Quoted(name) + "\";\n";
  out += "VynFolder &HeaderFolder =...Header; \n";
  out += std::string("VynFolder &DataFolder=...Points.") + (marker ? "Markers." : "ProcessedData.") + name + "; \n";
  const auto& samples = reader.pointTracks[point].samples;
  const auto first = samples.empty() ? AMath::DataIO::C3DPointSample{} : samples.front();
  out += "VynVec3 r0 = {";
  AppendScaledPoint(out, first, scale);
  out += "};\n";
  // No blank before the closing quote: it would become part of the name
  // and the mover would never be found.
  out += "#include \"" + Quoted(includeBase) + ".MarkerMover.vyn\" \n";
  return out + "};\n";
}

// Builds a single text that serves the points alike: it contains no point name and reaches the
// data through members of the folder that includes it. The linear driver moves the segment along
// the track, and the rotational one holds its rotation at zero.
std::string MarkerMoverText(const ExportSettings& settings) {
  std::string out = "VynSeg Seg={\nMass=0;\nJii={0.0,0.0,0.0};\nr0 = .r0;\nAxes0 = ..GlobalRef.Axes;\n";
  out += "VynRefNode node={\n  sRel={0,0,0};\n";
  if (settings.markerDraw) {
    const auto& s = settings.markerScale;
    const auto& c = settings.markerRGB;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "  VynDrawNode drw={ScaleXYZ={%f,%f,%f};\n RGB={%f,%f,%f};};\n", s[0], s[1],
                  s[2], c[0], c[1], c[2]);
    out += buffer;
  }
  out += "};\n};\n";
  out += "VynKinLinear Lin={\n  VynRefFrame &ref1=..GlobalRef;\n  VynRefFrame &ref2=.Seg;\n};\n";
  out += "VynKinRotational Rot={\n  VynRefFrame &ref1=..GlobalRef;\n  VynRefFrame &ref2=.Seg;\nType=RotVector;\n};\n";
  out += "VynKinEqInterPolDriver LinDrv={\nVynKinLinear &ref1= .Lin;\n";
  // T has one time per frame, from the first frame number to the last, divided by the frame rate.
  // Pos has one row per frame, so Data takes it transposed, with one row per coordinate.
  out += "T=iarr(.HeaderFolder.FirstFrameNo,.HeaderFolder.LastFrameNo)/.HeaderFolder.VideoFrameRate;\n";
  out += "Data=.DataFolder.Pos';\n";
  out += "Type=" + settings.interpolType + ";\n";
  if (settings.interpolType == "Bspline") out += "BsplineOrder = " + std::to_string(settings.bsplineOrder) + ";\n";
  out += "};\n";
  out += "VynKinEqSimpleDriver RotDrv={\nVynKinRotational &ref1= .Rot;\nDriverPos={0,0,0};\nDriverVel={0,0,0};\n};\n";
  return out;
}

// Returns an empty text on success, or the message of the first failure. Files written before a
// failure stay on disk.
std::string WriteExportFiles(c3dreader& reader, const ExportSettings& settings, const ExportFiles& files) {
  const c3dimport::ANameRules& names = settings.nameRules;
  if (!WriteText(files.header, HeaderFileText(reader, names)))
    return "Failed to open the specified output header file\n";
  if (!WriteText(files.groups, GroupsFileText(reader, names)))
    return "Failed to open the specified output groups file\n";
  // A file without frames has no data to hold; the main file then includes
  // only what is written.
  const bool withData = settings.readAllData && FrameCount(reader) > 0;
  const bool withModel = withData && settings.constructModel;
  if (!WriteText(files.main, MainFileText(settings.inputName, files.includeBase, withData, withModel)))
    return "Failed to open the specified output file\n";
  if (!withData) return {};
  const t_ErrVal read = reader.ReadAllData(false);
  if (!read.IsEmpty()) return read.what();

  const std::vector<std::string> pointNames = PointNames(reader, names);
  // Taken after ReadAllData, because PointCount depends on the tracks held. The limit keeps the
  // loops within both the tracks and the names.
  const size_t points = std::min(PointCount(reader), pointNames.size());
  // A point without a flag counts as processed data.
  const auto isMarker = [&](size_t i) { return i < settings.isMarker.size() && settings.isMarker[i]; };
  FilePtr markers = OpenForWriting(files.markers);
  if (!markers) return "Failed to open the specified output marker file\n";
  FilePtr processed = OpenForWriting(files.processed);
  if (!processed) return "Failed to open the specified output processed data file\n";
  bool written = Put(markers.get(), "VynFolder Markers = {\n") && Put(processed.get(), "VynFolder ProcessedData = {\n");
  for (size_t i = 0; i < points && written; ++i)
    written =
        Put(isMarker(i) ? markers.get() : processed.get(), PointText(reader, i, pointNames[i], settings.pointsScale));
  written = written && Put(processed.get(), "};\n") && Put(markers.get(), "};\n");
  // After a failed write the explicit closing is skipped and left to FilePtr.
  if (!written || std::fclose(processed.release()) != 0)
    return "Failed to open the specified output processed data file\n";
  if (std::fclose(markers.release()) != 0) return "Failed to open the specified output marker file\n";
  if (!WriteText(files.analog, AnalogFileText(reader, names)))
    return "Failed to open the specified analog output file\n";
  if (!settings.constructModel) return {};

  if (!WriteText(files.study, StudyFileText(reader, settings.inputName, files.includeBase)))
    return "Failed to open the specified main output file\n";
  // Both lists need their own GlobalRef, because the mover text included by their points refers to
  // ..GlobalRef.
  const std::string globalRef = "VynFixedRefFrame GlobalRef= {VynDrawRefFrame drw={};};\n";
  std::string markerList = "VynFolder Markers = {\n" + globalRef;
  std::string processedList = "VynFolder ProcessedData = {\n" + globalRef;
  for (size_t i = 0; i < points; ++i)
    (isMarker(i) ? markerList : processedList) +=
        ListPointText(reader, i, pointNames[i], isMarker(i), settings.pointsScale, files.includeBase);
  if (!WriteText(files.markerList, markerList + "};\n"))
    return "Failed to open the specified marker list mover output file\n";
  if (!WriteText(files.processedList, processedList + "};\n"))
    return "Failed to open the specified processed list mover output file\n";
  // Written once, though the text of each point in both lists includes it.
  if (!WriteText(files.markerMover, MarkerMoverText(settings)))
    return "Failed to open the specified marker mover output file\n";
  return {};
}

}  // namespace c3dexport
