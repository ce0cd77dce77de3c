#pragma once
/// What value data needs of the script objects its elements point at. The
/// front end sits below the script classes, so enumeration, object-pointer and
/// file elements reach names and lookups through this one interface, which
/// the script core implements and installs at start-up. Until then such
/// elements print as empty texts and refuse every text.

#include <string>
#include <string_view>

class AFileData;
class VynEnumState;
class VynObject;

class ADataObjectAccess {
 public:
  virtual ~ADataObjectAccess() = default;
  /// The declared name of an enumeration state.
  virtual std::string_view GetStateName(const VynEnumState& state) const = 0;
  /// The complete name of an object: the dotted names from its topmost owner
  /// down ("Main.Model.Seg1").
  virtual std::string GetCompleteName(const VynObject& object) const = 0;
  /// The object of a complete name, or null when there is none.
  virtual VynObject* FindObject(std::string_view completeName) const = 0;
  /// Gives file element index the name, with the names derived from it, as
  /// assigning a file name does. False when the name is refused.
  virtual bool SetFileName(AFileData& data, std::string_view name, int index) const = 0;
};

/// The installed implementation, or null. The caller keeps it alive.
const ADataObjectAccess* GetDataObjectAccess();
/// Installs access (null removes it); answers the one installed before.
const ADataObjectAccess* SetDataObjectAccess(const ADataObjectAccess* access);
