/*
 * Keeps one VynStdApp for the whole process and feeds it models through in-memory files, since it
 * loads by path. StartScript comes first. After that a harness either passes each input to
 * LoadModel and drops the result with CloseModel, or works on the built-in model through
 * LoadedRoot and SettableValues. That model is loaded into the same app on first use and not
 * again, so a later LoadModel or CloseModel does not bring it back.
 */
#include "tests/fuzz/ScriptFuzzModel.h"

#include <sys/mman.h>
#include <unistd.h>

#include <iostream>
#include <new>

#include "VynScript/LibraryStartup.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynMainFolder.h"
#include "VynScript/VynValue.h"
#include "VynStd/VynStdApp.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fuzzmodel {
namespace {

const char kModel[] =
    "Main = {\n"
    "  VynVar Real = DesignVar(1.5);\n"
    "  VynVar Twice = Real * 2.0;\n"
    "  VynInt Count = DesignVar(2);\n"
    "  VynString Label = DesignVar(\"a b\");\n"
    "  VynVec3 Point = DesignVar({1.0, 2.0, 3.0});\n"
    "  VynMatrix Table = DesignVar({{1.0, 2.0}, {3.0, 4.0}});\n"
    "  VynFolder Group = {\n"
    "    VynInt Inner = DesignVar(3);\n"
    "    VynFolder Sub = {\n"
    "      VynVar Deep = DesignVar(-4.0);\n"
    "    };\n"
    "  };\n"
    "};\n";

// Dotted paths into kModel, to be kept in step with it: one that is not found leaves ok false.
// Twice is absent because it is computed from Real.
const char* const kSettable[] = {"Real", "Count", "Label", "Point", "Table", "Group.Inner", "Group.Sub.Deep"};

VynStdApp& App() {
  static VynStdApp* app = new VynStdApp();  // kept to the end of the process
  return *app;
}

struct Loaded {
  std::vector<VynValue*> settable;
  bool ok = false;

  Loaded() {
    MemoryFile file("model.vyn");
    if (!file.Write(kModel)) return;
    try {
      App().LoadModel(nullptr, file.Path(), "");
    } catch (const AUsrIO::AUsrMsg& message) {
      std::cerr << "The harness's model does not load: ";
      message.WriteHeader(std::cerr, ATex::kModePlain, 0);
      return;
    }
    // A failure here keeps the values found so far, so settable may be non-empty while LoadedRoot
    // answers null.
    for (const char* path : kSettable) {
      VynValue* value = AsVynValue(App().UpdMainFolder().FindObject(path));
      if (!value) {
        std::cerr << "The harness's model has no value " << path << "\n";
        return;
      }
      settable.push_back(value);
    }
    ok = true;
  }
};

Loaded& Model() {
  static Loaded* loaded = new Loaded();  // kept to the end of the process
  return *loaded;
}

}  // namespace

MemoryFile::MemoryFile(const char* name) {
  fd_ = memfd_create(name, 0);
  // The path works only while fd_ is open.
  if (fd_ >= 0) path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() {
  if (fd_ >= 0) close(fd_);
}

bool MemoryFile::Write(const uint8_t* data, size_t size) {
  // Emptying first keeps the tail of a longer earlier input out: 4 bytes after 10 leave a file of
  // 4.
  if (fd_ < 0 || ftruncate(fd_, 0) != 0) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void StartScript() {
  // Only standard output is silenced; the messages of Loaded go to std::cerr and still show.
  fuzz::QuietProcess();
  StartLibraries();
  AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  App();
}

void LoadModel(const uint8_t* data, size_t size) {
  static MemoryFile* file = new MemoryFile("model.vyn");
  if (!file->Write(data, size)) return;
  try {
    // A rejected model is an ordinary outcome; exceptions of other types leave this function.
    App().LoadModel(nullptr, file->Path(), "");
  } catch (const AUsrIO::AUsrMsg&) {
  } catch (const std::bad_alloc&) {
  }
}

void CloseModel() { App().UnloadModel(nullptr); }

VynFolder* LoadedRoot() { return Model().ok ? &App().UpdMainFolder() : nullptr; }

const std::vector<VynValue*>& SettableValues() { return Model().settable; }

}  // namespace fuzzmodel
