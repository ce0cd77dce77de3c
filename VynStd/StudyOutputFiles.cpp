// The output files of a study, driven by the study protocol.
#include "VynStd/StudyOutputFiles.h"

#include "VynStd/OutputFileBase.h"
#include "VynStd/Study.h"

void RunStudyOutputFiles(const std::vector<VynOutputFileBase*>& files, VynStudy* study, VynOperation* operation,
                         TStudyFilesStep step) {
  // Each file completes the step before the next one starts, so on opening a file is prepared and
  // created before its successor is prepared. Rows and ends ignore study and operation; an
  // unlisted step does nothing.
  for (VynOutputFileBase* file : files) {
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
