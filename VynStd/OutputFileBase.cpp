#include "VynStd/OutputFileBase.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "VynScript/ClassOperationTable.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/ObjectNames.h"
#include "VynStd/OutputFileNumbers.h"
#include "base/InitRegistration.h"
#include "base/LogStream.h"

VYN_IMPLEMENT_CLASS(VynOutputFileBase)

namespace {

constexpr const char* kCannotCreate = "The output data file does not exist and cannot be created.";
constexpr const char* kCannotSave = "Failed to save values to file. The file could not be opened for writing.";

bool CreatesFile(int32_t step) {
  return step == VynOutputFileBase::kWriteWhole || step == VynOutputFileBase::kWriteCreate;
}

void ReportCannotCreate(const std::string& fileName) {
  AErrorInFile(fileName.c_str(), kCannotCreate, 0, true).Report();
}

}  // namespace

Aostream::~Aostream() {
  if (file_) std::fclose(file_);
}

VynOutputFileBase::VynOutputFileBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynOutputFileBase(owner, name, std::move(attributes), int32_t{kStreamWriter}) {}

VynOutputFileBase::VynOutputFileBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                     int32_t writerKind)
    : VynDataFileBase(owner, name, std::move(attributes)), writerKind_(writerKind) {
  numberFormat_ = NewOutputNumberFormat(this);
}

VynOutputFileBase::~VynOutputFileBase() = default;

void VynOutputFileBase::Prepare(VynStudy* study, VynOperation* operation) {
  study_ = study;
  operation_ = operation;
}

void VynOutputFileBase::WriteHeader(std::ostream&) {}
void VynOutputFileBase::WriteHeader(Aostream&) {}
void VynOutputFileBase::WriteRow(std::ostream&) {}
void VynOutputFileBase::WriteRow(Aostream&) {}
void VynOutputFileBase::WriteEnd(std::ostream&) {}
void VynOutputFileBase::WriteEnd(Aostream&) {}

void VynOutputFileBase::WriteAll(std::ostream& os) {
  WriteHeader(os);
  WriteRow(os);
  WriteEnd(os);
}

void VynOutputFileBase::WriteAll(Aostream& os) {
  WriteHeader(os);
  WriteRow(os);
  WriteEnd(os);
}

std::string VynOutputFileBase::GetTargetFileName() const {
  AFileData* data = GetFileName()->GetData();
  if (data->GetDimensions()->GetElementCount() < 1) return std::string();
  return std::string(data->GetFileName(0).Str());
}

void VynOutputFileBase::WriteFile(int32_t step, const char* path) {
  const std::string fileName = path ? std::string(path) : GetTargetFileName();
  if (writerKind_ == kCFileWriter) {
    WriteCFile(step, fileName);
  } else {
    WriteStreamFile(step, fileName);
    // A name that selects a node of an XML document gets the finished file
    // stored into that node; only once the file is closed is it complete.
    if (!path && (step == kWriteEnd || step == kWriteWhole)) GetFileName()->WriteBack();
  }
}

void VynOutputFileBase::WriteStreamFile(int32_t step, const std::string& fileName) {
  std::ios::openmode mode = std::ios::binary;
  mode |= CreatesFile(step) ? (std::ios::out | std::ios::trunc) : (std::ios::in | std::ios::out);
  std::fstream file;
  if (!fileName.empty()) file.open(fileName, mode);
  if (!file.is_open()) {
    // Rows and ends never create a file: one removed meanwhile stays away.
    if (CreatesFile(step)) ReportCannotCreate(fileName);
    return;
  }
  switch (step) {
    case kWriteWhole:
      WriteAll(file);
      break;
    case kWriteCreate: {
      std::ostringstream header;
      WriteHeader(header);
      const std::string text = header.str();
      file.write(text.data(), static_cast<std::streamsize>(text.size()));
      headerLength_ = static_cast<int64_t>(text.size());
      headerEnd_ = static_cast<int64_t>(file.tellp());
      break;
    }
    case kWriteRow:
      file.seekp(0, std::ios::end);
      WriteRow(file);
      if (HeaderNeedsRewrite()) {
        file.close();
        RewriteHeader(fileName);
      }
      break;
    case kWriteEnd:
      file.seekp(0, std::ios::end);
      WriteEnd(file);
      break;
    default:
      break;
  }
}

