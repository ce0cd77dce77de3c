// Reading a Tree file: groups are walked by index, datasets matched to
// objects by their stored complete names (carried over to the tree being
// filled), and values read in this program's own element types.
#include <H5Cpp.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValueBasic.h"
#include "VynStd/FnArrBase.h"
#include "VynStd/ObjectTreeTree.h"
#include "VynStd/OutputFolder.h"
#include "math/HDF5DataSetObject.h"
#include "math/HDF5GroupObject.h"

using AMath::DataIO::CHDF5DataSetObject;
using AMath::DataIO::CHDF5GroupObject;

namespace {

/// Groups deeper than this below the data group are refused.
constexpr int32_t kMaxDepth = 1000;

/// The dataset's extents as a list ended by -2; empty when an extent or the
/// element count passes 2147483647.
std::vector<int32_t> ExtentListOf(const H5::DataSet& dataset) {
  const H5::DataSpace space = dataset.getSpace();
  const int rank = space.getSimpleExtentNdims();
  std::vector<hsize_t> extents(static_cast<size_t>(std::max(rank, 0)));
  if (rank > 0) space.getSimpleExtentDims(extents.data());
  std::vector<int32_t> list;
  for (hsize_t extent : extents) {
    if (extent > static_cast<hsize_t>(std::numeric_limits<int32_t>::max())) return {};
    list.push_back(static_cast<int32_t>(extent));
  }
  list.push_back(-2);
  return list;
}

}  // namespace

CHDF_VynObject_VynDataTree::NumberKind CHDF_VynObject_VynDataTree::KindOf(const H5::DataSet& dataset) {
  try {
    const H5::DataType type = dataset.getDataType();
    if (type == H5::PredType::NATIVE_DOUBLE) return NumberKind::kFloat;
    if (type == H5::PredType::NATIVE_INT) return NumberKind::kInt;
  } catch (const H5::Exception&) {
  }
  return NumberKind::kOther;
}

std::string CHDF_VynObject_VynDataTree::Rerooted(const std::string& stored) const {
  return Reroot(stored, storedRootName_, newRootName_);
}

H5::Group CHDF_VynObject_VynDataTree::OpenDataGroup(const std::string& fileName) {
  groups_ = std::make_unique<CHDF5GroupObject>();
  const std::string name = groups_->GetObjectNameInFile(fileName, 0);
  H5::Group dataGroup = name.empty() ? H5::Group() : groups_->OpenGroupInFile(fileName, "/" + name);
  if (dataGroup.getId() <= 0) errorText_ += "The data group of " + fileName + " cannot be opened.\n";
  return dataGroup;
}

bool CHDF_VynObject_VynDataTree::Enter(const H5::Group& group, const std::string& name, int32_t depth) {
  if (depth > kMaxDepth) {
    errorText_ += "Group " + name + " is nested deeper than 1000 levels.\n";
    return false;
  }
  H5O_info_t info;
  if (H5Oget_info2(group.getId(), &info, H5O_INFO_BASIC) < 0) {
    errorText_ += "Group " + name + " can not be opened.\n";
    return false;
  }
  if (visited_.insert(static_cast<uint64_t>(info.addr)).second) return true;
  errorText_ += "Group " + name + " is reached twice.\n";
  return false;
}

std::string CHDF_VynObject_VynDataTree::ReadAttribute(CHDF5GroupObject& wrapper, const H5::H5Object& location,
                                                      const char* wanted) {
  std::string text;
  const int count = wrapper.GetNumAttributes(location);
  for (int i = 0; i < count; ++i) {
    H5::Attribute attribute = wrapper.OpenAttribute(location, static_cast<unsigned>(i));
    if (attribute.getId() <= 0 || wrapper.GetAttributeName(attribute) != wanted) continue;
    wrapper.ReadStringAttribute(attribute, text);
    break;
  }
  if (!wrapper.GetErrorText().empty()) errorText_ += "Fail to retrieve groups' attribute values.\n";
  return text;
}

std::string CHDF_VynObject_VynDataTree::ReadGroupAttribute(const H5::Group& group, const char* wanted) {
  return groups_ ? ReadAttribute(*groups_, group, wanted) : std::string();
}

void CHDF_VynObject_VynDataTree::IndexTree(VynObject* object, const std::string& name) {
  byName_.emplace(name, object);
  if (!object->IsFolder()) return;
  if (const auto* folder = dynamic_cast<const VynFolder*>(object))
    for (VynObject* member : folder->GetMembers()) IndexTree(member, name + "." + member->GetName().CStr());
}

VynObject* CHDF_VynObject_VynDataTree::FindByCompleteName(const std::string& name) {
  if (!indexed_) {
    VynFolder* root = newRoot_ ? static_cast<VynFolder*>(newRoot_) : folder_;
    IndexTree(root, GetCompleteName(root));
    indexed_ = true;
  }
  const auto found = byName_.find(name);
  if (found != byName_.end()) return found->second;
  // Names outside the indexed tree are few: the folder resolves them.
  return FindObjectByName(folder_, name);
}

