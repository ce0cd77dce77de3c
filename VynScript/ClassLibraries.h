#pragma once
/// The five class libraries of the application, in their registration order:
/// the numerical library, the script core, the standard library, the model
/// library and the GUI plug-in. The script core's lists the classes of its
/// rows in CoreClasses.def; the libraries above list their own, and the
/// standard library's joins the start-up through AStdLibraryStartup.

#include <functional>

#include "VynScript/ClassTable.h"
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

/// The model library's library. The model library lies above the script
/// core, so its own start-up (VynModelLib) installs the class listing and
/// the message registration that RegisterClasses and RegisterMessages run.
/// A program without the model library registers no messages and lists the
/// rows of the tables below that name the model library (VynOutputGCD).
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

/// The external-tool plug-in's library. Its classes are listed by the
/// plug-in library itself, which installs its registration at start-up.
class ALibInitVynGUIPlugin : public ALibraryInit {
 public:
  using ClassRegistration = void (*)(const std::function<void(const VynRuntimeClass*)>& addClass);
  static void SetClassRegistration(ClassRegistration registration);

  void RegisterClasses() override;
  void RegisterMessages() override {}
  int32_t RunSelfTest(const char*, int32_t&, int32_t&) override { return 0; }
};

/// The standard library's part of the start-up, installed by the standard
/// library itself (VynStd/StdStartup.h) before the start-up runs: the script
/// core names none of its classes. Without it a program has the core's
/// classes only.
struct AStdLibraryStartup {
  /// Builds the records of its class table; run right after the core's.
  void (*buildClassRecords)() = nullptr;
  /// Creates its class library, between the script core's and the model library's.
  void (*createClassLibrary)() = nullptr;
  /// Hands addClass the record of each row of its table whose Library column
  /// names library, in row order.
  void (*listRowsOf)(VynClassLibrary library, const std::function<void(const VynRuntimeClass*)>& addClass) = nullptr;
};
void SetStdLibraryStartup(const AStdLibraryStartup& startup);
const AStdLibraryStartup& GetStdLibraryStartup();

/// Creates the libraries once per process, in registration order; the
/// application's start-up calls it before ALibraryRegistry::RegisterAll.
void CreateClassLibraries();