void VynOutputFileBase::RewriteHeader(const std::string& fileName) {
  std::ostringstream header;
  WriteHeader(header);
  const std::string text = header.str();
  const auto length = static_cast<int64_t>(text.size());
  if (length == headerLength_) {
    std::fstream file(fileName, std::ios::binary | std::ios::in | std::ios::out);
    if (!file.is_open()) return;
    file.seekp(0);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    return;
  }
  std::string rest;
  {
    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open()) return;
    in.seekg(headerEnd_);
    rest.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) return;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  headerEnd_ = static_cast<int64_t>(out.tellp());
  out.write(rest.data(), static_cast<std::streamsize>(rest.size()));
  headerLength_ = length;
}

void VynOutputFileBase::WriteCFile(int32_t step, const std::string& fileName) {
  std::FILE* handle = fileName.empty() ? nullptr : std::fopen(fileName.c_str(), CreatesFile(step) ? "w+" : "a+");
  if (!handle) {
    if (CreatesFile(step)) ReportCannotCreate(fileName);
    return;
  }
  Aostream os(handle, GetNumberFormatText(numberFormat_));
  switch (step) {
    case kWriteWhole:
      WriteAll(os);
      break;
    case kWriteCreate:
      WriteHeader(os);
      break;
    case kWriteRow:
      WriteRow(os);
      break;
    case kWriteEnd:
      WriteEnd(os);
      break;
    default:
      break;
  }
}

// ---- "Save output" ----

void VynOutputFileBase::DoSaveOutputOperation(const char* pathArgument) {
  LogLine(LogChan::SYSTEM.Info, GetCompleteName(this) + " :  " + "Saving output file...");
  std::string name = pathArgument ? pathArgument : "";
  if (name.empty()) {
    GetScriptDialogHost().ShowOpenFileDialog(name, "Saving output file...", false, "", "", "Saving output file...", 0,
                                             "All Files (*.*)|*.*||");
  }
  if (name.empty()) {
    LogLine(LogChan::SYSTEM.Info, "...saving canceled");
    return;
  }
  VynFileVar* target = NewTempFileVar(name);
  const std::string local(target->GetData()->GetFileName(0).Str());
  {
    std::ofstream probe(local, std::ios::binary | std::ios::app);
    if (!probe.is_open()) {
      const std::string shown = name;
      DeleteTempFileVar(target, false);
      AErrorInFile(shown.c_str(), kCannotSave, 0, false).Raise();
    }
  }
  try {
    WriteFile(kWriteWhole, local.c_str());
  } catch (...) {
    DeleteTempFileVar(target, false);
    throw;
  }
  DeleteTempFileVar(target, true);
}

namespace {

void OnSaveOutput(VynObject& object, const ACollectedStr&, const IOsmira::ArgumentList* arguments,
                  const char* context) {
  std::string path;
  GetOperationArgument(arguments, 0, context, path);
  auto* file = dynamic_cast<VynOutputFileBase*>(&object);
  if (!file) ThrowWrongClass(ACollectedStr::Get("Save output"));
  file->DoSaveOutputOperation(path.c_str());
}

}  // namespace

void RegisterOutputFileClassOperations() {
  static bool done = false;
  if (done) return;
  done = true;
  static const CDoClassOperationFunction saveOutput(OnSaveOutput);
  RegisterClassOperations("VynOutputFileBase",
                          {MakeClassOperationEntry("Save output", &saveOutput,
                                                   {{"f", "file", "Path of output data file", 1, "output-file"}})});
}

namespace {
// After the object model's own tables (priority 110).
const AInitRegistration kSaveOutputRegistered(RegisterOutputFileClassOperations, 115);
}  // namespace
