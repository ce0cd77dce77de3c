#pragma once
/// What dumps, value files and the model root's class operations ask of the
/// application: whether a user can answer, and the dialogs that ask. The
/// console installs an adapter over its application interface; without one
/// the run counts as non-interactive and every dialog is cancelled, so
/// nothing here ever waits for an answer that cannot come.

#include <cstdint>
#include <string>
#include <vector>

/// Message-box answers as the system message box gives them.
enum : int32_t { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };
/// Message-box types used here.
enum : int32_t { kBoxOkCancel = 1, kBoxYesNo = 4 };

class AScriptDialogHost {
 public:
  virtual ~AScriptDialogHost() = default;
  /// True when no user can answer a question (macro runs, tests).
  virtual bool IsNonInteractive() const { return true; }
  /// 1 when failures should pass the catch-alls (the debug mode).
  virtual int32_t GetDebugMode() const { return 0; }
  /// Answers kAnswerCancel for OK/Cancel and kAnswerNo for Yes/No here.
  virtual int32_t ShowMessageBox(const std::string& text, int32_t type);
  /// The application's file dialog; fileName stays empty when cancelled.
  virtual void ShowOpenFileDialog(std::string& fileName, const std::string& title, bool open,
                                  const std::string& defaultExtension, const std::string& namePattern,
                                  const std::string& caption, int32_t flags, const std::string& filter);
  /// A choice list; index stays as it came (-1: no choice) when cancelled.
  virtual void ShowComboBoxDialog(const std::string& title, const std::vector<std::string>& entries,
                                  std::string& current, int32_t& index);
  /// The folder dialog; folder stays empty when cancelled.
  virtual void ShowFolderDialog(const std::string& title, std::string& folder);
  /// The information display (the console frames the text); here the text
  /// goes to standard output.
  virtual void ShowInfo(const std::string& text, const std::string& title);
};

/// The installed host, or the non-interactive default.
AScriptDialogHost& GetScriptDialogHost();
/// Installs the host (null: the default); the caller keeps it alive.
void SetScriptDialogHost(AScriptDialogHost* host);
