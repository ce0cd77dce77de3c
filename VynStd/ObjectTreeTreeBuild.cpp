// A Tree file built as a new tree of folders and variables: what already
// exists under the new root is filled, what is missing is created, and
// references wait until the whole tree stands.
#include <H5Cpp.h>

#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValueBasic.h"
#include "VynStd/FnArrBase.h"
#include "VynStd/ObjectTreeTree.h"
#include "VynStd/OutputFolder.h"
#include "math/HDF5DataSetObject.h"
#include "math/HDF5GroupObject.h"

using AMath::DataIO::CHDF5DataSetObject;
using AMath::DataIO::CHDF5GroupObject;

namespace {

// Without a given moment the created members are Const.
AMemberAttributes CreatedAttributes(const TEvaluationMoment* evalMoment) {
  return AMemberAttributes(AMemberAttributes::Denied, evalMoment ? *evalMoment : AMemberAttributes::Const,
                           AMemberAttributes::Normal);
}

/// A name that can become a member: not empty, without a dot.
bool IsMemberName(const std::string& name) { return !name.empty() && name.find('.') == std::string::npos; }

}  // namespace

// Both root names must be known before the walk, since saved complete names are carried over from
// one to the other: with stored root Main.Old and new root Main.New, Main.Old.x becomes
// Main.New.x. The new name is read from the created folder, as it depends on where folder_ lies.
// References are resolved only if the whole walk succeeded.
bool CHDF_VynObject_VynDataTree::LoadAsNewTree(const std::string& fileName, const TEvaluationMoment* evalMoment) {
  const H5::Group dataGroup = OpenDataGroup(fileName);
  if (dataGroup.getId() <= 0) return false;
  storedRootName_ = ReadGroupAttribute(dataGroup, "CompleteName");
  const std::string name = ReadGroupAttribute(dataGroup, "Name");
  if (!IsMemberName(name)) {
    errorText_ += "The data group has no usable Name.\n";
    return false;
  }
  newRoot_ = CreateOutputFolder(folder_, ACollectedStr::Get(name), CreatedAttributes(evalMoment));
  newRootName_ = GetCompleteName(newRoot_);
  // Entering the data group at depth 0 marks it as reached, so a link in the file that leads back
  // to it is refused and not walked again.
  bool ok = Enter(dataGroup, "/", 0);
  ok = ok && LoadGroupAsNew(dataGroup, newRoot_, evalMoment, 1);
  return ok && ResolvePendingReferences();
}

// Each loading call stands to the left of && result, so a failure is remembered without keeping
// the following members from being loaded. Entries that are neither datasets nor groups are passed
// over.
bool CHDF_VynObject_VynDataTree::LoadGroupAsNew(const H5::Group& group, VynFolder* folder,
                                                const TEvaluationMoment* evalMoment, int32_t depth) {
  bool result = true;
  for (const std::string& member : groups_->GetObjectNames(group)) {
    const std::string kind = groups_->GetObjectKindByName(group, member);
    if (kind == "DataSet") {
      result = LoadDataSetAsNew(group, member, folder, evalMoment) && result;
      continue;
    }
    if (kind != "Group") continue;
    H5::Group child = groups_->OpenGroup(group, member);
    if (child.getId() <= 0 || !Enter(child, member, depth)) {
      result = false;
      continue;
    }
    const std::string name = ReadGroupAttribute(child, "Name");
    const std::string completeName = Reroot(ReadGroupAttribute(child, "CompleteName"), storedRootName_, newRootName_);
    const std::string className = ReadGroupAttribute(child, "ClassName");
    const std::string target = ReadGroupAttribute(child, "RefTarget");
    const std::string link = ReadGroupAttribute(child, "FloatLink");
    if (!target.empty()) {
      // The owner is named through the saved name of the surrounding group and both names are
      // moved to the new tree, because the target may not have been created yet.
      const std::string owner = Reroot(ReadGroupAttribute(group, "CompleteName"), storedRootName_, newRootName_);
      AddPendingReference(owner, name, Reroot(target, storedRootName_, newRootName_));
      continue;
    }
    if (!link.empty()) continue;
    VynObject* existing = FindByCompleteName(completeName);
    VynFolder* next = existing && existing->IsFolder() ? dynamic_cast<VynFolder*>(existing) : nullptr;
    if (existing && !next) {
      errorText_ += completeName + " has no match object in the VYNDATA file.\n";
      result = false;
      continue;
    }
    // Null from CreateFolder is no failure: a group of another class, or with an unusable name, is
    // passed over with its content and the result stays as it was.
    if (!next) next = CreateFolder(folder, name, className, evalMoment);
    if (next) result = LoadGroupAsNew(child, next, evalMoment, depth + 1) && result;
  }
  return result;
}

