#pragma once
/// The study protocol's side of the output files: every output file below a
/// study, each once in tree order, prepared and started, given a row, or
/// ended.

#include <cstdint>

class VynOperation;
class VynStudy;

enum TStudyFilesStep : int32_t {
  /// Prepare with the study and the operation, then create with header.
  kStudyFilesOpen = 0,
  /// Append one row.
  kStudyFilesRow = 1,
  /// Write the end.
  kStudyFilesEnd = 2,
};

/// Runs one step of the file protocol on the study's output files.
void RunStudyOutputFiles(VynStudy* study, VynOperation* operation, TStudyFilesStep step);
