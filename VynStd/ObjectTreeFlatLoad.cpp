// Reading a Flat file: the records and arrays are read into memory in the
// types of this program, every record is checked against the arrays, and
// only then are records matched to objects or built as new ones.
#include <H5Cpp.h>

#include <new>

#include "VynStd/ObjectTreeFlatType.h"
#include "math/HDF5DataSetObject.h"
#include "math/HDF5GroupObject.h"

using AMath::DataIO::CHDF5DataSetObject;
using AMath::DataIO::CHDF5GroupObject;

namespace {

// A string field read from the table can be null, from which a std::string must not be built.
std::string TextOf(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

// Opens the first object of the file as the data group and reads all of it into memory. The result
// is true only while errorText_ is empty; otherwise the gathered lines get one heading.
bool CHDF_VynObject_VynDataFlat::ReadFile(const std::string& fileName) {
  ShowProgress(lastPercentage_);
  // Moves the mark on without a step: after 0 is shown here it stands at 1, so the next percentage
  // StepProgress shows is 2.
  lastPercentage_ += 1;
  CHDF5GroupObject wrapper;
  const std::string name = wrapper.GetObjectNameInFile(fileName, 0);
  H5::Group dataGroup = wrapper.OpenGroupInFile(fileName, "/" + name);
  if (name.empty() || dataGroup.getId() <= 0) {
    errorText_ += "The data group of " + fileName + " cannot be opened: " + wrapper.GetErrorText() + "\n";
  } else {
    ReadRootName(dataGroup);
    ReadDataSets(dataGroup);
    // Added only when nothing else was reported, as a failed read of the table has its own line. A
    // table with no records counts as readable.
    if (!hasRecords_ && errorText_.empty()) errorText_ += "The file has no readable TreeStructure.\n";
    CheckArraysPresent();
    // The checks wait until all datasets are read, since the file may list the table before the
    // arrays its records point into.
    CheckRecords();
  }
  if (errorText_.empty()) return true;
  errorText_ = "HDF read warnings: \n" + errorText_;
  return false;
}

// A file without the attribute is no error here: savedRootName_ just stays empty.
void CHDF_VynObject_VynDataFlat::ReadRootName(const H5::Group& dataGroup) {
  CHDF5GroupObject wrapper;
  const int count = wrapper.GetNumAttributes(dataGroup);
  for (int i = 0; i < count; ++i) {
    H5::Attribute attribute = wrapper.OpenAttribute(dataGroup, static_cast<unsigned>(i));
    if (attribute.getId() > 0 && wrapper.GetAttributeName(attribute) == "RootName") {
      wrapper.ReadStringAttribute(attribute, savedRootName_);
      return;
    }
  }
}

// Takes the datasets in whatever order the file lists them and skips other names. One that cannot
// be used adds a line, and the rest are still read.
void CHDF_VynObject_VynDataFlat::ReadDataSets(const H5::Group& dataGroup) {
  CHDF5GroupObject wrapper;
  const uint64_t count = wrapper.GetNumObjects(dataGroup);
  for (uint64_t i = 0; i < count; ++i) {
    const std::string name = wrapper.GetObjectName(dataGroup, i);
    if (name != "VynFloats" && name != "VynInts" && name != "TreeStructure") continue;
    if (wrapper.GetObjectKind(dataGroup, i) != "DataSet") {
      errorText_ += name + " is not a dataset.\n";
      continue;
    }
    H5::DataSet dataset = wrapper.OpenDataSet(dataGroup, name);
    if (dataset.getId() <= 0) {
      errorText_ += "DataSet " + name + " can not be opened.\n";
      continue;
    }
    if (name == "VynFloats") {
      ReadArray(dataset, "VynFloats", floats_, H5::PredType::NATIVE_DOUBLE);
      // Set even if ReadArray failed: the flag says that the dataset exists and was opened, not
      // that its values are there. hasRecords_ differs, being set only after a successful read.
      hasFloats_ = true;
    } else if (name == "VynInts") {
      ReadArray(dataset, "VynInts", ints_, H5::PredType::NATIVE_INT32);
      hasInts_ = true;
    } else {
      ReadRecords(dataset);
    }
  }
}

// A negative count means that the size could not be determined. Running out of memory is turned
// into an ordinary failure, recognised below by the reader having no error text of its own.
template <class T>
void CHDF_VynObject_VynDataFlat::ReadArray(const H5::DataSet& dataset, const char* name, std::vector<T>& values,
                                           const H5::DataType& type) {
  CHDF5DataSetObject reader(0, nullptr, &type);
  const int64_t count = reader.GetElementCount(dataset);
  bool ok = count >= 0;
  if (ok) {
    try {
      values.assign(static_cast<size_t>(count), T());
      ok = reader.ReadAs(dataset, values.data(), type, count);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (ok) return;
  // Drops whatever a failed read left, so values is either complete or empty.
  values.clear();
  const std::string detail = reader.GetErrorText().empty() ? "out of memory" : reader.GetErrorText();
  errorText_ += std::string("DataSet ") + name + " can not be read: " + detail + "\n";
}

void CHDF_VynObject_VynDataFlat::ReadRecords(const H5::DataSet& dataset) {
  const H5::CompType type = objecttree::TreeStructureType();
  CHDF5DataSetObject reader(0, nullptr, &type);
  const int64_t count = reader.GetElementCount(dataset);
  std::vector<TreeStructureRecord> raw;
  bool ok = count >= 0;
  if (ok) {
    try {
      raw.assign(static_cast<size_t>(count), TreeStructureRecord());
      ok = reader.ReadAs(dataset, raw.data(), type, count);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (!ok) {
    const std::string detail = reader.GetErrorText().empty() ? "out of memory" : reader.GetErrorText();
    errorText_ += "DataSet TreeStructure can not be read: " + detail + "\n";
    return;
  }
  hasRecords_ = true;
  records_.resize(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    const TreeStructureRecord& in = raw[i];
    Record& out = records_[i];
    // The texts are copied because the raw strings are released after the loop.
    out.name = TextOf(in.name);
    out.refTarget = TextOf(in.refTarget);
    // Hides the compound type of the same name inside the loop only; the release of the strings
    // below uses the outer one again.
    const std::string type = TextOf(in.dataType);
    // A null dataType and an unknown text are kept apart, as kAbsent and kOther.
    out.kind = !in.dataType                      ? Kind::kAbsent
               : type == objecttree::kFolder     ? Kind::kFolder
               : type == objecttree::kFloatValue ? Kind::kFloat
               : type == objecttree::kIntValue   ? Kind::kInt
               : type == objecttree::kRefTarget  ? Kind::kRef
                                                 : Kind::kOther;
    // The numbers are taken over as they stand in the file, so they may not be used as indexes
    // before the records are checked.
    out.puid = in.puid;
    out.dims = in.dims;
    out.startIndex = in.startIndex;
    out.length = in.length;
  }
  // The strings were allocated by the library while reading.
  if (!raw.empty()) H5Dvlen_reclaim(type.getId(), dataset.getSpace().getId(), H5P_DEFAULT, raw.data());
  // Gives StepProgress its divisor for a load, as CountObjects does for a save.
  total_ = records_.size();
}

// The header only declares the template and its body is in this file, so these lines make both
// versions available to other sources. Using another element type elsewhere needs a line here too.
template void CHDF_VynObject_VynDataFlat::ReadArray<double>(const H5::DataSet&, const char*, std::vector<double>&,
                                                            const H5::DataType&);
template void CHDF_VynObject_VynDataFlat::ReadArray<int32_t>(const H5::DataSet&, const char*, std::vector<int32_t>&,
                                                             const H5::DataType&);