VynFolder* CHDF_VynObject_VynDataTree::CreateFolder(VynFolder* folder, const std::string& name,
                                                    const std::string& className, const TEvaluationMoment* evalMoment) {
  if (!IsMemberName(name)) return nullptr;
  const ACollectedStr interned = ACollectedStr::Get(name);
  VynFolder* created = nullptr;
  if (className == "VynOutputFolder")
    created = CreateOutputFolder(folder, interned, CreatedAttributes(evalMoment));
  else if (className == "VynFolder")
    created = NewMember<VynFolder>(folder, interned, CreatedAttributes(evalMoment));
  // The new folder must enter the name index, or a later FindByCompleteName for it would find
  // nothing and a second one would be created.
  if (created) IndexTree(created, GetCompleteName(created));
  return created;
}

// False means only that the dataset could not be opened. Datasets of other kinds count as done,
// and what LoadValueAsNew has to report goes into errorText_ without changing this result.
bool CHDF_VynObject_VynDataTree::LoadDataSetAsNew(const H5::Group& group, const std::string& member, VynFolder* folder,
                                                  const TEvaluationMoment* evalMoment) {
  H5::DataSet dataset = groups_->OpenDataSet(group, member);
  if (!groups_->GetErrorText().empty() || dataset.getId() <= 0) {
    errorText_ += "DataSet " + member + " can not be opened.\n";
    return false;
  }
  const NumberKind kind = KindOf(dataset);
  if (kind == NumberKind::kOther) return true;
  CHDF5GroupObject attributes;
  const std::string name = ReadAttribute(attributes, dataset, "Name");
  const std::string completeName = Rerooted(ReadAttribute(attributes, dataset, "CompleteName"));
  LoadValueAsNew(dataset, kind, name, completeName, folder, evalMoment);
  return true;
}

void CHDF_VynObject_VynDataTree::LoadValueAsNew(const H5::DataSet& dataset, NumberKind kind, const std::string& name,
                                                const std::string& completeName, VynFolder* folder,
                                                const TEvaluationMoment* evalMoment) {
  const bool isFloat = kind == NumberKind::kFloat;
  VynObject* value = FindByCompleteName(completeName);
  if (!value && IsMemberName(name)) {
    const ACollectedStr interned = ACollectedStr::Get(name);
    if (isFloat)
      value = CreateFloatVarMember(folder, interned, CreatedAttributes(evalMoment));
    else
      value = CreateIntVarMember(folder, interned, CreatedAttributes(evalMoment));
    IndexTree(value, GetCompleteName(value));
  }
  // A value found under the name may be of the other kind, such as a VynInt for a float dataset;
  // it is reported and left unchanged.
  if (!(isFloat ? VynFloat::IsFloat(value) : VynInt::IsInt(value))) {
    errorText_ += completeName + " has no match object in the VYNDATA file.\n";
    return;
  }
  const AData* data = static_cast<VynValue*>(value)->GetData();
  const ADimensions* shape = data ? data->GetDimensions() : nullptr;
  // A scalar has element count 1 and no dimensions, and takes a dataset of whatever size. A value
  // with extents must match in element count, though not in shape: a 2 by 3 value accepts a
  // dataset of 6 in one row, while one of 5 is reported and not read.
  const bool emptyScalar = shape && shape->GetElementCount() == 1 && shape->GetDimensionCount() == 0;
  const bool hasExtents = shape && !shape->GetExtents().empty();
  if (!emptyScalar && hasExtents) {
    // Serves only to count the dataset's elements; nothing is read through it, so the double type
    // does no harm for an int dataset.
    CHDF5DataSetObject sizes(0, nullptr, &H5::PredType::NATIVE_DOUBLE);
    if (shape->GetElementCount() != sizes.GetElementCount(dataset)) {
      errorText_ += "\nThe size of " + completeName +
                    " is not identical with the size of the same object in the .vyndata.h5 file.";
      return;
    }
  }
  ReadData(dataset, static_cast<VynValue*>(value), isFloat);
}
