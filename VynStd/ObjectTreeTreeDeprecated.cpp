// Reading the older tree layout. Only the walk differs from the Tree layout:
// the objects of a folder are found one level down, in container groups
// whatever their names, and a value's numbers are the "Data" dataset of the
// value's own group, named by that group's attributes.
#include "VynStd/ObjectTreeTreeDeprecated.h"

#include <H5Cpp.h>

#include "VynScript/VynFolder.h"
#include "math/HDF5GroupObject.h"

namespace {
constexpr const char* kData = "Data";
}  // namespace

template <class VisitObject, class VisitData>
bool CHDF_VynObject_VynDataTree_Deprecated::WalkObjectGroup(const H5::Group& group, int32_t depth,
                                                            VisitObject visitObject, VisitData visitData) {
  bool result = true;
  for (const std::string& name : Groups().GetObjectNames(group)) {
    const std::string kind = Groups().GetObjectKindByName(group, name);
    if (kind == "DataSet" && name == kData) {
      H5::DataSet dataset = Groups().OpenDataSet(group, kData);
      if (!Groups().GetErrorText().empty() || dataset.getId() <= 0) {
        errorText_ += std::string("DataSet ") + kData + " can not be opened.\n";
        result = false;
        continue;
      }
      const NumberKind number = KindOf(dataset);
      if (number != NumberKind::kOther) result = visitData(dataset, number) && result;
      continue;
    }
    if (kind != "Group") continue;
    // A container group: whatever its name, it holds one object group per
    // member of the folder.
    H5::Group container = Groups().OpenGroup(group, name);
    if (container.getId() <= 0 || !Enter(container, name, depth)) {
      result = false;
      continue;
    }
    for (const std::string& member : Groups().GetObjectNames(container)) {
      H5::Group child = Groups().OpenGroup(container, member);
      if (child.getId() <= 0 || !Enter(child, member, depth + 1)) {
        result = false;
        continue;
      }
      result = visitObject(child) && result;
    }
  }
  return result;
}

bool CHDF_VynObject_VynDataTree_Deprecated::LoadGroupInto(const H5::Group& group, VynFolder* folder, int32_t depth) {
  // No progress step is counted: the total counts the model's objects, which
  // this walk does not meet one by one.
  const auto object = [&](const H5::Group& child) {
    const std::string stored = ReadGroupAttribute(child, "CompleteName");
    const std::string target = ReadGroupAttribute(child, "RefTarget");
    if (!target.empty()) return LoadReferenceInto(stored, target);
    // "FloatLink" is not read here: groups that carry it are loaded too.
    return LoadGroupInto(child, folder, depth + 2);
  };
  const auto data = [&](const H5::DataSet& dataset, NumberKind kind) {
    return LoadValueInto(dataset, kind, Rerooted(ReadGroupAttribute(group, "CompleteName")));
  };
  return WalkObjectGroup(group, depth, object, data);
}

bool CHDF_VynObject_VynDataTree_Deprecated::LoadGroupAsNew(const H5::Group& group, VynFolder* folder,
                                                           const TEvaluationMoment* evalMoment, int32_t depth) {
  const auto object = [&](const H5::Group& child) {
    const std::string name = ReadGroupAttribute(child, "Name");
    const std::string completeName = Rerooted(ReadGroupAttribute(child, "CompleteName"));
    const std::string className = ReadGroupAttribute(child, "ClassName");
    const std::string target = ReadGroupAttribute(child, "RefTarget");
    const std::string link = ReadGroupAttribute(child, "FloatLink");
    if (!target.empty()) {
      AddPendingReference(Rerooted(ReadGroupAttribute(group, "CompleteName")), name, Rerooted(target));
      return true;
    }
    if (!link.empty()) return true;
    VynObject* existing = FindByCompleteName(completeName);
    VynFolder* next = existing && existing->IsFolder() ? dynamic_cast<VynFolder*>(existing) : nullptr;
    const bool folderClass = className == "VynOutputFolder" || className == "VynFolder";
    if (!existing && folderClass) {
      next = CreateFolder(folder, name, className, evalMoment);
      if (!next) return true;  // a name no member can have
    }
    // A value's group, existing or not, is walked with the current folder:
    // its "Data" is matched to the value by the group's complete name.
    return LoadGroupAsNew(child, next ? next : folder, evalMoment, depth + 2);
  };
  const auto data = [&](const H5::DataSet& dataset, NumberKind kind) {
    LoadValueAsNew(dataset, kind, ReadGroupAttribute(group, "Name"),
                   Rerooted(ReadGroupAttribute(group, "CompleteName")), folder, evalMoment);
    return true;
  };
  return WalkObjectGroup(group, depth, object, data);
}
