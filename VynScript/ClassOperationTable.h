#pragma once
/// Class-operation tables: every script class owns one table of the named
/// commands it offers on its objects, built on first use from its parent
/// class's table and the entries the class itself registers. An entry of a
/// class replaces the inherited entry of the same name in place; other
/// entries follow the inherited ones in registration order.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VynScript/ClassOperationInterface.h"
#include "base/CollectedStr.h"

class VynObject;
struct VynRuntimeClass;

/// The handler of a class operation: one per operation and owning class,
/// created once and kept for the process.
class CDoClassOperationFunctionContainer {
 public:
  virtual ~CDoClassOperationFunctionContainer() = default;
  /// Runs the operation on object. context: the folder that relative file
  /// arguments refer to, or null. Handlers report failures as user messages.
  virtual void Invoke(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList* arguments,
                      const char* context) const = 0;
};

/// An always-on check: a handler reached an object outside its class.
[[noreturn]] void ThrowWrongClass(const ACollectedStr& operation);

/// A handler bound to a member function of the owning script class T.
template <class T>
class CDoClassOperationFunctionContainerOf : public CDoClassOperationFunctionContainer {
 public:
  using Method = void (T::*)(const ACollectedStr& name, const IOsmira::ArgumentList* arguments, const char* context);
  explicit CDoClassOperationFunctionContainerOf(Method method) : method_(method) {}
  void Invoke(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList* arguments,
              const char* context) const override {
    T* typed = dynamic_cast<T*>(&object);
    if (!typed) ThrowWrongClass(name);
    (typed->*method_)(name, arguments, context);
  }

 private:
  Method method_;
};

/// A handler written as a free function of the object.
class CDoClassOperationFunction : public CDoClassOperationFunctionContainer {
 public:
  using Function = void (*)(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList* arguments,
                            const char* context);
  explicit CDoClassOperationFunction(Function function) : function_(function) {}
  void Invoke(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList* arguments,
              const char* context) const override {
    function_(object, name, arguments, context);
  }

 private:
  Function function_;
};

/// One entry: name, enabled flag and argument descriptions (as the console
/// lists them) and the handler.
struct ClassOperationEntry : IOsmira::ClassOperationInfo {
  const CDoClassOperationFunctionContainer* handler = nullptr;
};

/// One argument description in literal form: short name, long name,
/// description, value kind (0 none, 1 text, 3 integer, 4 real, 5 the
/// object's own type), value name.
struct ClassOperationArgument {
  const char* shortName;
  const char* longName;
  const char* description;
  int32_t kind;
  const char* valueName;
};

/// The most arguments an entry describes.
inline constexpr int32_t kMaxClassOperationArguments = 9;

/// An entry from literals; more than kMaxClassOperationArguments arguments
/// is a broken invariant.
ClassOperationEntry MakeClassOperationEntry(const char* name, const CDoClassOperationFunctionContainer* handler,
                                            std::initializer_list<ClassOperationArgument> arguments = {});

/// A class's table: the inherited entries first (overridden ones replaced in
/// place), then the class's new entries. Hosts see the working copy, whose
/// enabled flags may be cleared for one object at a time.
class AClassOperations : public IOsmira::IClassOperations {
 public:
  /// parent: the parent class's table, or null.
  AClassOperations(const AClassOperations* parent, const std::vector<ClassOperationEntry>& own);

  /// Rebuilds the class entries (used when registrations arrive late).
  void Build(const AClassOperations* parent, const std::vector<ClassOperationEntry>& own);
  /// Copies the class entries over the working copy: every entry enabled again.
  void CopyEntries() { working_ = entries_; }
  /// The first class entry of that interned name, enabled or not; null when none.
  const ClassOperationEntry* Find(const ACollectedStr& name) const;
  using IOsmira::IClassOperations::Find;
  /// Clears the enabled flag of every working-copy entry of that name.
  void Disable(const ACollectedStr& name);

  const ClassOperationEntry& GetEntry(int32_t index) const override { return working_[static_cast<size_t>(index)]; }
  int32_t GetCount() const override { return static_cast<int32_t>(entries_.size()); }
  /// The class entries in table order.
  const std::vector<ClassOperationEntry>& GetClassEntries() const { return entries_; }

 private:
  std::vector<ClassOperationEntry> entries_;
  std::vector<ClassOperationEntry> working_;
};

/// Enters entries into the own list of the class named className: an entry
/// whose name the list already holds replaces it in place, others are
/// appended. Tables already built are rebuilt at their next use.
void RegisterClassOperations(const std::string& className, const std::vector<ClassOperationEntry>& entries);
/// The table of the class (built on first use from its ancestry); never null
/// for a record. The working copy is as the last user left it.
AClassOperations* GetClassOperationTable(const VynRuntimeClass* record);

namespace detail {
/// The object model's own entry lists (VynObject, VynValue, VynString), in
/// the order they are entered before any other registration.
std::vector<std::pair<std::string, std::vector<ClassOperationEntry>>> CoreClassOperationLists();
}  // namespace detail

/// Reads argument index as text into out; with a base folder, out becomes
/// the folder joined with it as a path. A missing list or handle leaves out
/// unchanged; a value that is not a text fails as ValueHandle::GetString does.
void GetOperationArgument(const IOsmira::ArgumentList* arguments, int32_t index, const char* baseFolder,
                          std::string& out);
