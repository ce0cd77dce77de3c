/*
 * Keeps file records whole while they are copied, moved, printed and parsed. Copies and moves
 * share CopyNames for the names, and only a move passes on the handle and stream. Both assignments
 * run CloseFile on the target before taking anything over.
 */
#include "VynScript/Parser/FileData.h"

#include "VynScript/Parser/DataObjectAccess.h"
#include "VynScript/Parser/DataText.h"

bool DataElementEquals(const TFileData& a, const TFileData& b) {
  // Two elements name the same file when they resolve to the same paths.
  return a.completeLocalPath == b.completeLocalPath && a.completeSourcePath == b.completeSourcePath &&
         a.fragment == b.fragment;
}

// A field added to the record must be added here too, since both constructors and both assignments
// rely on this list.
void TFileData::CopyNames(const TFileData& other) {
  localName = other.localName;
  baseFolder = other.baseFolder;
  extension = other.extension;
  completeLocalPath = other.completeLocalPath;
  relativeLocalPath = other.relativeLocalPath;
  localNamePart = other.localNamePart;
  uri = other.uri;
  scheme = other.scheme;
  fragment = other.fragment;
  sourceNamePart = other.sourceNamePart;
  completeSourcePath = other.completeSourcePath;
  relativeSourcePath = other.relativeSourcePath;
  materialised = other.materialised;
}

TFileData::TFileData(TFileData&& other) noexcept : fileHandle(other.fileHandle), stream(other.stream) {
  CopyNames(other);
  // Without these resets the source's destructor would close the same file and delete the same
  // stream again.
  other.fileHandle = nullptr;
  other.stream = nullptr;
}

TFileData& TFileData::operator=(const TFileData& other) {
  if (this != &other) {
    CloseFile();
    CopyNames(other);
  }
  return *this;
}

TFileData& TFileData::operator=(TFileData&& other) noexcept {
  if (this != &other) {
    CloseFile();
    CopyNames(other);
    fileHandle = other.fileHandle;
    stream = other.stream;
    other.fileHandle = nullptr;
    other.stream = nullptr;
  }
  return *this;
}

void TFileData::CloseFile() {
  // fclose must not get null, while delete accepts it; the resets make a repeated call do nothing.
  if (fileHandle != nullptr) std::fclose(fileHandle);
  fileHandle = nullptr;
  delete stream;
  stream = nullptr;
}

void AFileData::ElementToString(std::string& out, int index, const ANumberStyle* /*style*/, bool /*quote*/) const {
  AppendQuotedText(out, elements_[index].relativeLocalPath.Str());
}

bool AFileData::ParseElement(std::string_view text, int index) {
  const ADataObjectAccess* access = GetDataObjectAccess();
  // The index is checked before it is used, and after a refusal the element's handle stays open.
  if (access == nullptr || !IsElementIndex(index) || !access->SetFileName(*this, text, index)) return false;
  TFileData& record = elements_[index];
  if (record.fileHandle != nullptr) {
    std::fclose(record.fileHandle);
    record.fileHandle = nullptr;
  }
  return true;
}
