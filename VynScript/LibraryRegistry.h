#pragma once
/// Class libraries and the class registry. A library lists its class records
/// and its message-class accessors; constructing it enters it into the
/// registry, which at start-up files every listed record by name into the
/// set of its kind: declarable, abstract or internal.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "VynScript/RuntimeClass.h"

class MessageClass;

/// Orders records by class name, byte by byte, the shorter name first on a
/// common beginning; also compares a record with a name.
struct ClassNameLess {
  using is_transparent = void;
  bool operator()(const VynRuntimeClass* a, const VynRuntimeClass* b) const { return a->ClassName < b->ClassName; }
  bool operator()(const VynRuntimeClass* a, std::string_view b) const { return std::string_view(a->ClassName) < b; }
  bool operator()(std::string_view a, const VynRuntimeClass* b) const { return a < std::string_view(b->ClassName); }
};

/// Abstract base of a class library. Libraries are static objects that live
/// until process exit.
class ALibraryInit {
 public:
  /// A message-class accessor: builds its message class once, returns its record.
  using Callback = MessageClass* (*)();

  ALibraryInit(const ALibraryInit&) = delete;
  ALibraryInit& operator=(const ALibraryInit&) = delete;

  /// Appends the library's class records to its class list.
  virtual void RegisterClasses() = 0;
  /// Binds the library's message classes to their groups and numbers and
  /// appends their accessors to the callback list.
  virtual void RegisterMessages() = 0;
  /// Runs the self-test of that name when the library has one: adds 1 to
  /// testsRun and the errors found to errors, and returns 1; else returns 0
  /// and touches neither counter.
  virtual int32_t RunSelfTest(const char* name, int32_t& testsRun, int32_t& errors) = 0;

  const std::vector<const VynRuntimeClass*>& GetClasses() const { return classes_; }
  const std::vector<Callback>& GetCallbacks() const { return callbacks_; }

 protected:
  /// Enters the library into ALibraryRegistry::Instance().
  ALibraryInit();
  /// Releases the callback list, then the class list; the records stay.
  ~ALibraryInit() = default;

  void AddClass(const VynRuntimeClass* record) { classes_.push_back(record); }
  void AddCallback(Callback callback) { callbacks_.push_back(callback); }

 private:
  std::vector<const VynRuntimeClass*> classes_;
  std::vector<Callback> callbacks_;
};

/// The process-wide registry of class libraries and the three class sets.
class ALibraryRegistry {
 public:
  using ClassSet = std::set<const VynRuntimeClass*, ClassNameLess>;

  static ALibraryRegistry& Instance();

  /// Start-up registration, once: every library in construction order lists
  /// its classes and registers its messages, and its records are filed into
  /// the sets (a name already in its set is ignored with a warning on
  /// "SYSTEM"); then every library's callbacks run in list order.
  void RegisterAll();
  /// Asks every library in order; the number of libraries that ran a test of that name.
  int32_t RunSelfTest(const char* name, int32_t& testsRun, int32_t& errors);

  const std::vector<ALibraryInit*>& GetLibraries() const { return libraries_; }
  const ClassSet& GetDeclarable() const { return declarable_; }
  const ClassSet& GetAbstract() const { return abstract_; }
  const ClassSet& GetInternal() const { return internal_; }
  /// The record of exactly that name in the set, or null.
  static const VynRuntimeClass* Find(const ClassSet& set, std::string_view name);
  /// What the callbacks returned, in call order.
  const std::vector<MessageClass*>& GetMessageClasses() const { return messageClasses_; }

 private:
  friend class ALibraryInit;
  ALibraryRegistry() = default;
  void File(const VynRuntimeClass* record);

  std::vector<ALibraryInit*> libraries_;
  ClassSet declarable_;
  ClassSet abstract_;
  ClassSet internal_;
  std::vector<MessageClass*> messageClasses_;
};

/// The format applied to one text argument.
std::string FormatWithText(const char* format, const char* text);
