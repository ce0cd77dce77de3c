#include "VynStd/ObjectTreeFlat.h"

#include <H5Cpp.h>

#include <algorithm>
#include <cstddef>
#include <limits>

#include "VynScript/ObjectNames.h"
#include "VynScript/RuntimeClass.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValueBasic.h"
#include "VynStd/ObjectTreeFlatType.h"
#include "math/HDF5DataSetObject.h"
#include "math/HDF5GroupObject.h"

using AMath::DataIO::CHDF5DataSetObject;
using AMath::DataIO::CHDF5GroupObject;
using AMath::DataIO::HDF5Size;

namespace {

constexpr int64_t kMaxIndex = std::numeric_limits<int32_t>::max();
/// Chunks of the value arrays hold 1 MiB, or the whole array when smaller.
constexpr size_t kChunkBytes = size_t{1} << 20;

const char* ClassNameOf(const VynObject* object) {
  const VynRuntimeClass* record = object->GetRuntimeClass();
  return record ? record->ClassName.c_str() : "";
}

}  // namespace

CHDF_VynObject_VynDataFlat::CHDF_VynObject_VynDataFlat(VynFolder* folder) : folder_(folder) {}

CHDF_VynObject_VynDataFlat::~CHDF_VynObject_VynDataFlat() = default;

void CHDF_VynObject_VynDataFlat::CountObjects(const VynObject* object) {
  total_ += 1;
  if (!object->IsFolder()) return;
  if (const auto* folder = dynamic_cast<const VynFolder*>(object))
    for (const VynObject* member : folder->GetMembers()) CountObjects(member);
}

bool CHDF_VynObject_VynDataFlat::Save(const std::string& fileName) {
  CHDF5GroupObject wrapper;
  CountObjects(folder_);
  BeginProgress("Saving");
  H5::Group dataGroup = wrapper.CreateFile(fileName, "/", folder_->GetName().CStr());
  if (dataGroup.getId() <= 0) {
    errorText_ += "Unable to open output file " + fileName + ". Operation skipped\n";
    ShowProgressDone();
    return false;
  }
  const std::string flat = "Flat";
  wrapper.WriteAttribute(dataGroup, "FileType", H5::StrType(H5::PredType::C_S1, flat.size()), flat.data());
  if (!wrapper.GetErrorText().empty()) errorText_ += "Saving attribute of " + flat + " is failed.\n";
  const std::string rootName = GetCompleteName(folder_);
  wrapper.WriteAttribute(dataGroup, "RootName", H5::StrType(H5::PredType::C_S1, std::max<size_t>(rootName.size(), 1)),
                         rootName.empty() ? "" : rootName.data());
  if (!wrapper.GetErrorText().empty()) errorText_ += "Saving attribute of " + rootName + " is failed.\n";
  WriteTreeStructure(dataGroup);
  dataGroup.close();
  ShowProgressDone();
  return errorText_.empty();
}

void CHDF_VynObject_VynDataFlat::WriteTreeStructure(H5::Group& dataGroup) {
  written_.clear();
  written_.reserve(total_);
  if (!WriteObject(folder_, -1)) return;
  WriteArray(dataGroup, "VynFloats", floatsOut_, H5::PredType::NATIVE_DOUBLE);
  WriteArray(dataGroup, "VynInts", intsOut_, H5::PredType::NATIVE_INT32);
  const HDF5Size count[1] = {written_.size()};
  const H5::CompType type = objecttree::TreeStructureType();
  CHDF5DataSetObject records(1, count, &type);
  if (!records.CreateAndWrite(dataGroup, "TreeStructure", written_.data()))
    errorText_ += "Saving dataset TreeStructure is failed.\n";
  written_.clear();
  texts_.clear();
}

template <class T>
void CHDF_VynObject_VynDataFlat::WriteArray(H5::Group& dataGroup, const char* name, const std::vector<T>& values,
                                            const H5::DataType& type) {
  if (values.empty()) return;
  CHDF5DataSetObject array(0, nullptr, &type);
  const HDF5Size chunk[1] = {std::min<HDF5Size>(values.size(), kChunkBytes / sizeof(T))};
  const HDF5Size whole[1] = {values.size()};
  H5::DataSet dataset = array.CreateExtendibleDataSet(dataGroup, name, 1, chunk);
  if (dataset.getId() > 0) array.WriteBlock(dataset, 1, whole, values.data(), 1);
  if (!array.GetErrorText().empty()) errorText_ += std::string("Saving dataset ") + name + " is failed.\n";
}

