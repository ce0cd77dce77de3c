// The shell-execute operation. Programs are started with posix_spawnp and an
// argument vector, never through a shell, so no text of the model is read as
// shell syntax; a document is handed to xdg-open, the desktop's "open".
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/Parser/AToken.h"
#include "VynStd/OpGeneral.h"
#include "VynStd/OperationSettings.h"
#include "base/PathUtil.h"
#include "base/ProcessStart.h"

VYN_IMPLEMENT_CLASS(VynOperationShellExec)

namespace {

// Splits the argument text at blanks; double quotes group (and are removed),
// nothing else is special.
std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  bool quoted = false;
  bool any = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      if (any) out.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) out.push_back(current);
  return out;
}

// Starts the program (or opens the document); 0 and the process id, or the
// error number.
int Spawn(const std::string& file, const std::vector<std::string>& arguments, const std::string& folder, pid_t& pid) {
  std::vector<std::string> words;
  if (IsExecutableFile(file)) {
    words.push_back(file);
    words.insert(words.end(), arguments.begin(), arguments.end());
  } else {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) return errno ? errno : ENOENT;
    words = {"xdg-open", file};
  }
  return StartProcess(words[0], words, folder, nullptr, ProgramLookup::SearchPath, pid);
}

// Waits for the child to end.
void Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Waits for the child to end. The user's interrupt reaches a program started
// from a terminal by itself; one that has not ended a moment after it (it
// did not see the signal, or the interrupt came just before it started) is
// handed it once, so the run stops instead of waiting for the program to
// finish. The wait polls, so no interrupt falls between a test and a wait.
void WaitForProgram(pid_t pid) {
  constexpr auto kPoll = std::chrono::milliseconds(20);
  constexpr int kPollsBeforeHandingOn = 10;
  int status = 0;
  int sinceInterrupt = -1;
  for (;;) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended < 0 && errno != EINTR) return;
    if (ended == pid) {
      // A program the user's interrupt ended stops the run even when the
      // signal's handler has not run yet in this process (another thread
      // may take it).
      if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) VynOperation::RequestInterrupt();
      return;
    }
    if (sinceInterrupt < 0 && VynOperation::IsInterruptPending()) sinceInterrupt = 0;
    if (sinceInterrupt >= 0 && ++sinceInterrupt == kPollsBeforeHandingOn) ::kill(pid, SIGINT);
    std::this_thread::sleep_for(kPoll);
  }
}

}  // namespace

VynOperationShellExec::VynOperationShellExec(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynOperation(owner, name, std::move(attributes)) {
  constexpr auto kOptional = AMemberAttributes::Optional;
  fileName_ = NewFileVarMember({this, "FileName", AMemberAttributes::Obligatory, AMemberAttributes::Const});
  arguments_ = NewStringVarMember({this, "Arguments", kOptional, AMemberAttributes::DesignVar});
  workDir_ = NewFileVarMember({this, "WorkDir", kOptional, AMemberAttributes::Const});
  show_ = NewSwitchVarMember({this, "Show", kOptional, AMemberAttributes::Const});
  wait_ = NewSwitchVarMember({this, "Wait", kOptional, AMemberAttributes::Const});
  SetStateDefault(show_, FindGlobalState("On"));
  SetStateDefault(wait_, FindGlobalState("On"));
}

void VynOperationShellExec::BeginEvaluationMoment(TEvaluationMoment moment) {
  VynOperation::BeginEvaluationMoment(moment);
  if (moment != AMemberAttributes::Const || workDir_->IsDefinedInModel()) return;
  const AToken* token = GetDefinitionToken();
  const std::string root = token ? token->GetRootFileName().CStr() : "";
  workDir_->SetFileName(root.empty() ? std::string() : PathUtil::ParentPath(root));
}

void VynOperationShellExec::Execute(Control* control) {
  BeginOperation(control, "Operation Shell Execute");
  BeginStep(control, nullptr);
  const std::string file = fileName_->GetData()->GetFileName(0).CStr();
  const char* text = nullptr;
  arguments_->GetData()->GetString(text, 0);
  const std::string arguments = text ? text : "";
  const std::string folder = workDir_->GetData()->GetFileName(0).CStr();
  pid_t pid = 0;
  // The program writes to the same output: what this process printed so far
  // must come first.
  std::cout.flush();
  std::fflush(stdout);
  // An interrupt that came in since the step began ends the run at the end
  // of this step: the program is not started at all.
  if (!VynOperation::IsInterruptPending()) {
    const int error = Spawn(file, SplitArguments(arguments), folder, pid);
    if (error != 0)
      AErrorInFile_ShellExec(fileName_, std::strerror(error), arguments.c_str(), folder.c_str()).Report();
    else if (wait_->IsOn())
      WaitForProgram(pid);
    else
      // The program runs on by itself; a thread of its own collects its exit,
      // so no finished child stays behind as a zombie while the model lives.
      std::thread([pid] { Reap(pid); }).detach();
  }
  EndStep(control, nullptr, true);
  EndOperation(control, nullptr);
}
