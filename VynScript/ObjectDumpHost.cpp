/*
 * Holds one process-wide host pointer and supplies the answers used while no application host is
 * installed: questions are declined, and the file, list and folder dialogs return at once with the
 * caller's variables untouched.
 */
#include "VynScript/ObjectDumpHost.h"

#include <iostream>

namespace {
AScriptDialogHost* gDialogHost = nullptr;
}  // namespace

int32_t AScriptDialogHost::ShowMessageBox(const std::string& /*text*/, int32_t type) {
  if (type == kBoxOkCancel) return kAnswerCancel;
  if (type == kBoxYesNo) return kAnswerNo;
  return kAnswerOk;
}

void AScriptDialogHost::ShowOpenFileDialog(std::string&, const std::string&, bool, const std::string&,
                                           const std::string&, const std::string&, int32_t, const std::string&) {}

void AScriptDialogHost::ShowComboBoxDialog(const std::string&, const std::vector<std::string>&, std::string&,
                                           int32_t&) {}

void AScriptDialogHost::ShowFolderDialog(const std::string&, std::string&) {}

void AScriptDialogHost::ShowInfo(const std::string& text, const std::string& /*title*/) { std::cout << text; }

AScriptDialogHost& GetScriptDialogHost() {
  // Built on the first call. The pointer is tested on each call, so installing null later brings
  // this default back.
  static AScriptDialogHost kDefault;
  return gDialogHost ? *gDialogHost : kDefault;
}

void SetScriptDialogHost(AScriptDialogHost* host) { gDialogHost = host; }