bool CHDF_VynObject_VynDataTree::ReadData(const H5::DataSet& dataset, VynValue* value, bool isFloat) {
  const H5::DataType& type = isFloat ? H5::PredType::NATIVE_DOUBLE : H5::PredType::NATIVE_INT32;
  CHDF5DataSetObject reader(0, nullptr, &type);
  const int64_t count = reader.GetElementCount(dataset);
  std::vector<int32_t> list;
  std::vector<double> floats;
  std::vector<int32_t> ints;
  bool ok = count >= 0;
  try {
    if (ok) list = ExtentListOf(dataset);
    ok = ok && !list.empty();
    if (ok) isFloat ? floats.assign(count, 0.0) : ints.assign(count, 0);
    if (ok) ok = reader.ReadAs(dataset, isFloat ? static_cast<void*>(floats.data()) : ints.data(), type, count);
  } catch (const std::exception&) {
    ok = false;
  }
  AData* data = value->GetData();
  if (ok && data) {
    try {
      data->SetDimensions(list.data());
    } catch (const std::exception&) {
      ok = false;
    }
  }
  if (!ok || !data) {
    errorText_ += GetCompleteName(value) + " can not be read from its dataset. " + reader.GetErrorText() + "\n";
    return false;
  }
  const int64_t n = std::min<int64_t>(count, std::max(data->GetDimensions()->GetElementCount(), 0));
  void* elements = data->GetElements();
  if (n > 0 && elements)
    std::memcpy(elements, isFloat ? static_cast<const void*>(floats.data()) : ints.data(),
                static_cast<size_t>(n) * (isFloat ? sizeof(double) : sizeof(int32_t)));
  return true;
}

void CHDF_VynObject_VynDataTree::ResolveReference(const std::string& target, VynObject* reference) {
  const std::string current = GetCompleteName(folder_);
  std::string name = target;
  if (storedRootName_ != current) {
    name = Reroot(target, storedRootName_, current);
    if (name == target) return;
  }
  static_cast<VynRefObject*>(reference)->SetTarget(FindObjectByName(folder_, name));
}

bool CHDF_VynObject_VynDataTree::Load(const std::string& fileName) {
  const H5::Group dataGroup = OpenDataGroup(fileName);
  if (dataGroup.getId() <= 0) return false;
  storedRootName_ = ReadGroupAttribute(dataGroup, "CompleteName");
  newRootName_ = GetCompleteName(folder_);
  CountObjects(folder_);
  BeginProgress("Loading");
  if (Enter(dataGroup, "/", 0)) LoadGroupInto(dataGroup, folder_, 1);
  ShowProgressDone();
  return errorText_.empty();
}

bool CHDF_VynObject_VynDataTree::LoadReferenceInto(const std::string& storedName, const std::string& target) {
  // The reference is looked up below the loading tree like the values: by
  // its stored name, a load would set a reference of the tree that was saved
  // instead.
  const std::string completeName = Rerooted(storedName);
  VynObject* reference = FindByCompleteName(completeName);
  if (reference && VynRefObject::IsRef(reference)) {
    ResolveReference(target, reference);
    return true;
  }
  errorText_ += completeName + " has no match object in the VYNDATA file.\n";
  return false;
}

bool CHDF_VynObject_VynDataTree::LoadValueInto(const H5::DataSet& dataset, NumberKind kind,
                                               const std::string& completeName) {
  if (kind == NumberKind::kOther) return true;
  VynObject* value = FindByCompleteName(completeName);
  const bool fits = kind == NumberKind::kFloat ? VynFloat::IsFloat(value) : VynInt::IsInt(value);
  if (!fits) {
    errorText_ += completeName + " has no match object in the VYNDATA file.\n";
    return false;
  }
  ReadData(dataset, static_cast<VynValue*>(value), kind == NumberKind::kFloat);
  return true;
}

bool CHDF_VynObject_VynDataTree::LoadGroupInto(const H5::Group& group, VynFolder* folder, int32_t depth) {
  bool result = true;
  for (const std::string& name : groups_->GetObjectNames(group)) {
    StepProgress();
    const std::string kind = groups_->GetObjectKindByName(group, name);
    if (kind == "Group") {
      H5::Group child = groups_->OpenGroup(group, name);
      if (child.getId() <= 0 || !Enter(child, name, depth)) {
        result = false;
        continue;
      }
      const std::string stored = ReadGroupAttribute(child, "CompleteName");
      const std::string target = ReadGroupAttribute(child, "RefTarget");
      const std::string link = ReadGroupAttribute(child, "FloatLink");
      if (!target.empty())
        result = LoadReferenceInto(stored, target) && result;
      else if (link.empty())
        result = LoadGroupInto(child, folder, depth + 1) && result;
    } else if (kind == "DataSet") {
      H5::DataSet dataset = groups_->OpenDataSet(group, name);
      if (!groups_->GetErrorText().empty() || dataset.getId() <= 0) {
        errorText_ += "DataSet " + name + " can not be opened.\n";
        result = false;
        continue;
      }
      const NumberKind number = KindOf(dataset);
      if (number == NumberKind::kOther) continue;
      CHDF5GroupObject attributes;
      const std::string completeName = Rerooted(ReadAttribute(attributes, dataset, "CompleteName"));
      result = LoadValueInto(dataset, number, completeName) && result;
    }
  }
  return result;
}
