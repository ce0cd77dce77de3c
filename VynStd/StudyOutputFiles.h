#pragma once
/// The study protocol's side of the output files: the output files of a
/// study's run, in the order they were collected, prepared and started,
/// given a row, or ended.

#include <cstdint>
#include <vector>

class VynOperation;
class VynOutputFileBase;
class VynStudy;

enum TStudyFilesStep : int32_t {
  /// Prepare with the study and the operation, then create with header.
  kStudyFilesOpen = 0,
  /// Append one row.
  kStudyFilesRow = 1,
  /// Write the end.
  kStudyFilesEnd = 2,
};

/// Runs one step of the file protocol on files, in list order.
void RunStudyOutputFiles(const std::vector<VynOutputFileBase*>& files, VynStudy* study, VynOperation* operation,
                         TStudyFilesStep step);
