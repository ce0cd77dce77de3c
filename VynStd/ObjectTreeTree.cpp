/*
 * Writes an object tree to an HDF5 file, walking it from folder_ downwards. Save counts the
 * objects for the progress display, creates the file with its data group and hands each member to
 * SaveObject, which descends through folders, stores references as groups and passes values to
 * SaveValue. The writing methods work through groups_, which Save sets up before the walk and
 * drops after it. A failed write adds a line to errorText_ and the walk goes on, so Save returns
 * true only if that text is empty at the end.
 */
#include "VynStd/ObjectTreeTree.h"

#include <H5Cpp.h>

#include <vector>

#include "VynScript/EnumValue.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/RuntimeClass.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValueBasic.h"
#include "VynStd/OutputFolder.h"
#include "math/HDF5DataSetObject.h"
#include "math/HDF5GroupObject.h"

using AMath::DataIO::CHDF5DataSetObject;
using AMath::DataIO::CHDF5GroupObject;
using AMath::DataIO::HDF5Size;

namespace {

const char* ClassNameOf(const VynObject* object) {
  const VynRuntimeClass* record = object->GetRuntimeClass();
  return record ? record->ClassName.c_str() : "";
}

/// One text pointer per element, for a variable-length string dataset.
struct TextElements {
  std::vector<std::string> kept;
  std::vector<const char*> pointers;
};

}  // namespace

CHDF_VynObject_VynDataTree::CHDF_VynObject_VynDataTree(VynFolder* folder) : folder_(folder) {}

// Defined here, where CHDF5GroupObject is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
CHDF_VynObject_VynDataTree::~CHDF_VynObject_VynDataTree() = default;

VynFolder* CHDF_VynObject_VynDataTree::PendingLookupRoot() const {
  return newRoot_ ? static_cast<VynFolder*>(newRoot_) : folder_;
}

void CHDF_VynObject_VynDataTree::CountObjects(const VynObject* object) {
  total_ += 1;
  if (!object->IsFolder()) return;
  if (const auto* folder = dynamic_cast<const VynFolder*>(object))
    for (const VynObject* member : folder->GetMembers()) CountObjects(member);
}

bool CHDF_VynObject_VynDataTree::Save(const std::string& fileName) {
  groups_ = std::make_unique<CHDF5GroupObject>();
  CountObjects(folder_);
  BeginProgress("Saving");
  H5::Group dataGroup = groups_->CreateFile(fileName, "/", folder_->GetName().CStr());
  if (dataGroup.getId() <= 0) {
    groups_.reset();
    ShowProgressDone();
    errorText_ += "Unable to open output file " + fileName + ". Operation skipped";
    return false;
  }
  // The root is part of total_ but does not pass through SaveObject, where the other objects step
  // the progress, so it is counted here.
  done_ += 1;
  WriteText(*groups_, dataGroup, "FileType", "Tree");
  WriteObjectAttributes(dataGroup, folder_);
  for (VynObject* member : folder_->GetMembers()) SaveObject(member, dataGroup);
  // Closed before groups_ goes, because HDF5 by default keeps a file open as long as a handle to
  // an object in it is open.
  dataGroup.close();
  groups_.reset();
  ShowProgressDone();
  return errorText_.empty();
}

void CHDF_VynObject_VynDataTree::WriteText(CHDF5GroupObject& wrapper, H5::H5Object& location, const char* name,
                                           const std::string& text) {
  // A fixed-size string holds no terminator; the empty text is stored as one
  // zero byte, which readers take as empty.
  const H5::StrType type(H5::PredType::C_S1, text.empty() ? 1 : text.size());
  wrapper.WriteAttribute(location, name, type, text.empty() ? "" : text.data());
  if (!wrapper.GetErrorText().empty()) errorText_ += "Saving attribute of " + text + " is failed.\n";
}

void CHDF_VynObject_VynDataTree::WriteObjectAttributes(H5::H5Object& location, const VynObject* object) {
  WriteText(*groups_, location, "Name", object->GetName().CStr());
  WriteText(*groups_, location, "CompleteName", GetCompleteName(object));
  WriteText(*groups_, location, "ClassName", ClassNameOf(object));
}

