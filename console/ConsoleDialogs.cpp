// Console dialogs, progress and output redirection. Without a host the
// dialogs are text on standard output answered from the worker's input; in
// non-interactive mode nothing is read and each dialog takes its default.

#include "console/ConsoleDialogs.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "base/LogSystem.h"
#include "base/PathUtil.h"
#include "console/ConsoleInput.h"
#include "console/Worker.h"

namespace IOsmira {

namespace {

// Both formatting and cutting count bytes of the std::string against this width, the line end not
// included.
constexpr size_t kFrameWidth = 70;

// Zero stays free: DecideKey returns it for a key that settles nothing, and ShowMessageBox keeps
// asking while it holds it. The values also index kResultNames, so the two must change together.
enum : int32_t { kOK = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

// Indexed by box type 0 to 5, in the same order as kDefaults and the cases of DecideKey; a further
// type needs an entry in each and a wider range check in ShowMessageBox.
const char* const kChoiceTexts[] = {
    "< OK (Any Key) > : ",
    "< OK (Enter) > < Cancel (Esc) > : ",
    "< Abort (Esc) > < Retry (Space) > < Ignore (Enter) > : ",
    "< Yes (y) > < No (n) > <Cancel (Esc) > : ",
    "< Yes (y) > < No (n) > : ",
    "< Retry (Enter) > < Cancel (Esc) > : ",
};

const char* const kResultNames[] = {"", "OK\n", "Cancel\n", "Abort\n", "Retry\n", "Ignore\n", "Yes\n", "No\n"};

// The answer when nobody can answer: nothing is overwritten or retried
// without consent.
int32_t DefaultAnswer(int32_t type) {
  // The index is not checked here, so callers must pass a type from 0 to 5. No entry is 0, which
  // is what lets the loop in ShowMessageBox end once the input has ended.
  static constexpr int32_t kDefaults[] = {kOK, kCancel, kAbort, kCancel, kNo, kCancel};
  return kDefaults[type];
}

// The result a key gives for a box type; 0 while undecided.
int32_t DecideKey(int32_t type, int key) {
  // ReadConsoleKey reports Enter as a carriage return; the line feed is accepted as well.
  const bool enter = key == '\r' || key == '\n';
  switch (type) {
    case 0:
      return kOK;
    case 1:
      return enter ? kOK : key == 27 ? kCancel : 0;
    case 2:
      if (key == 'A' || key == 'a' || key == 27) return kAbort;
      if (key == 'R' || key == 'r' || key == ' ') return kRetry;
      if (key == 'I' || key == 'i' || enter) return kIgnore;
      return 0;
    case 3:
      if (key == 'Y' || key == 'y') return kYes;
      if (key == 'N' || key == 'n') return kNo;
      return key == 27 ? kCancel : 0;
    case 4:
      if (key == 'Y' || key == 'y') return kYes;
      return key == 'N' || key == 'n' ? kNo : 0;
    case 5:
      if (key == 'R' || key == 'r' || enter) return kRetry;
      return key == 27 ? kCancel : 0;
    default:
      return 0;
  }
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX] = {};
  // An empty string stands for a folder that cannot be determined.
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

void Print(const std::string& text) {
  // Written by length and not as a format string, so a percent sign in a path or message stays
  // literal. The flush is needed because prompts and progress text do not end in a line end.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

std::string FormatFramedTitle(const std::string& title) {
  std::string line = "||";
  if (!title.empty()) {
    // The title's start column. "Message Dialog" has 14 bytes, so (70 - 14) / 2 = 28: 26 "="
    // follow the "||", the title fills columns 28 to 41 and 28 "=" close the line.
    size_t column = title.size() < kFrameWidth ? (kFrameWidth - title.size()) / 2 : 0;
    // The minimum also keeps the subtraction below from wrapping, since the line already holds two
    // characters. A title of 65 bytes starts at 10, reaches 75 and loses its last five.
    if (column < 10) column = 10;
    line.append(column - line.size(), '=');
    line += title;
    if (line.size() > kFrameWidth) line.resize(kFrameWidth);
  }
  if (line.size() < kFrameWidth) line.append(kFrameWidth - line.size(), '=');
  return line + "\n";
}

std::string FormatFramedText(const std::string& text) {
  std::string out = "||  ";
  for (const char c : text) {
    out += c;
    // "a\nb" becomes two framed lines; a text that itself ends in a line end gives one more line
    // holding just the frame.
    if (c == '\n') out += "||  ";
  }
  return out + "\n";
}

void AWorker::ShowInfo(const std::string& text, bool, bool, const std::string& title) {
  Print(FormatFramedTitle(title) + FormatFramedText(text) + FormatFramedTitle(std::string()));
}

int32_t AWorker::ShowMessageBox(const std::string& text, int32_t type) {
  Print(FormatFramedTitle("Message Dialog") + FormatFramedText(text) + "||  Press : ");
  // Guards both tables indexed by type. An unknown type returns 0, which is none of the answers,
  // without reading a key.
  if (type < 0 || type > 5) return 0;
  Print(kChoiceTexts[type]);
  int32_t result = 0;
  if (IsNonInteractive()) result = DefaultAnswer(type);
  while (!result) {
    AWorkerLockRelease release(lock_);
    const int key = ReadConsoleKey(input_);
    // An undecided key leaves 0 and the next one is read: for type 4, "x" gives 0 and a following
    // "y" gives 6. A negative key means the input has ended, so the default is taken instead of
    // asking forever.
    result = key < 0 ? DefaultAnswer(type) : DecideKey(type, key);
  }
  Print(std::string(kResultNames[result]) + FormatFramedTitle(std::string()));
  return result;
}

int32_t AWorker::ShowTextDialog(const std::string& title, const std::string& text, const std::string& label,
                                const std::string* extraText, std::string& value) {
  if (extraText) Print(*extraText + "\n");
  Print(FormatFramedTitle(title) + FormatFramedText(text) + "||  " + label + " " + value + "\n||  " + label);
  if (!IsNonInteractive()) {
    AWorkerLockRelease release(lock_);
    std::string line;
    // At the end of input the caller's value stays; an empty line counts as an answer and replaces
    // it with an empty string.
    if (ReadConsoleLine(input_, line, nullptr)) value = line;
  }
  Print(FormatFramedTitle(std::string()));
  return 1;
}

void AWorker::ShowOpenFileDialog(std::string& fileName, std::string& filePath, bool open, const std::string&,
                                 const std::string&, const std::string&, int32_t, const std::string&) {
  namespace fs = std::filesystem;
  // Cleared first, so every way of cancelling returns two empty strings; the closing message tests
  // filePath for this.
  fileName.clear();
  filePath.clear();
  const std::string folder = CurrentDirectory();
  Print(FormatFramedTitle(open ? "Open file dialog" : "Save file as dialog") + "||  Current path: " + folder + "\n");
  for (;;) {
    Print("||  File name : ");
    std::string line;
    // The mode is tested first, so a non-interactive run cancels without touching the input.
    if (IsNonInteractive() || !ReadConsoleLine(input_, line, nullptr) || line.empty()) break;
    const std::string path = PathUtil::Join(folder, line);
    std::error_code error;
    // With the error code given, a failed query does not throw and counts as not existing.
    const bool exists = fs::exists(path, error);
    if (open) {
      if (!exists) {
        Print("||  File : " + path + " : was not found.\n");
      } else if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        fileName = PathUtil::FileName(path);
        filePath = path;
        break;
      } else {
        Print("||  Cannot open file : " + path + " : for reading.\n");
      }
      continue;
    }
    // A new name is accepted as it is; nothing is created here.
    if (!exists) {
      fileName = PathUtil::FileName(path);
      filePath = path;
      break;
    }
    const std::string question = "File : " + path + " : already exist.\nDo you want to overwrite it?";
    // Any answer but Yes asks for another name. When the input has ended the box answers No, and
    // the next line read then fails and cancels the dialog.
    if (ShowMessageBox(question, 4) != kYes) continue;
    // Whether it can be written is asked without emptying it: the caller writes it.
    if (access(path.c_str(), W_OK) == 0) {
      fileName = PathUtil::FileName(path);
      filePath = path;
      break;
    }
    Print("||  Cannot open file : " + path + " : for writing.\n");
  }
  Print(filePath.empty() ? std::string("||  Canceled.\n") : "||  File name acquired : \"" + filePath + "\"\n");
  Print(FormatFramedTitle(std::string()));
}

void AWorker::ShowComboBoxDialog(const std::string&, const std::vector<std::string>& entries, std::string&,
                                 int32_t& index) {
  // -1 means no choice; it is also what a non-interactive run returns, and it lets the loop below
  // start.
  index = -1;
  std::string text = FormatFramedTitle("ComboBox Dialog");
  for (size_t i = 0; i < entries.size(); ++i) text += std::to_string(i) + ": " + entries[i] + " \n";
  Print(text);
  const auto count = static_cast<int32_t>(entries.size());
  while (!IsNonInteractive() && (index < 0 || index >= count)) {
    Log(LogChan::SYSTEM.Info, "||  Enter the index number(To Cancel enter -1): ");
    std::string line;
    if (!ReadConsoleLine(input_, line, nullptr)) {
      index = -1;
      break;
    }
    std::istringstream in(line);
    int32_t read = -2;
    in >> read;
    // A failed extraction stores 0 in the number, so without this test "abc" would choose entry 0.
    // It becomes -2 instead, which is out of range and asks again, while a typed -1 cancels. With
    // three entries, "7" asks again and "1" ends with index 1.
    index = in ? read : -2;
    if (index == -1) break;
  }
  Print(FormatFramedTitle(std::string()));
}

void AWorker::ShowFolderDialog(const std::string&, std::string& folder) {
  for (;;) {
    Print(FormatFramedTitle("Select Folder Path:"));
    const std::string current = CurrentDirectory();
    Log(LogChan::SYSTEM.Info, "||  Current path: %s\n", current.c_str());
    Log(LogChan::SYSTEM.Info, "||  Folder Path : ");
    std::string line;
    // Cancelling leaves the caller's folder unchanged, unlike the file dialog, which clears its
    // results.
    if (IsNonInteractive() || !ReadConsoleLine(input_, line, nullptr) || line.empty()) return;
    const std::string path = PathUtil::Join(current, line);
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
      folder = path;
      return;
    }
    Log(LogChan::SYSTEM.Error, "Folder : %s : doesn't exist.\n", path.c_str());
  }
}

void AWorker::BeginProgress(const std::string& title, int32_t, int32_t, int32_t) {
  // The percentage is left without a line end, so that the carriage return in each later step
  // writes over it.
  Print(FormatFramedTitle(title) + "\r0%");
}

void AWorker::ShowProgress(int32_t percentage) { Print("\r" + std::to_string(percentage) + "%"); }

void AWorker::ShowProgressDone() { Print("\r100%"); }

// A failed redirection leaves standard output where it was before.
int32_t AWorker::RedirectOutput(const std::string& path) {
  // An earlier redirection is undone before anything else, so redirections never nest and
  // savedStdout_ holds the original target, not a previous file.
  if (output_.is_open()) output_.close();
  // Text still buffered must reach the old target before the descriptor changes underneath the
  // stream.
  std::fflush(stdout);
  if (savedStdout_ >= 0) {
    dup2(savedStdout_, STDOUT_FILENO);
    close(savedStdout_);
    savedStdout_ = -1;
  }
  // An empty path just ends the redirection.
  if (path.empty()) return 0;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return -1;
  // dup2 closes the old standard output, so this duplicate is what a later call restores from; a
  // value of 0 or more marks a redirection in force.
  savedStdout_ = dup(STDOUT_FILENO);
  if (savedStdout_ < 0 || dup2(fd, STDOUT_FILENO) < 0) {
    if (savedStdout_ >= 0) close(savedStdout_);
    savedStdout_ = -1;
    close(fd);
    return -1;
  }
  close(fd);
  // Append mode, because truncating again would discard what standard output may already have
  // written to the file.
  output_.open(path, std::ios::app);
  return 0;
}

}  // namespace IOsmira
