// The names of file elements: splitting names of URI form, resolving and
// deriving paths, the temporary copies' names, the accessors, the record
// order and the rarely used handles and streams of AFileData.

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <locale>

#include "VynScript/FileTempFolder.h"
#include "VynScript/Parser/FileData.h"
#include "base/FileRead.h"
#include "base/PathUtil.h"
#include "base/Ripemd160.h"
#include "base/TextCodec.h"

namespace {

using Record = TFileData;

bool IsFileScheme(std::string_view scheme) {
  if (scheme.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(scheme[i])) != "file"[i]) return false;
  return true;
}

// Empty and "file" schemes name local files, resolved against the base.
bool IsLocalScheme(std::string_view scheme) { return scheme.empty() || IsFileScheme(scheme); }

// "&#" digits ";" at position i: answers the position of the ";", else npos.
size_t CharacterReferenceEnd(std::string_view name, size_t i) {
  if (name.compare(i, 2, "&#") != 0) return std::string_view::npos;
  size_t j = i + 2;
  while (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j]))) ++j;
  return j > i + 2 && j < name.size() && name[j] == ';' ? j : std::string_view::npos;
}

void DeriveLocalNames(Record& r) {
  const std::string base(r.baseFolder.Str());
  const std::string complete =
      PathUtil::ReplaceExtension(PathUtil::Join(base, std::string(r.localName.Str())), std::string(r.extension.Str()));
  r.completeLocalPath = ACollectedStr::Get(complete);
  r.relativeLocalPath = ACollectedStr::Get(PathUtil::RelativeTo(base, complete));
  r.localNamePart = ACollectedStr::Get(PathUtil::FileName(complete));
}

void DeriveSourceNames(Record& r, const AFileData::TUriParts& parts) {
  const std::string base(r.baseFolder.Str());
  if (!IsLocalScheme(parts.scheme)) {
    r.completeSourcePath = ACollectedStr::Get(parts.path);
    r.relativeSourcePath = ACollectedStr::Get(parts.path);
  } else {
    const std::string complete = PathUtil::Join(base, parts.path);
    r.completeSourcePath = ACollectedStr::Get(complete);
    r.relativeSourcePath = ACollectedStr::Get(PathUtil::RelativeTo(base, complete));
  }
  r.sourceNamePart = ACollectedStr::Get(PathUtil::FileName(std::string(r.completeSourcePath.Str())));
}

// The temporary copy follows the resolved source: a new source gets a new
// copy, which is not filled yet.
void UpdateTempName(Record& r) {
  const ACollectedStr temp = ACollectedStr::Get(AFileData::MakeTempFileName(
      std::string(r.completeSourcePath.Str()), std::string(r.fragment.Str()), std::string(r.scheme.Str())));
  if (!(temp == r.localName)) {
    r.localName = temp;
    r.materialised = false;
  }
}

void ClearSource(Record& r) {
  const ACollectedStr& empty = ACollectedStr::GetEmpty();
  r.uri = r.scheme = r.fragment = r.sourceNamePart = r.completeSourcePath = r.relativeSourcePath = empty;
}

}  // namespace

AFileData::TUriParts AFileData::SplitUri(std::string_view name) {
  TUriParts parts;
  if (name.empty()) return parts;
  constexpr size_t npos = std::string_view::npos;
  size_t schemeEnd = npos;
  size_t pathStart = 0;
  size_t fragmentStart = npos;
  for (size_t i = 0; i < name.size(); ++i) {
    if (schemeEnd == npos && name.size() - i >= 3 && name.compare(i, 3, "://") == 0) {
      schemeEnd = i;
      size_t start = i + 3;
      while (start < name.size() && name[start] == '/') ++start;
      // A POSIX path keeps its root: "file:///home/u/x.xml" names /home/u/x.xml.
      if (start > i + 3) --start;
      pathStart = start;
      parts.uriForm = true;
      i = pathStart;
      if (i >= name.size()) break;
    }
    const size_t referenceEnd = CharacterReferenceEnd(name, i);
    if (referenceEnd != npos) {
      i = referenceEnd;
      continue;
    }
    if (fragmentStart == npos && name[i] == '#') {
      fragmentStart = i + 1;
      parts.uriForm = true;
    }
  }
  // A one-letter text before "://" is a drive letter, not a scheme.
  if (schemeEnd != npos && schemeEnd >= 2) parts.scheme = name.substr(0, schemeEnd);
  if (fragmentStart != npos) {
    if (name.size() - fragmentStart >= 2) parts.fragment = name.substr(fragmentStart);
    if (fragmentStart - 1 > pathStart) parts.path = name.substr(pathStart, fragmentStart - 1 - pathStart);
  } else if (pathStart < name.size()) {
    parts.path = name.substr(pathStart);
  }
  return parts;
}

