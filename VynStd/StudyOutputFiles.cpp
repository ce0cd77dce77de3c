// The output files of a study, driven by the study protocol.
#include "VynStd/StudyOutputFiles.h"

#include "VynStd/DataFileBase.h"
#include "VynStd/OutputFileBase.h"
#include "VynStd/Study.h"

void RunStudyOutputFiles(VynStudy* study, VynOperation* operation, TStudyFilesStep step) {
  // Collected afresh at every call: files are few, and a file added to the
  // tree since the last call takes part at once.
  for (VynOutputFileBase* file : CollectOutputFilesInTree(study)) {
    switch (step) {
      case kStudyFilesOpen:
        file->Prepare(study, operation);
        file->WriteFile(VynOutputFileBase::kWriteCreate, nullptr);
        break;
      case kStudyFilesRow:
        file->WriteFile(VynOutputFileBase::kWriteRow, nullptr);
        break;
      case kStudyFilesEnd:
        file->WriteFile(VynOutputFileBase::kWriteEnd, nullptr);
        break;
    }
  }
}
