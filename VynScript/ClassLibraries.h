#pragma once
/// The five class libraries of the application, in their registration order:
/// the numerical library, the script core, the standard library, the model
/// library and the GUI plug-in. Each lists the classes of its rows in
/// CoreClasses.def; classes still to come join their library's list when
/// they arrive (see README.md).

#include <functional>

#include "VynScript/LibraryRegistry.h"
#include "VynScript/ScriptMessages.h"

/// Enters a class library of a folder below the script core, which cannot
/// derive from ALibraryInit itself (the numerical core's AMath::ALib_AMath),
/// by forwarding the three operations to an object of it.
template <class Library>
class ALibraryAdapter final : public ALibraryInit {
 public:
  void RegisterClasses() override { library_.RegisterClasses(); }
  void RegisterMessages() override { library_.RegisterMessages(); }
  int32_t RunSelfTest(const char* name, int32_t& testsRun, int32_t& errors) override {
    return library_.RunSelfTest(name, testsRun, errors);
  }

 private:
  Library library_;
};

/// The script core's library.
class ALibInitVynScript : public ALibraryInit {
 public:
  void RegisterClasses() override;
  void RegisterMessages() override;
  int32_t RunSelfTest(const char*, int32_t&, int32_t&) override { return 0; }
};

/// The standard script classes' library; defined in VynStd/StdClassLibrary.cpp
/// (its own class order, the built-in function objects it creates while
/// listing, its message groups and classes).
class ALibInitVynStd : public ALibraryInit {
 public:
  void RegisterClasses() override;
  void RegisterMessages() override;
  int32_t RunSelfTest(const char*, int32_t&, int32_t&) override { return 0; }
};

/// The model library's library; of the core table it lists VynOutputGCD.
/// The model library lies above the script core, so its own start-up
/// (VynModelLib) installs the message registration that RegisterMessages
/// runs; a program without the model library registers none.
class ALibInitVynModelLib : public ALibraryInit {
 public:
  /// Binds the model library's message classes, handing each record
  /// factory to addCallback first.
  using MessageRegistration = void (*)(const MessageCallbackSink& addCallback);
  static void SetMessageRegistration(MessageRegistration registration);
  /// Lists the model library's classes, handing each record to addClass in
  /// list order; installed, like the messages, by the model library itself.
  using ClassRegistration = void (*)(const std::function<void(const VynRuntimeClass*)>& addClass);
  static void SetClassRegistration(ClassRegistration registration);

  void RegisterClasses() override;
  void RegisterMessages() override;
  int32_t RunSelfTest(const char*, int32_t&, int32_t&) override { return 0; }
};

/// The external-tool plug-in's library.
class ALibInitVynGUIPlugin : public ALibraryInit {
 public:
  void RegisterClasses() override;
  void RegisterMessages() override {}
  int32_t RunSelfTest(const char*, int32_t&, int32_t&) override { return 0; }
};

/// Creates the five libraries once per process, in registration order; the
/// application's start-up calls it before ALibraryRegistry::RegisterAll.
void CreateClassLibraries();
