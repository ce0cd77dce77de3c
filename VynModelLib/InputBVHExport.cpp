/*
 * Renders a parsed BVH motion as script text and writes it to three files that belong together.
 * ExportFileNames derives the paths first, and WriteExportFiles then builds each text completely
 * in memory before opening its file. The joint tree is rendered by recursion, so the nesting of
 * the folders mirrors the skeleton.
 */
#include "VynModelLib/InputBVHExport.h"

#include <cstdio>
#include <filesystem>

#include "VynModelLib/FormattedAppend.h"
#include "VynScript/VynScriptApp.h"
#include "base/TextCodec.h"
#include "math/dataio/BVHReader.h"

namespace bvhinput {

namespace {

using AMath::DataIO::CBVHJoint;

// Gives a joint name a form that can stand as an object name in the script, even if its bytes
// cannot be decoded.
std::string ObjectName(const std::string& name) {
  if (std::optional<std::string> escaped = TextCodec::EscapeIdentifier(name, 0)) return *escaped;
  // Not decodable text: each byte stands for one code unit.
  std::u16string units;
  // Going through unsigned char keeps byte 0xE9 as unit 0x00E9; a signed char would be extended to
  // 0xFFE9.
  for (const char c : name) units.push_back(char16_t(static_cast<unsigned char>(c)));
  return TextCodec::EscapeWideToAnsi(units, 0);
}

// Child joints are written before the closing brace, which places their folders inside the
// parent's. An end site gets its offset but no channels or motion.
void AppendJointGroup(std::string& out, const CBVHJoint& joint) {
  out += "VynFolder " + ObjectName(joint.name) + " = {\n";
  out += "VynFloat OFFSET = {";
  for (int k = 0; k < 3; ++k) {
    if (k) out += ',';
    AppendFormatted(out, "%.10f", joint.offset[k]);
  }
  out += "};\n";
  if (!joint.IsEndSite()) {
    out += "VynString CHANNELS = {";
    for (size_t i = 0; i < joint.channels.size(); ++i)
      out += (i ? ",\"" : "\"") + EscapeForScript(joint.channels[i]) + "\"";
    out += "};\nVynFloat Motion = {";
    // One inner brace group per frame: two frames of three channels give {{a,b,c},{d,e,f}}, and no
    // frames leave an empty list.
    for (size_t f = 0; f < joint.motion.size(); ++f) {
      out += f ? ",{" : "{";
      for (size_t i = 0; i < joint.motion[f].size(); ++i) {
        if (i) out += ',';
        AppendFormatted(out, "%.10f", joint.motion[f][i]);
      }
      out += '}';
    }
    out += "};\n";
  }
  for (const CBVHJoint* child : joint.children) AppendJointGroup(out, *child);
  out += "};\n";
}

// The length test comes first because size() - 4 would wrap round for a shorter string. The
// comparison is case-sensitive, so walk.VYN does not match.
bool EndsWithVyn(const std::string& s) { return s.size() >= 4 && s.compare(s.size() - 4, 4, ".vyn") == 0; }

bool WriteText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "w+");
  if (!f) return false;
  // The count is compared before closing, but the result is returned after fclose, so the file is
  // closed even after a short write. A failure while the buffer is flushed on closing also counts
  // as failure.
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace

// Both dir/walk and dir/walk.vyn give dir/walk.Header.vyn, dir/walk.Groups.vyn and dir/walk.vyn,
// with walk as the include base.
ExportFiles ExportFileNames(const std::string& path) {
  ExportFiles files;
  const std::string base = EndsWithVyn(path) ? path.substr(0, path.size() - 4) : path;
  files.header = base + ".Header.vyn";
  files.groups = base + ".Groups.vyn";
  files.main = base + ".vyn";
  files.includeBase = std::filesystem::path(base).filename().string();
  return files;
}

std::string HeaderFileText(const AMath::DataIO::CBVHReader& reader) {
  std::string out = "VynFolder Header = {\n";
  out += "VynInt BVHJointsNo = " + std::to_string(reader.jointCount) + ";\n";
  out += "VynInt FramesNo = " + std::to_string(reader.frameCount) + ";\n";
  out += "VynFloat FrameTime = ";
  AppendFormatted(out, "%.10f", reader.frameTime);
  return out + ";\n};";
}

std::string GroupsFileText(const AMath::DataIO::CBVHReader& reader) {
  std::string out = "VynFolder Groups = {\n";
  // A reader without a root joint yields an empty Groups folder.
  if (reader.root) AppendJointGroup(out, *reader.root);
  return out + "};";
}

// The input name is inserted as given, so it must already be a valid object name.
std::string MainFileText(const std::string& inputName, const std::string& includeBase) {
  return " VynFolder " + inputName + " ={ \n#include \"" + includeBase + ".Header.vyn\" \n#include \"" + includeBase +
         ".Groups.vyn\" \n }; \n";
}

// The main file comes last, after the two it includes. A failure returns at once and leaves the
// files written before it in place.
const char* WriteExportFiles(const AMath::DataIO::CBVHReader& reader, const std::string& inputName,
                             const ExportFiles& files) {
  if (!WriteText(files.header, HeaderFileText(reader))) return "Failed to open the specified output header file\n";
  if (!WriteText(files.groups, GroupsFileText(reader))) return "Failed to open the specified output group file\n";
  if (!WriteText(files.main, MainFileText(inputName, files.includeBase)))
    return "Failed to open the specified output file\n";
  return nullptr;
}

}  // namespace bvhinput
