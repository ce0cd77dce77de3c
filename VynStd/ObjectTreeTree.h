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
  bool LoadAsNewTree(const std::string& fileName, const TEvaluationMoment* evalMoment) override;

  virtual void SaveObject(VynObject* object, H5::Group& parent);
  /// Loads the values of the group's datasets into the existing tree.
  bool LoadGroupInto(const H5::Group& group, VynFolder* folder) { return LoadGroupInto(group, folder, 1); }
  /// Builds the group's content below folder, creating what is missing.
  bool LoadGroupAsNew(const H5::Group& group, VynFolder* folder, const TEvaluationMoment* evalMoment) {
    return LoadGroupAsNew(group, folder, evalMoment, 1);
  }

 protected:
  /// The element kinds a loader reads; every other dataset is passed over.
  enum class NumberKind { kFloat, kInt, kOther };

  VynFolder* PendingLookupRoot() const override;

  /// The two group walkers; depth counts the groups below the data group,
  /// for the nesting guard.
  virtual bool LoadGroupInto(const H5::Group& group, VynFolder* folder, int32_t depth);
  virtual bool LoadGroupAsNew(const H5::Group& group, VynFolder* folder, const TEvaluationMoment* evalMoment,
                              int32_t depth);

  AMath::DataIO::CHDF5GroupObject& Groups() { return *groups_; }
  /// False, with a line, for a group too deep or reached before.
  bool Enter(const H5::Group& group, const std::string& name, int32_t depth);
  std::string ReadGroupAttribute(const H5::Group& group, const char* wanted);
  /// The stored complete name carried over to the tree being loaded.
  std::string Rerooted(const std::string& stored) const;
  static NumberKind KindOf(const H5::DataSet& dataset);
  /// The dataset's values into the existing value of that complete name; a
  /// no-match line and false when there is none of the dataset's kind.
  bool LoadValueInto(const H5::DataSet& dataset, NumberKind kind, const std::string& completeName);
  /// The dataset's values into the value of that complete name, which is
  /// created in folder under name when missing; a differing size is a line.
  void LoadValueAsNew(const H5::DataSet& dataset, NumberKind kind, const std::string& name,
                      const std::string& completeName, VynFolder* folder, const TEvaluationMoment* evalMoment);
  /// A reference group met by a load into the existing tree.
  bool LoadReferenceInto(const std::string& storedName, const std::string& target);
  /// A new folder member for a saved "VynOutputFolder" or "VynFolder"; null
  /// for other classes and for names that cannot be members.
  VynFolder* CreateFolder(VynFolder* folder, const std::string& name, const std::string& className,
                          const TEvaluationMoment* evalMoment);
  /// The object of that complete name, through a hash of the tree's names.
  VynObject* FindByCompleteName(const std::string& name);

 private:
  void CountObjects(const VynObject* object);
  void WriteObjectAttributes(H5::H5Object& location, const VynObject* object);
  void WriteText(AMath::DataIO::CHDF5GroupObject& wrapper, H5::H5Object& location, const char* name,
                 const std::string& text);
  void SaveValue(H5::Group& parent, VynValue* value);

  /// The data group: member 0 of the root; an empty handle, with a line,
  /// when it cannot be opened.
  H5::Group OpenDataGroup(const std::string& fileName);
  std::string ReadAttribute(AMath::DataIO::CHDF5GroupObject& wrapper, const H5::H5Object& location, const char* wanted);
  /// The value of the dataset: its shape and elements.
  bool ReadData(const H5::DataSet& dataset, VynValue* value, bool isFloat);
  void ResolveReference(const std::string& target, VynObject* reference);
  void IndexTree(VynObject* object, const std::string& name);
  bool LoadDataSetAsNew(const H5::Group& group, const std::string& name, VynFolder* folder,
                        const TEvaluationMoment* evalMoment);

  VynFolder* folder_;
  VynOutputFolder* newRoot_ = nullptr;
  std::string newRootName_;
  std::string storedRootName_;
  std::unique_ptr<AMath::DataIO::CHDF5GroupObject> groups_;
  std::unordered_map<std::string, VynObject*> byName_;
  bool indexed_ = false;
  std::unordered_set<uint64_t> visited_;
};
