#include "console/ConsoleApp.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "VynGUIPlugin/GUIPluginStartup.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynScript/LibraryStartup.h"
#include "VynStd/GlobalRoot.h"
#include "VynStd/OperationBase.h"
#include "VynStd/VynFunEx.h"
#include "base/AppFolders.h"
#include "base/CrashReport.h"
#include "base/PathUtil.h"
#include "base/Version.h"
#include "console/ConsoleInput.h"
#include "console/Worker.h"

namespace IOsmira {

namespace {

AWorker* gWorker = nullptr;

void OnStopSignal(int) {
  // A Python function that runs on is stopped in the interpreter and fails.
  const bool python = VynFunExMonoPy::RequestBreak();
  // During a run, the operation stops at its next step and the program goes on.
  if (VynOperation::RequestInterrupt() || python) return;
  if (gWorker) gWorker->RequestExit(1);
  WakeConsoleInput();
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX] = {};
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.parent_path().string();
}

std::string DocumentsFolder() {
  const std::string xdg = Environment("XDG_DOCUMENTS_DIR");
  if (!xdg.empty()) return xdg;
  const std::string home = GetHomeFolder();
  std::error_code error;
  if (std::filesystem::is_directory(home + "/Documents", error)) return home + "/Documents";
  return home;
}

std::string CommonDataFolder() {
  std::string dirs = Environment("XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  return dirs.substr(0, dirs.find(':'));
}

void PrintBanner(const char* argv0) {
  std::printf("\nOsmira Console Application\n");
  std::printf("%s%s\n", (PathUtil::FileName(argv0 ? argv0 : "osmiracon") + " version : ").c_str(),
              GetFrontEndVersionString(1).c_str());
  std::printf("%s\n", GetCopyrightLine().c_str());
  std::printf("\n");
  std::fflush(stdout);
}

void RunSelfTests(const ConsoleStartArgs& args, AWorker& worker) {
  std::cout << "Osmira Self-Testing started..." << std::endl;
  for (const std::string& name : *args.selfTests) {
    if (worker.SelfTest(name.c_str(), *args.testCount, *args.errorCount) == 0) {
      std::cout << "Osmira Self-Test named '" << name << "' is either unknown or not executed !" << std::endl;
    }
  }
  std::cout << "Osmira Self-Testing finished..." << std::endl;
  if (*args.errorCount != 0) {
    std::cout << "Osmira Self-Testing returned after " << *args.testCount << " test(s) with " << *args.errorCount
              << " error(s) !" << std::endl;
  } else {
    std::cout << "Osmira Self-Testing returned after " << *args.testCount << " completed test(s) !" << std::endl;
  }
}

void ExportClassDocumentation(const std::string& folder, AWorker& worker) {
  const std::filesystem::path log = std::filesystem::path(folder) / "VynClassML.log";
  std::ofstream file(log, std::ios::trunc);
  std::cout << "Osmira is exporting VynClassML:\n"
            << "Output dir.: " << std::filesystem::path(folder) << "\n"
            << "Export log.: " << log << "\n"
            << "Exporting...\n";
  std::ostream& stream = file.is_open() ? static_cast<std::ostream&>(file) : std::cout;
  worker.SaveClassDocumentation(folder, stream);
  worker.WriteMessageCatalogue(folder, stream);
  std::cout << "...exporting finished.\n";
}

}  // namespace

AWorker& CreateConsoleApplication() {
  static AWorker* worker = [] {
    InstallModelLibStartup();
    InstallGUIPluginStartup();
    StartLibraries(AStartupStep::ClassRecords);
    InstallCrashHandler();
    auto app = std::make_unique<VynConsoleApp>();
    auto* created = new AWorker(std::move(app));
    StartLibraries();
    BuildModelLibStartup();
    return created;
  }();
  gWorker = worker;
  return *worker;
}

bool InstallConsoleSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read at the prompt returns, so the stop is seen at once.
  action.sa_flags = 0;
  if (sigaction(SIGINT, &action, nullptr) != 0) return false;
  // SIGTERM and SIGHUP end the process at once, whatever it is doing (kill,
  // timeout and a closed terminal must be able to stop a load that runs for
  // hours); a signal the starting shell ignores (nohup) stays ignored.
  for (const int signal : {SIGTERM, SIGHUP}) {
    struct sigaction present {};
    if (sigaction(signal, nullptr, &present) != 0) return false;
    if (present.sa_handler == SIG_IGN) continue;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    if (sigaction(signal, &fallback, nullptr) != 0) return false;
  }
  return true;
}

SystemPaths FindSystemPaths(const char* argv0) {
  SystemPaths paths;
  const std::string product = GetVersionString(4);
  // The per-user folder is the program's own to make; each load names it in
  // a path definition, which reports a folder that does not exist.
  const std::string userData = GetUserAppDataFolder();
  std::error_code made;
  std::filesystem::create_directories(userData, made);
  if (std::filesystem::is_directory(userData, made)) paths.userAppData = userData;
  paths.localAppData = paths.userAppData;

  paths.documents = DocumentsFolder();
  const std::string tmp = Environment("TMPDIR");
  paths.tempBase = (tmp.empty() ? std::string("/tmp") : tmp) + "/Osmira";
  paths.installFolder = Environment("OSMIRA_INSTALL_DIR");
  if (paths.installFolder.empty()) paths.installFolder = PathUtil::ParentPath(ExecutableFolder());
  paths.executablePath = argv0 ? argv0 : "";
  // A folder that does not exist would make every load report its path
  // definition; the installation folder stands in for it.
  const std::string common = CommonDataFolder() + "/Osmira/" + product;
  std::error_code missing;
  paths.commonAppData = std::filesystem::is_directory(common, missing) ? common : paths.installFolder;
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) paths.hostName = host;
  if (const passwd* user = getpwuid(geteuid())) paths.userName = user->pw_name;
  return paths;
}

int ConsoleMain(ConsoleStartArgs* args) {
  AWorker& worker = CreateConsoleApplication();
  PrintBanner(args->argv ? args->argv[0] : nullptr);
  if (!InstallConsoleSignalHandlers()) {
    std::printf("Unable to install Ctrl+C/Ctrl+Break handler!\n");
    worker.RequestExit(1);
    return -1;
  }
  worker.SetSystemPaths(FindSystemPaths(args->argv ? args->argv[0] : nullptr));
  // The global root was built with the application, before its messages were
  // set up to print plain; what it found wrong then is told now.
  if (auto* app = dynamic_cast<VynStdApp*>(worker.GetApplication())) {
    if (auto* root = dynamic_cast<VynStdGlobalRoot*>(app->GetGlobalRoot())) root->ReportStartupWarnings();
  }
  if (*args->stop != 0) return *args->stop == 2 ? 2 : 0;
  *args->currentDir = CurrentDirectory();
  std::printf("Current path: %s\n", args->currentDir->c_str());
  std::fflush(stdout);
  if (!args->selfTests->empty()) RunSelfTests(*args, worker);
  if (!args->exportFolder->empty()) ExportClassDocumentation(*args->exportFolder, worker);
  if (!args->macroFile->empty()) {
    worker.RunMacroFile(*args->macroFile);
  } else if (args->exportFolder->empty()) {
    worker.RunCommand(nullptr, 0);
  }
  std::fflush(stdout);
  return worker.GetErrorCount() > 0 ? 1 : 0;
}

bool VynConsoleApp::OnOperationSelected(AWorkerControl* head) { return SelectOperationOfControl(head); }

int32_t VynConsoleApp::RunSelectedOperation(AWorkerControl* head) { return RunOperationOfControl(head); }

}  // namespace IOsmira
