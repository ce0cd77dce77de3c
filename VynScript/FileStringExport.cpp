#include "VynScript/FileStringExport.h"

#include <cstdio>

#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"

bool DoSaveStringToFile(const VynString& value, const std::string& fileArgument, const std::string& requestFolder,
                        ASaveFileDialog* dialog) {
  std::string path = fileArgument;
  std::string base = requestFolder;
  if (path.empty() && dialog != nullptr) {
    path = dialog->AskPath(ASaveStringOperation::kDialogTitle, ASaveStringOperation::kDialogFlags,
                           ASaveStringOperation::kDialogFilter);
    base.clear();  // the dialog answers a complete path
  }
  if (path.empty()) return false;

  VynFileVar* target = NewTempFileVar(path, base);
  const std::string local(target->GetData()->GetFileName(0).Str());
  std::FILE* file = std::fopen(local.c_str(), "w");
  if (file == nullptr) {
    AErrorInFile(local.c_str(), "Unable to write to file - The file could not be opened for writing.", 0, true)
        .Report();
    DeleteTempFileVar(target, false);
    return false;
  }
  const AStringData* data = value.GetData();
  bool written = true;
  for (int i = 0; i < data->GetNumberOfElements(); ++i) {
    const std::string_view text = data->At(i).Str();
    written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fputc('\n', file) != EOF && written;
  }
  written = std::fclose(file) == 0 && written;
  if (!written)
    AErrorInFile(local.c_str(), "Unable to write to file - The file could not be written completely.", 0, true)
        .Report();
  // The copy goes back into its source only once it is complete and closed.
  DeleteTempFileVar(target, written);
  return written;
}
