#pragma once
/// The object side of class operations: the handle through which the
/// worker and hosts see a script object, the tables of the object-model
/// classes (VynObject, VynValue, VynString), and the application services
/// their handlers ask for (edit dialog, file dialog, the parser of values
/// typed by the user), which the application installs.

#include <functional>
#include <memory>
#include <string>

#include "VynScript/ClassOperationInterface.h"

class AData;
class ASaveFileDialog;
class AValueEditHost;
class VynObject;
class VynValue;

/// The handle of one script object; the object owns it.
class IIVynObject : public IOsmira::I2VynObject {
 public:
  explicit IIVynObject(VynObject& object) : object_(object) {}

  VynObject& GetObject() const { return object_; }
  // The object interface (ObjectInterface.cpp); the kinds of
  // ObjectInterface.h answer more.
  const char* GetName() const override;
  const char* GetCompleteName() const override;
  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;
  int32_t GetMemberCount() const override;
  IOsmira::I2VynObject* GetMember(int32_t index) const override;
  IOsmira::I2VynObject* FindMember(const char* path) const override;
  int32_t GetData(AData** data) const override;
  int32_t SetData(const AData* data) override;
  IOsmira::I2VynObject* GetTarget() const override;
  AData* LockAndGetData() override;
  bool SetDataAndUnlock(AData** data) override;

  /// True when the object, or a reference's target, is an operation.
  bool IsOperation() const override;
  IOsmira::I2VynObject* GetReferenceTarget() const override;
  /// A name beginning with this object's complete name is looked up below
  /// it; any other name as a path from it.
  IOsmira::I2VynObject* FindObject(const std::string& completeName) const override;
  const IOsmira::IClassOperations* GetClassOperations() const override;
  void DoClassOperation(const std::string& name, const IOsmira::ArgumentList* arguments, const char* folder) override;

 protected:
  /// Values read the text in their own type.
  std::unique_ptr<AData> ConvertTypedArgument(const std::string& text) override;
  /// As an error printed on the object.
  void ReportInvalidArgument(const CProgramArgParser::Option& option) override;

 private:
  VynObject& object_;
};

/// Reads text as a value of value's type into data (a clone of its data);
/// false when the text does not convert. User messages may be thrown.
using ATypedValueParser = std::function<bool(const std::string& text, const VynValue& value, AData& data)>;

/// Installs the application's services for the handlers; null keeps none
/// ("Set Value" without argument then does nothing, "Save VynString to
/// file" without a file writes nothing). The caller keeps them alive.
void SetClassOperationHosts(AValueEditHost* editHost, ASaveFileDialog* fileDialog);
/// Installs the parser of typed arguments; without one, a scalar value
/// reads the text as one element and a string value takes it as it is.
void SetTypedValueParser(ATypedValueParser parser);
/// Makes the class-documentation export list each object's class operations.
void InstallClassOperationMLSources();
