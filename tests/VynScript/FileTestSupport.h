#pragma once
// A small world for the tests of file, enumeration and object-pointer
// values: a model root "Main" and a global root "Global" holding the switch
// states, installed as the script trees, the script side of the data access,
// and a private temporary folder for the copies of URI sources.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "VynScript/FileTempFolder.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/PlaceholderClasses.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/SwitchValue.h"
#include "base/MessageClass.h"
#include "base/UsrMsg.h"
#include "tests/support/TestSupport.h"

namespace filetest {

inline AMemberAttributes Attrs() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal);
}

/// A new object of class T in owner, with its record stored as factories do.
template <class T>
T* Make(VynFolder* owner, const char* name) {
  return NewMember<T>(owner, ACollectedStr(name), Attrs());
}

inline void WriteFile(const std::string& path, const std::string& content) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);
}

inline bool FileExists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file != nullptr) std::fclose(file);
  return file != nullptr;
}

class FileValueTest : public testing::Test, public AScriptTreeRoots {
 protected:
  void SetUp() override {
    VynFolder::RuntimeClass();
    SetScriptTreeRoots(this);
    InstallScriptDataObjectAccess();
    SetProcessTempFolder(temp_.Path());
    states_ = CreateSwitchStates(&global_);
  }
  void TearDown() override {
    SetProcessTempFolder("");
    SetScriptTreeRoots(nullptr);
  }

  VynFolder* GetModelRoot() const override { return const_cast<VynFolder*>(&root_); }
  VynFolder* GetGlobalRoot() const override { return const_cast<VynFolder*>(&global_); }

  /// The folder of the temporary copies.
  const std::string& TempFolder() const { return temp_.Path(); }

  osmira::test::TempDir temp_;
  VynFolder root_{nullptr, ACollectedStr("Main"), Attrs()};
  VynFolder global_{nullptr, ACollectedStr("Global"), Attrs()};
  ASwitchStates states_;
};

}  // namespace filetest
