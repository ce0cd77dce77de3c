#pragma once
/// Access to HDF5 files, groups, attributes and the names and kinds of group
/// members. Every operation switches off the library's own error printing,
/// catches the HDF5 exceptions it expects, keeps the library's detail message
/// as the error text and returns a neutral result.

#include <cstdint>
#include <string>
#include <vector>

#include "math/HDF5Fwd.h"

namespace AMath::DataIO {

/// HDF5 group wrapper; the dense matrices derive from it to store themselves.
class CHDF5GroupObject {
 public:
  CHDF5GroupObject() = default;
  virtual ~CHDF5GroupObject() = default;

  /// Reads the object from the group; the base reads nothing and gives false.
  virtual bool ReadFromFile(const std::string& fileName, const std::string& groupPath);
  /// Opens (or creates) the file and recreates the group parent + "/" + name;
  /// the base writes nothing else and gives 0.
  virtual int WriteToFile(const std::string& fileName, const std::string& parentPath, const std::string& name);

  /// Creates (truncating) the file and the group parent + "/" + name in it.
  H5::Group CreateFile(const std::string& fileName, const std::string& parentPath, const std::string& name);
  H5::Group CreateGroup(H5::H5File& file, const std::string& path);
  /// Creates the group path below the location.
  H5::Group CreateGroup(const H5::Group& location, const std::string& path);
  /// Deletes parent + "/" + name with its content when it exists and creates
  /// it empty; an empty handle, and no error text, when the parent is missing.
  H5::Group RecreateGroup(H5::H5File& file, const std::string& parentPath, const std::string& name);
  H5::Group OpenGroup(const H5::Group& location, const std::string& path);
  /// Opens the file read-only and the group in it (the group keeps the file open).
  H5::Group OpenGroupInFile(const std::string& fileName, const std::string& path);
  /// Existence tests report absence by false and leave the error text alone.
  bool GroupExists(const H5::H5File& file, const std::string& path);
  bool GroupExistsInFile(const std::string& fileName, const std::string& path);
  bool CanOpenFile(const std::string& fileName);
  /// Whether the path exists in the file system (no HDF5 call).
  static bool FileExists(const std::string& path);

  uint64_t GetNumObjects(const H5::Group& location);
  std::string GetObjectName(const H5::Group& location, uint64_t index);
  std::string GetObjectNameInFile(const std::string& fileName, uint64_t index);
  /// "Group", "DataSet", or the empty text for every other kind of member.
  std::string GetObjectKind(const H5::Group& location, uint64_t index);
  /// The names of every member in index order, listed in one pass (a
  /// question by index walks the group's index each time).
  std::vector<std::string> GetObjectNames(const H5::Group& location);
  /// GetObjectKind for the member of that name.
  std::string GetObjectKindByName(const H5::Group& location, const std::string& name);
  H5::DataSet OpenDataSet(const H5::Group& location, const std::string& name);
  int GetNumAttributes(const H5::H5Object& location);
  H5::Attribute OpenAttribute(const H5::H5Object& location, unsigned index);
  std::string GetAttributeName(const H5::Attribute& attribute);
  uint64_t GetAttributeSize(const H5::Attribute& attribute);
  /// Reads a fixed-size C string attribute into text; text is unchanged on
  /// failure, and an attribute of more than one element is a failure.
  void ReadStringAttribute(const H5::Attribute& attribute, std::string& text);
  /// Creates a scalar attribute of that type on the location and writes the value.
  bool WriteAttribute(H5::H5Object& location, const std::string& name, const H5::DataType& type, const void* value);

  /// The detail message of the last failure; success never clears it.
  std::string GetErrorText() const { return errorText_; }

 protected:
  std::string errorText_;
};

/// Switches off the automatic printing of HDF5's error stack for the process.
void SilenceHDF5Errors();

}  // namespace AMath::DataIO
