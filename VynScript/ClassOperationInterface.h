#pragma once
/// The object handle through which the worker, the command language and
/// hosts reach script objects (complete name, lookups, the class-operation
/// table, running a class operation), and the argument lists that class
/// operations and requests receive. Each argument is a value handle holding
/// its own data (a clone, never the model's value), or null.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/CollectedStr.h"
#include "base/ProgramArgParser.h"

class AData;

namespace IOsmira {

/// One argument description of a class operation: an option of the
/// argument parser (kinds 0 flag, 1 text, 3 integer, 4 real, 5 a value of the
/// target object's own type).
struct ArgumentDescription {
  ACollectedStr shortName;
  ACollectedStr longName;
  ACollectedStr description;
  int32_t kind = 0;
  ACollectedStr valueName;
};

/// A class operation as the console lists and runs it.
struct ClassOperationInfo {
  ACollectedStr name;
  int32_t enabled = 1;
  std::vector<ArgumentDescription> arguments;
};

/// The class-operation table of an object's class.
class IClassOperations {
 public:
  virtual ~IClassOperations() = default;
  /// Entry index, 0 to GetCount() - 1.
  virtual const ClassOperationInfo& GetEntry(int32_t index) const = 0;
  virtual int32_t GetCount() const = 0;
  /// The first entry of that name, or null.
  const ClassOperationInfo* Find(const std::string& name) const;
};

/// One argument: an owned data object, or none.
class ValueHandle {
 public:
  ValueHandle();
  explicit ValueHandle(std::unique_ptr<AData> data);
  ~ValueHandle();
  ValueHandle(const ValueHandle&) = delete;
  ValueHandle& operator=(const ValueHandle&) = delete;

  const AData* GetData() const { return data_.get(); }
  /// A handle holding a copy of this handle's data.
  std::unique_ptr<ValueHandle> Clone() const;

  /// Element readers: 0 on success, -4 without data, else the data's own
  /// code (-7 index outside the elements, -8 wrong type). GetString clears out first.
  int GetString(ACollectedStr& out, int index) const;
  int GetInt(int32_t& out, int index) const;
  int GetFloat(double& out, int index) const;
  /// The integer, or the code above thrown as an int.
  int32_t GetIntOrThrow(int index) const;

 private:
  std::unique_ptr<AData> data_;
};

/// A counted list of value handles; entries may be null.
class ArgumentList {
 public:
  ArgumentList() = default;
  ~ArgumentList();
  ArgumentList(const ArgumentList&) = delete;
  ArgumentList& operator=(const ArgumentList&) = delete;

  /// Clones of the data, in order; a null entry stays null.
  static std::unique_ptr<ArgumentList> FromData(const std::vector<const AData*>& values);
  /// A one-entry list holding a scalar string.
  static std::unique_ptr<ArgumentList> OfString(const std::string& text);
  /// A one-entry list holding a scalar integer.
  static std::unique_ptr<ArgumentList> OfInt(int32_t value);

  int32_t GetCount() const { return static_cast<int32_t>(handles_.size()); }
  /// The handle at index; null when index is negative or not below the count.
  const ValueHandle* At(int32_t index) const;
  void Append(std::unique_ptr<ValueHandle> handle) { handles_.push_back(std::move(handle)); }
  /// The text of string element index of the handle's data; throws the code
  /// as an IAError: kDataShapeNotDefined without data, else the data's own.
  static const char* GetString(const ValueHandle* handle, int index);
  /// A deep copy; the clone of a null list is null.
  static std::unique_ptr<ArgumentList> Clone(const ArgumentList* list);

 private:
  std::vector<std::unique_ptr<ValueHandle>> handles_;
};

class I2VynObject;

/// The object interface hosts and extensions see: one wrapper per script
/// object, owned by it. Operations that do not apply to a wrapper's kind
/// answer null, -1 or kDataWrongType (-8).
class IVynObject {
 public:
  virtual ~IVynObject() = default;
  virtual const char* GetName() const = 0;
  /// The dotted name from "Main" (or the global root) down; interned, so it
  /// stays valid for the life of the process.
  virtual const char* GetCompleteName() const = 0;
  virtual const char* GetClassName() const = 0;
  virtual bool IsKindOf(const char* className) const = 0;
  /// Folders: the number of members.
  virtual int32_t GetMemberCount() const = 0;
  /// Folders: the member at index, 0 to count - 1.
  virtual I2VynObject* GetMember(int32_t index) const = 0;
  /// Folders: the member the path names from here.
  virtual I2VynObject* FindMember(const char* path) const = 0;
  /// Values: replaces *data (deleted) by a new copy of the value's data.
  virtual int32_t GetData(AData** data) const = 0;
  /// Values: sets the value from data, which stays the caller's; -4 for a
  /// shape that is not fully defined.
  virtual int32_t SetData(const AData* data) = 0;
  /// References: the object referred to.
  virtual I2VynObject* GetTarget() const = 0;
  /// Values: enters the application's critical section and answers a copy
  /// of the data the caller owns; null when refused or not a value.
  virtual AData* LockAndGetData() = 0;
  /// Sets the value from *data when leaving is allowed, always destroys
  /// *data (set to null) and asks to leave the critical section.
  virtual bool SetDataAndUnlock(AData** data) = 0;
};

/// A script object as requests, controls and commands carry it.
class I2VynObject : public IVynObject {
 public:
  /// True for an operation, or a reference to one.
  virtual bool IsOperation() const = 0;
  /// A reference's target; null for every other object.
  virtual I2VynObject* GetReferenceTarget() const { return nullptr; }
  /// The object of that complete name below this root; null when none.
  virtual I2VynObject* FindObject(const std::string& completeName) const = 0;
  /// The object's class operations (with the ones that do not apply to it disabled).
  virtual const IClassOperations* GetClassOperations() const = 0;
  /// Runs the class operation; folder: the folder relative file arguments
  /// refer to, or null. May throw user messages and AWorkerControlException.
  virtual void DoClassOperation(const std::string& name, const ArgumentList* arguments, const char* folder) = 0;
  /// Turns the options parsed from the argument text into an argument list.
  /// A value text (kind 5) that does not convert leaves its entry empty (the
  /// conversion has shown why); any other failed conversion is reported and
  /// gives no list.
  virtual std::unique_ptr<ArgumentList> ParseClassOperationArguments(const CProgramArgParser& parser,
                                                                     const std::string& text);

 protected:
  /// The data of an argument of kind 5 (a value of the object's own type);
  /// null when the text does not convert. Here: the text as a string.
  virtual std::unique_ptr<AData> ConvertTypedArgument(const std::string& text);
  /// Reports an argument whose text does not convert to its kind.
  virtual void ReportInvalidArgument(const CProgramArgParser::Option& option);
  static std::string InvalidArgumentText(const CProgramArgParser::Option& option);
};

}  // namespace IOsmira