void CHDF_VynObject_VynDataTree::SaveObject(VynObject* object, H5::Group& parent) {
  StepProgress();
  if (object->IsFolder()) {
    H5::Group group = groups_->CreateGroup(parent, object->GetName().CStr());
    WriteObjectAttributes(group, object);
    if (const auto* folder = dynamic_cast<const VynFolder*>(object))
      for (VynObject* member : folder->GetMembers()) SaveObject(member, group);
    return;
  }
  if (VynRefObject::IsRef(object)) {
    H5::Group group = groups_->CreateGroup(parent, object->GetName().CStr());
    const VynObject* target = static_cast<const VynRefObject*>(object)->GetTarget();
    // A reference that points to nothing stores its own complete name. LoadGroupAsNew knows a
    // reference by a RefTarget that is not empty, so an empty text here would send the group down
    // the folder path.
    const std::string text = GetCompleteName(target ? target : object);
    WriteObjectAttributes(group, object);
    WriteText(*groups_, group, "RefTarget", text);
    return;
  }
  if (object->IsValue()) SaveValue(parent, static_cast<VynValue*>(object));
}

void CHDF_VynObject_VynDataTree::SaveValue(H5::Group& parent, VynValue* value) {
  // Such a link gets no dataset, only a mark on the group that holds it. LoadGroupAsNew passes
  // over a subgroup with this mark, including its content.
  if (VynOutputFloatLink::IsOutputLink(value) && !dynamic_cast<VynOutputFloat*>(value)) {
    WriteText(*groups_, parent, "FloatLink", "VynOutputFloatLink");
    return;
  }
  AData* data = value->GetData();
  if (!data || !data->GetElements()) return;
  const ADimensions* shape = data->GetDimensions();
  const int32_t count = shape->GetElementCount();
  std::vector<HDF5Size> extents;
  for (int32_t k = 0; k < shape->GetDimensionCount(); ++k) extents.push_back(shape->GetExtents()[k]);
  int rank = static_cast<int>(extents.size());
  // A scalar keeps rank 0; the single extent only gives extents.data() something to point to.
  if (rank == 0) extents.push_back(1);

  const H5::StrType text(H5::PredType::C_S1, H5T_VARIABLE);
  const H5::DataType* type = &text;
  const void* buffer = data->GetElements();
  const char* failure = nullptr;
  TextElements texts;
  if (VynFloat::IsFloat(value)) {
    type = &H5::PredType::NATIVE_DOUBLE;
    failure = "Saving VynFloat value of ";
  } else if (VynInt::IsInt(value)) {
    type = &H5::PredType::NATIVE_INT32;
    failure = "Saving VynInt value of ";
  } else if (dynamic_cast<VynEnum*>(value)) {
    failure = "Saving VynEnum value of ";
    VynEnumState** states = data->GetEnumData();
    for (int32_t i = 0; i < count; ++i) texts.kept.push_back(GetCompleteName(states ? states[i] : nullptr));
  } else if (dynamic_cast<VynFile*>(value)) {
    failure = "Saving VynFile value of ";
    const TFileData& file = data->GetFileData()[0];
    // The four texts go out in this fixed order as a list of 4, whatever shape the value has; only
    // the first element's file data is saved.
    for (const ACollectedStr* field :
         {&file.localName, &file.baseFolder, &file.completeLocalPath, &file.relativeLocalPath})
      texts.pointers.push_back(field->CStr());
    rank = 1;
    extents.assign(1, 4);
  } else if (dynamic_cast<VynString*>(value)) {
    failure = "Saving VynString value of ";
    const ACollectedStr* strings = data->GetStringData();
    for (int32_t i = 0; i < count; ++i) texts.pointers.push_back(strings[i].CStr());
  } else if (dynamic_cast<VynObjectPtr*>(value)) {
    // An element that points to nothing is written as the empty text.
    failure = "Saving VynObjPtr value of ";
    const TObjectPtrData* pointers = data->GetObjectPtrData();
    for (int32_t i = 0; i < count; ++i)
      texts.pointers.push_back(pointers[i].object ? pointers[i].object->GetName().CStr() : "");
  } else {
    // A value of another kind is left out without an error line. Past this point failure is set,
    // which the message at the end needs.
    return;
  }
  // Taken only once kept is full: a growing vector moves its strings, and short ones usually hold
  // their characters inside themselves, so earlier pointers would dangle.
  for (const std::string& kept : texts.kept) texts.pointers.push_back(kept.c_str());
  if (type == &text) buffer = texts.pointers.data();

  CHDF5DataSetObject dataset(rank, extents.data(), type);
  CHDF5GroupObject attributes;
  H5::DataSet created = dataset.CreateDataSet(parent, value->GetName().CStr());
  const bool made = created.getId() > 0;
  if (made) {
    WriteText(attributes, created, "Name", value->GetName().CStr());
    WriteText(attributes, created, "CompleteName", GetCompleteName(value));
    WriteText(attributes, created, "ClassName", ClassNameOf(value));
    dataset.Write(created, buffer);
  }
  if (!dataset.GetErrorText().empty() || !made)
    errorText_ += failure + std::string(value->GetName().CStr()) + " is failed.\n";
}
