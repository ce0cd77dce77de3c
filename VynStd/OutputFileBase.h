#pragma once
/// The base of every output writer: the number format, the run's study and
/// operation, the one writing entry WriteFile (create with header, append a
/// row, end, or the whole file at once; the header may be rewritten in
/// place) and the class operation "Save output".

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <string>

#include "VynStd/DataFileBase.h"

class VynOperation;
class VynStudy;
class VynStyleNumeric1f;

/// The C-file writer's stream: an open C file and the number format's format
/// text, both released (the file closed) when the stream is destroyed.
class Aostream {
 public:
  Aostream(std::FILE* file, std::string formatText) : file_(file), formatText_(std::move(formatText)) {}
  ~Aostream();
  Aostream(const Aostream&) = delete;
  Aostream& operator=(const Aostream&) = delete;

  std::FILE* GetFile() const { return file_; }
  /// The printf format for floats ("%23.15e" by default).
  const char* GetFormatText() const { return formatText_.c_str(); }

 private:
  std::FILE* file_;
  std::string formatText_;
};

/// An object that writes a table of a study's recorded values while an
/// operation of the study runs (driven by the study's OpenOutput,
/// FinishStep and CloseOutput), or at once by "Save output".
class VynOutputFileBase : public VynDataFileBase {
  VYN_RUNTIME_CLASS(VynOutputFileBase)

  /// The writer kinds: stream writers and C-file writers (force exports).
  enum TWriterKind : int32_t { kStreamWriter = 0, kCFileWriter = 1 };
  /// The steps of WriteFile.
  enum TWriteStep : int32_t { kWriteWhole = -1, kWriteCreate = 0, kWriteRow = 1, kWriteEnd = 2 };

  /// A stream writer.
  VynOutputFileBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  /// writerKind: a TWriterKind.
  VynOutputFileBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, int32_t writerKind);
  ~VynOutputFileBase() override;

  /// "NumberFormat": Digits 15, Width 23, ScientificNumber unless the model
  /// says otherwise. Null only when no number-format class is linked.
  VynStyleNumeric1f* GetNumberFormat() const { return numberFormat_; }
  int32_t GetWriterKind() const { return writerKind_; }
  VynStudy* GetStudy() const { return study_; }
  VynOperation* GetOperation() const { return operation_; }

  // ---- The writing protocol (slot order) ----

  /// Starts a run: keeps the study and the operation (either may be null).
  virtual void Prepare(VynStudy* study, VynOperation* operation);
  /// Whether the header must be written again after each row.
  virtual bool HeaderNeedsRewrite() const { return false; }
  virtual void WriteHeader(std::ostream& os);
  virtual void WriteHeader(Aostream& os);
  virtual void WriteRow(std::ostream& os);
  virtual void WriteRow(Aostream& os);
  virtual void WriteEnd(std::ostream& os);
  virtual void WriteEnd(Aostream& os);
  /// Header, one row and end, in this order.
  virtual void WriteAll(std::ostream& os);
  virtual void WriteAll(Aostream& os);

  /// The one writing entry. step: a TWriteStep. path: an explicit file path,
  /// or null for the first file name of "FileName". Step 0 and -1 create or
  /// truncate the file (a failure is reported as a printed file error);
  /// steps 1 and 2 never create it and silently write nothing when it is
  /// gone.
  void WriteFile(int32_t step, const char* path);

  /// The file name WriteFile uses without an explicit path ("" when none).
  std::string GetTargetFileName() const;

  /// "Save output": writes the whole file (header, one row of the current
  /// values, end) from the lists of the last Prepare to path, or to the
  /// file the dialog gives when path is empty. A path that cannot be opened
  /// for writing throws a file error.
  void DoSaveOutputOperation(const char* path);

 private:
  void WriteStreamFile(int32_t step, const std::string& fileName);
  void WriteCFile(int32_t step, const std::string& fileName);
  void RewriteHeader(const std::string& fileName);

  int32_t writerKind_ = kStreamWriter;
  VynStyleNumeric1f* numberFormat_ = nullptr;
  VynStudy* study_ = nullptr;
  VynOperation* operation_ = nullptr;
  /// Length of the header last written and the file position after it.
  int64_t headerLength_ = 0;
  int64_t headerEnd_ = 0;
};

/// Enters "Save output" into the class-operation table of VynOutputFileBase;
/// runs as a start-up registration, and may be called again.
void RegisterOutputFileClassOperations();
