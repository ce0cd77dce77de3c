#pragma once
/// The Tree layout of object-tree files: one HDF5 group per folder and per
/// reference, one dataset per value, each carrying the attributes "Name",
/// "CompleteName" and "ClassName" of its object.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "VynStd/ObjectTreeFile.h"
#include "math/HDF5Fwd.h"

namespace AMath::DataIO {
class CHDF5GroupObject;
class CHDF5DataSetObject;
}  // namespace AMath::DataIO

class VynValue;

class CHDF_VynObject_VynDataTree : public CHDF_VynObject {
 public:
  explicit CHDF_VynObject_VynDataTree(VynFolder* folder);
  ~CHDF_VynObject_VynDataTree() override;

  bool Save(const std::string& fileName) override;
  bool Load(const std::string& fileName) override;
  bool LoadAsNewTree(const std::string& fileName, const int32_t* evalMoment) override;

  virtual void SaveObject(VynObject* object, H5::Group& parent);
  /// Loads the values of the group's datasets into the existing tree.
  virtual bool LoadGroupInto(const H5::Group& group, VynFolder* folder);
  /// Builds the group's content below folder, creating what is missing.
  virtual bool LoadGroupAsNew(const H5::Group& group, VynFolder* folder, const int32_t* evalMoment);

 protected:
  VynFolder* PendingLookupRoot() const override;

 private:
  void CountObjects(const VynObject* object);
  void WriteObjectAttributes(H5::H5Object& location, const VynObject* object);
  void WriteText(AMath::DataIO::CHDF5GroupObject& wrapper, H5::H5Object& location, const char* name,
                 const std::string& text);
  void SaveValue(H5::Group& parent, VynValue* value);

  /// The data group: member 0 of the root; an empty handle, with a line,
  /// when it cannot be opened.
  H5::Group OpenDataGroup(const std::string& fileName);
  /// False, with a line, for a group too deep or reached before.
  bool Enter(const H5::Group& group, const std::string& name, int32_t depth);
  std::string ReadAttribute(AMath::DataIO::CHDF5GroupObject& wrapper, const H5::H5Object& location, const char* wanted);
  std::string ReadGroupAttribute(const H5::Group& group, const char* wanted);
  /// The value of the dataset: its shape and elements.
  bool ReadData(const H5::DataSet& dataset, VynValue* value, bool isFloat);
  void ResolveReference(const std::string& target, VynObject* reference);
  /// The object of that complete name, through a hash of the tree's names.
  VynObject* FindByCompleteName(const std::string& name);
  void IndexTree(VynObject* object, const std::string& name);
  bool LoadGroupInto(const H5::Group& group, VynFolder* folder, int32_t depth);
  bool LoadGroupAsNew(const H5::Group& group, VynFolder* folder, const int32_t* evalMoment, int32_t depth);
  bool LoadDataSetAsNew(const H5::Group& group, const std::string& name, VynFolder* folder, const int32_t* evalMoment);

  VynFolder* folder_;
  VynOutputFolder* newRoot_ = nullptr;
  std::string newRootName_;
  std::string storedRootName_;
  std::unique_ptr<AMath::DataIO::CHDF5GroupObject> groups_;
  std::unordered_map<std::string, VynObject*> byName_;
  bool indexed_ = false;
  std::unordered_set<uint64_t> visited_;
};