std::string AFileData::MakeTempFileName(const std::string& path, const std::string& fragment,
                                        const std::string& scheme) {
  const std::string& folder = GetProcessTempFolder();
  if (folder.empty()) return {};
  // "#" keeps path and fragment apart, so that a.x#yz and a.xy#z differ.
  const std::string source = IsLocalScheme(scheme) ? path : scheme + "://" + path;
  std::string leaf = PathUtil::FileName(path).substr(0, 150);
  const std::string full = folder + "/" + leaf + "_" + Ripemd160Hex(source + "#" + fragment) + ".tmp";

  // The folder is private, so the name cannot be taken by someone else; a
  // link in its place is refused all the same.
  int fd = open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return full;
  }
  fd = open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  close(fd);
  unlink(full.c_str());
  return full;
}

void AFileData::SetFileName(const ACollectedStr& name, int index) {
  Record& r = elements_[index];
  const TUriParts parts = SplitUri(name.Str());
  if (parts.uriForm) {
    SetUriName(name, index);
  } else {
    ClearSource(r);
    r.localName = name;
  }
  DeriveLocalNames(r);
}

void AFileData::SetUriName(const ACollectedStr& uri, int index) {
  Record& r = elements_[index];
  if (uri.IsEmpty()) {
    ClearSource(r);
    return;
  }
  r.uri = uri;
  const TUriParts parts = SplitUri(uri.Str());
  DeriveSourceNames(r, parts);
  r.fragment = ACollectedStr::Get(parts.fragment);
  r.scheme = ACollectedStr::Get(parts.scheme);
  UpdateTempName(r);
  DeriveLocalNames(r);
}

void AFileData::SetBaseFolder(const ACollectedStr& folder, int index) {
  Record& r = elements_[index];
  r.baseFolder = folder;
  if (r.HasUriForm() && IsLocalScheme(r.scheme.Str())) {
    DeriveSourceNames(r, SplitUri(r.uri.Str()));
    UpdateTempName(r);
  }
  if (!r.localName.IsEmpty()) DeriveLocalNames(r);
}

void AFileData::SetExtension(const ACollectedStr& extension, int index) {
  Record& r = elements_[index];
  r.extension = extension;
  if (!r.localName.IsEmpty()) DeriveLocalNames(r);
}

ACollectedStr AFileData::GetFileName(int index) {
  if (!elements_[index].materialised) Materialise(index);
  return elements_[index].completeLocalPath;
}

std::u16string AFileData::GetFileNameW(int index) {
  return TextCodec::AnsiToWide(GetFileName(index).Str()).value_or(std::u16string());
}

ACollectedStr AFileData::GetRelativeFileName(int index) {
  if (!elements_[index].materialised) Materialise(index);
  return elements_[index].relativeLocalPath;
}

ACollectedStr AFileData::GetCompletePath(int index) const {
  const Record& r = elements_[index];
  return r.HasUriForm() ? r.completeSourcePath : r.completeLocalPath;
}

ACollectedStr AFileData::GetReference(int index) const {
  const Record& r = elements_[index];
  return r.HasUriForm() ? r.uri : r.localName;
}

ACollectedStr AFileData::GetNamePart(int index) const {
  const Record& r = elements_[index];
  return r.HasUriForm() ? r.sourceNamePart : r.localNamePart;
}

ACollectedStr AFileData::GetRelativePath(int index) const {
  const Record& r = elements_[index];
  return r.HasUriForm() ? r.relativeSourcePath : r.relativeLocalPath;
}

void AFileData::OpenFiles(const char* mode) {
  for (Record& r : elements_) {
    if (r.fileHandle != nullptr) std::fclose(r.fileHandle);
    // Only writing may name a device: a read would wait on a pipe for ever.
    const bool reads = mode[0] == 'r' && std::string_view(mode).find('+') == std::string_view::npos;
    r.fileHandle = reads && NonRegularFileReason(r.completeLocalPath.CStr())
                       ? nullptr
                       : std::fopen(r.completeLocalPath.CStr(), mode);
  }
}

void AFileData::CloseFiles() {
  for (Record& r : elements_) {
    if (r.fileHandle != nullptr) std::fclose(r.fileHandle);
    r.fileHandle = nullptr;
  }
}

void AFileData::OpenInputStreams() {
  for (Record& r : elements_) {
    delete r.stream;
    r.stream = NonRegularFileReason(r.completeLocalPath.CStr()) ? new std::ifstream()
                                                                : new std::ifstream(r.completeLocalPath.CStr());
  }
}

void AFileData::OpenOutputStreams() {
  for (Record& r : elements_) {
    delete r.stream;
    r.stream = new std::ofstream(r.completeLocalPath.CStr());
  }
}

void AFileData::DeleteStreams() {
  for (Record& r : elements_) {
    delete r.stream;
    r.stream = nullptr;
  }
}

bool FileRecordLess(const TFileData& a, const TFileData& b) {
  const std::locale locale;
  const std::string_view x = a.completeLocalPath.Str();
  const std::string_view y = b.completeLocalPath.Str();
  const size_t n = std::min(x.size(), y.size());
  for (size_t i = 0; i < n; ++i) {
    const auto cx = static_cast<unsigned char>(std::tolower(x[i], locale));
    const auto cy = static_cast<unsigned char>(std::tolower(y[i], locale));
    if (cx != cy) return cx < cy;
  }
  return x.size() < y.size();
}