bool CHDF_VynObject_VynDataFlat::WriteObject(VynObject* object, int32_t parentIndex) {
  StepProgress();
  if (static_cast<int64_t>(written_.size()) >= kMaxIndex) {
    errorText_ += "Saving " + GetCompleteName(object) + " is failed: the tree has more than 2147483647 objects.\n";
    return false;
  }
  const auto index = static_cast<int32_t>(written_.size());
  written_.emplace_back();
  TreeStructureRecord& record = written_.back();
  record.name = object->GetName().CStr();
  record.className = ClassNameOf(object);
  record.puid = parentIndex;
  if (object->IsFolder()) {
    record.dataType = objecttree::kFolder;
    if (const auto* folder = dynamic_cast<const VynFolder*>(object))
      for (VynObject* member : folder->GetMembers())
        if (!WriteObject(member, index)) return false;
    return true;
  }
  if (VynFloat::IsFloat(object)) return AppendBlock(object, true, record);
  if (VynInt::IsInt(object)) return AppendBlock(object, false, record);
  if (VynRefObject::IsRef(object)) {
    record.dataType = objecttree::kRefTarget;
    const auto* reference = static_cast<const VynRefObject*>(object);
    texts_.push_back(reference->GetRedirection() ? GetCompleteName(reference->GetTarget()) : GetCompleteName(object));
    record.refTarget = texts_.back().c_str();
  }
  return true;
}

bool CHDF_VynObject_VynDataFlat::AppendBlock(VynObject* object, bool isFloat, TreeStructureRecord& record) {
  const AData* data = static_cast<const VynValue*>(object)->GetData();
  const ADimensions* shape = data ? data->GetDimensions() : nullptr;
  const int32_t dims = shape ? shape->GetDimensionCount() : 0;
  const int32_t count = shape ? std::max(shape->GetElementCount(), 0) : 0;
  const void* elements = data && count > 0 ? data->GetElements() : nullptr;
  const size_t start = isFloat ? floatsOut_.size() : intsOut_.size();
  // A scalar is stored as the single extent 1; a value of no element as the
  // single extent 0.
  std::vector<int32_t> extents;
  if (dims > 0)
    extents.assign(shape->GetExtents().begin(), shape->GetExtents().begin() + dims);
  else
    extents.push_back(elements ? 1 : 0);
  const int32_t stored = elements ? count : 0;
  const int64_t length = static_cast<int64_t>(extents.size()) + stored;
  if (static_cast<int64_t>(start) + length > kMaxIndex) {
    errorText_ += "Saving " + GetCompleteName(object) + " is failed: the value arrays pass 2147483647 entries.\n";
    return false;
  }
  if (isFloat) {
    floatsOut_.insert(floatsOut_.end(), extents.begin(), extents.end());
    const auto* values = static_cast<const double*>(elements);
    if (values) floatsOut_.insert(floatsOut_.end(), values, values + stored);
  } else {
    intsOut_.insert(intsOut_.end(), extents.begin(), extents.end());
    const auto* values = static_cast<const int32_t*>(elements);
    if (values) intsOut_.insert(intsOut_.end(), values, values + stored);
  }
  record.dataType = isFloat ? objecttree::kFloatValue : objecttree::kIntValue;
  record.dims = static_cast<int32_t>(extents.size());
  record.startIndex = static_cast<int32_t>(start);
  record.length = static_cast<int32_t>(length);
  return true;
}

template void CHDF_VynObject_VynDataFlat::WriteArray<double>(H5::Group&, const char*, const std::vector<double>&,
                                                             const H5::DataType&);
template void CHDF_VynObject_VynDataFlat::WriteArray<int32_t>(H5::Group&, const char*, const std::vector<int32_t>&,
                                                              const H5::DataType&);
