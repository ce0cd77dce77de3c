// Surface-file values: which file each name loads, when an STL file is
// converted into a cache file beside it, and when an old cache file is
// written again under the new extension.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "VynModelLib/VynSurfSTL.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileMessages.h"
#include "base/FileRead.h"
#include "base/LogSystem.h"
#include "base/TextCodec.h"
#include "mech/STLFile.h"
#include "mech/VynSurfFile.h"

VYN_IMPLEMENT_CLASS(VynSurfFile)
VYN_IMPLEMENT_CLASS(VynSurfFileVar)
VYN_IMPLEMENT_CLASS(VynSurfFileArray)

bool VynSurfFile::DeprecationWarned = false;

namespace {

namespace fs = std::filesystem;

const int32_t kSingleFile[] = {-2};
constexpr std::string_view kCacheExtensions[] = {".vynsurf", ".vynsurf3"};
constexpr const char* kCacheStatusFailed =
    "File-status information about the existing VYNSURF file could not obtained.\n";
constexpr const char* kStlStatusFailed = "File-status information about the existing STL file could not obtained.\n";
constexpr const char* kSaveFailed = "Error while saving VYNSURF file.";

bool EndsWithNoCase(std::string_view name, std::string_view ending) {
  if (name.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), name.end() - std::ptrdiff_t(ending.size()),
                    [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

std::u16string Wide(const std::string& utf8) { return TextCodec::Utf8ToWide(utf8).value_or(std::u16string()); }

// A missing file or a name no file can have answers "absent"; any other
// failure of the query is a fault of the system, not of the model.
bool FileExists(const std::string& name) {
  std::error_code error;
  const fs::file_status status = fs::status(fs::path(name), error);
  if (error && error != std::errc::no_such_file_or_directory && error != std::errc::filename_too_long &&
      error != std::errc::invalid_argument && error != std::errc::not_a_directory)
    throw std::system_error(error, name);
  return !error && fs::exists(status);
}

fs::file_time_type ModificationTime(const VynSurfFile* value, const std::string& name, const char* failure) {
  std::error_code error;
  const fs::file_time_type time = fs::last_write_time(fs::path(name), error);
  if (error) AErrorInFile(value, failure, 0, int32_t(5)).Report();
  return time;
}

// A reader handed a file it cannot take (a folder named as an STL file
// sizes its buffer by a meaningless length) fails that file's read, which
// is reported as such, instead of ending the load as if the model were too
// large.
template <class Read>
bool ReadOrFail(Read read) {
  try {
    return read();
  } catch (const std::exception&) {
    return false;
  }
}

// Whether the cache still holds the STL file's triangles, corner by corner.
bool IsCacheOfSTL(const std::string& stlName, const std::string& cacheName) {
  const std::u16string stl = Wide(stlName);
  if (!ReadOrFail([&] { return AMech::GetSTLFileType(stl) != -1; })) return false;
  std::optional<uint64_t> count;
  std::unique_ptr<double[]> corners, normals;
  if (!ReadOrFail([&] { return AMech::ReadSTLFile(stl, count, corners, normals); }) || !count) return false;
  AMech::CVynSurfFile_Implementation cache(Wide(cacheName));
  if (!cache.ReadCacheFile() || uint64_t(cache.GetNumTriangles()) != *count) return false;
  const double* vertices = cache.GetVertices();
  const int32_t* triangles = cache.GetTriangles();
  for (uint64_t c = 0; c < 3 * *count; ++c)
    for (int k = 0; k < 3; ++k)
      if (std::fabs(corners[3 * c + k] - vertices[3 * size_t(triangles[c]) + k]) > 1e-5) return false;
  return true;
}

// Whether the file opens and starts with the cache files' header line.
bool HasCacheHeader(const std::string& name) {
  if (NonRegularFileReason(name)) return false;
  std::ifstream in(fs::path(name), std::ios::binary);
  std::string line;
  return in && std::getline(in, line) && (line == "VYNSURF" || line == "VYNSURF\r");
}

void LogInfo(const char* format, const std::string& a, const std::string& b) {
  const std::string first = TextCodec::Utf8ToAnsi(a).value_or(a);
  const std::string second = TextCodec::Utf8ToAnsi(b).value_or(b);
  Log(LogChan::VYNSCRIPT.Info, format, first.c_str(), second.c_str());
}

}  // namespace

VynSurfFile::VynSurfFile(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFile(owner, name, std::move(attributes), kSingleFile) {
  GetData()->SetFileName(ACollectedStr::GetEmpty(), 0);
  GetData()->SetBaseFolder(ACollectedStr::GetEmpty(), 0);
  DeprecationWarned = false;
}

VynSurfFile::~VynSurfFile() = default;
VynSurfFileVar::~VynSurfFileVar() = default;
VynSurfFileArray::~VynSurfFileArray() = default;

AMech::CVynSurfFile_Implementation* VynSurfFile::GetReader(size_t i) const {
  return i < readers_.size() ? readers_[i].get() : nullptr;
}

void VynSurfFile::ValidateObject() {
  VynFile::ValidateObject();
  // An optional file value the model leaves out keeps its empty default
  // name, which is not looked for; a name set from code is.
  const size_t elements = size_t(std::max(GetData()->GetNumberOfElements(), 0));
  const bool named = IsDefinedInModel() || (elements > 0 && !GetData()->GetReference(0).IsEmpty());
  const size_t n = named ? elements : 0;
  if (n != resolvedCount_) resolved_ = false;
  stlNames_.resize(n);
  loadNames_.resize(n);
  targetNames_.resize(n);
  convertFromSTL_.resize(n, 0);
  upgradeCache_.resize(n, 0);
  readers_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    if (!resolved_) {
      readers_[i].reset();
      convertFromSTL_[i] = upgradeCache_[i] = 0;
    }
    const std::string name(GetData()->GetCompletePath(int(i)).Str());
    if (EndsWithNoCase(name, kCacheExtensions[0]) || EndsWithNoCase(name, kCacheExtensions[1]))
      ResolveCache(i, name);
    else
      ResolveStl(i, name);
  }
  resolved_ = true;
  resolvedCount_ = n;
}

void VynSurfFile::ResolveCache(size_t i, const std::string& name) {
  if (!FileExists(name)) AErrorInFile(this, "VYNSURF file is not found.\n", 0, int32_t(5)).Report();
  loadNames_[i] = name;
  if (!DeprecationWarned && EndsWithNoCase(name, kCacheExtensions[0]) && !upgradeCache_[i]) {
    AWarningInFile_DeprecatedFormat(this, ".vynsurf",
                                    "The version of this vynsurf file is not the newest version. The vynsurf file can "
                                    "be updated to the newest version by specifying the vynsurf file without a file "
                                    "extension")
        .Report();
    DeprecationWarned = true;
  }
}

void VynSurfFile::ResolveStl(size_t i, const std::string& name) {
  // A file not loaded yet is decided afresh: another value may have written
  // its cache since the last resolution.
  if (!readers_[i]) convertFromSTL_[i] = 0;
  const bool hasStlEnding = EndsWithNoCase(name, ".stl");
  const std::string base = hasStlEnding ? name.substr(0, name.size() - 4) : name;
  // The model's spelling of the ending is kept; the cache names are ours.
  stlNames_[i] = hasStlEnding ? name : base + ".stl";
  targetNames_[i] = base + ".vynsurf3";
  const bool stlExists = FileExists(stlNames_[i]);
  bool found = false;
  size_t chosen = 0;
  fs::file_time_type latest{};
  for (size_t k : {size_t(1), size_t(0)}) {
    const std::string candidate = base + std::string(kCacheExtensions[k]);
    if (!FileExists(candidate)) continue;
    const fs::file_time_type time = ModificationTime(this, candidate, kCacheStatusFailed);
    if (!found || time > latest) {
      found = true;
      latest = time;
      chosen = k;
      loadNames_[i] = candidate;
    }
  }
  upgradeCache_[i] = 0;
  if (found) {
    if (stlExists) {
      const fs::file_time_type stlTime = ModificationTime(this, stlNames_[i], kStlStatusFailed);
      const fs::file_time_type cacheTime = ModificationTime(this, loadNames_[i], kCacheStatusFailed);
      if (stlTime > cacheTime && !IsCacheOfSTL(stlNames_[i], loadNames_[i])) {
        convertFromSTL_[i] = 1;
        loadNames_[i] = targetNames_[i];
      }
    }
    if (chosen == 0 && !convertFromSTL_[i]) upgradeCache_[i] = 1;
  } else {
    loadNames_[i] = targetNames_[i];
    if (stlExists)
      convertFromSTL_[i] = 1;
    else
      AErrorInFile(this, "Neither STL nor VYNSURF file is found.\n", 0, int32_t(5)).Report();
  }
  if (hasStlEnding) return;
  if (convertFromSTL_[i])
    SetExtension("stl", int32_t(i));
  else if (found)
    SetExtension(std::string(kCacheExtensions[chosen].substr(1)), int32_t(i));
}

void VynSurfFile::ValidateTree() {
  ValidateObject();
  for (size_t i = 0; i < readers_.size(); ++i)
    if (!readers_[i]) LoadFile(i);
}

void VynSurfFile::LoadFile(size_t i) {
  auto reader = std::make_unique<AMech::CVynSurfFile_Implementation>(Wide(loadNames_[i]));
  if (convertFromSTL_[i]) {
    LogInfo("Converting STL file '%s' to VYNSURF file '%s' \n", stlNames_[i], targetNames_[i]);
    // A failed import writes no cache, so that the next load converts again
    // instead of reading a file without the mesh.
    const bool read = ReadOrFail([&] { return reader->ReadSTL(Wide(stlNames_[i])); });
    const AMech::detail::STLReport& report = reader->GetSTLReport();
    if (!report.warning.empty()) AErrorInFile(this, report.warning.c_str(), 0, int32_t(3)).Report();
    if (!read) {
      const std::string text = "Error while importing STL file." + (report.error.empty() ? "" : " " + report.error);
      AErrorInFile(this, text.c_str(), 0, int32_t(5)).Report();
    }
    const std::u16string target = Wide(targetNames_[i]);
    if (!reader->WriteCacheFile(&target)) AErrorInFile(this, kSaveFailed, 0, int32_t(5)).Report();
    // The mesh just written is what reading the file back would give; a
    // large file's read would cost a good share of the conversion.
    if (loadNames_[i] == targetNames_[i] && reader->AdoptWrittenCacheFile()) {
      readers_[i] = std::move(reader);
      return;
    }
  }
  // The reader skips the first line unread: a file of another kind is
  // refused here before it is parsed as a mesh.
  const bool hasHeader = HasCacheHeader(loadNames_[i]);
  if (!hasHeader || !reader->ReadCacheFile()) {
    const int32_t format = reader->GetFormatNumber();
    const bool known = hasHeader && format >= 1 && format <= 3;
    AErrorInFile(this,
                 known ? "Error while loading VYNSURF file."
                       : "Error while loading VYNSURF file, unsupported format in VYNSURF file.",
                 0, int32_t(5))
        .Report();
  }
  if (upgradeCache_[i]) {
    LogInfo("Converting VYNSURF file to newer format/extension. File '%s' to VYNSURF file '%s' \n", loadNames_[i],
            targetNames_[i]);
    const std::u16string target = Wide(targetNames_[i]);
    if (!reader->WriteCacheFile(&target)) AErrorInFile(this, kSaveFailed, 0, int32_t(5)).Report();
  }
  readers_[i] = std::move(reader);
}
