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
#include <stdexcept>

#include "VynScript/ClassLibraries.h"
#include "VynScript/CoreClassStartup.h"
#include "VynScript/LibraryRegistry.h"
#include "base/AppFolders.h"
#include "base/CrashReport.h"
#include "base/InitRegistration.h"
#include "base/PathUtil.h"
#include "base/UsrMsg.h"
#include "base/Version.h"
#include "console/Worker.h"

namespace IOsmira {

namespace {

AWorker* gWorker = nullptr;

void OnStopSignal(int) {
  if (gWorker) gWorker->RequestExit(1);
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

VynConsoleApp::VynConsoleApp() {
  CreateClassLibraries();
  AUsrIO::SetMessageOutputMode(0);
}

void VynConsoleApp::LoadModel(const std::string& mainFile, const ArgumentList*, AWorkerControl*) {
  throw std::runtime_error("Cannot load '" + mainFile + "': this build of the Osmira console has no model loader");
}

int32_t VynConsoleApp::RunSelfTest(const char* name, int32_t& testsRun, int32_t& errors) {
  return ALibraryRegistry::Instance().RunSelfTest(name, testsRun, errors);
}

void VynConsoleApp::SaveClassDocumentation(const std::string&, std::ostream& log) {
  log << "Class documentation cannot be exported: this build of the Osmira console has no script application\n";
}

void VynConsoleApp::WriteMessageCatalogue(const std::string&, std::ostream&) {}

AWorker& CreateConsoleApplication() {
  static AWorker* worker = [] {
    BuildCoreClassRecords();
    InstallCrashHandler();
    auto app = std::make_unique<VynConsoleApp>();
    auto* created = new AWorker(std::move(app));
    CallInitRegistrations(InitRegistrationList());
    ALibraryRegistry::Instance().RegisterAll();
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
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    if (sigaction(signal, &action, nullptr) != 0) return false;
  }
  return true;
}

SystemPaths FindSystemPaths(const char* argv0) {
  SystemPaths paths;
  const std::string product = GetVersionString(4);
  paths.userAppData = GetUserAppDataFolder();
  paths.localAppData = paths.userAppData;
  paths.commonAppData = CommonDataFolder() + "/Osmira/" + product;
  paths.documents = DocumentsFolder();
  const std::string tmp = Environment("TMPDIR");
  paths.tempBase = (tmp.empty() ? std::string("/tmp") : tmp) + "/Osmira";
  paths.installFolder = Environment("OSMIRA_INSTALL_DIR");
  if (paths.installFolder.empty()) paths.installFolder = PathUtil::ParentPath(ExecutableFolder());
  paths.executablePath = argv0 ? argv0 : "";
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

}  // namespace IOsmira
