/*
 * Saves a folder tree as a Flat file. Save counts the objects, creates the file with its
 * attributes and calls WriteTreeStructure, which walks the tree with WriteObject. Each object adds
 * a record to written_, while AppendBlock sends float and integer values to two streams that reach
 * the file chunk by chunk during the walk. The record table is written last, in one piece.
 * Problems gather in errorText_, and Save succeeds only if that stays empty.
 */
#include "VynStd/ObjectTreeFlat.h"

#include <H5Cpp.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>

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

// Parent indexes, start indexes and lengths are 32-bit fields of the record, so both the table and
// the value arrays must stay within this limit.
constexpr int64_t kMaxIndex = std::numeric_limits<int32_t>::max();
/// Chunks of the value arrays hold 1 MiB, or the whole array when smaller.
constexpr size_t kChunkBytes = size_t{1} << 20;

// The pointer leads into the class record's own string and is stored in the table records, so it
// must stay valid until the table is written.
const char* ClassNameOf(const VynObject* object) {
  const VynRuntimeClass* record = object->GetRuntimeClass();
  return record ? record->ClassName.c_str() : "";
}

/// A value array written as it fills: blocks gather in a staging buffer of
/// one chunk, and each full chunk is appended to the extendible dataset, so
/// the whole array never has to be held in memory. The first piece sets the
/// chunk: 1 MiB, or the whole array when it is smaller.
template <class T>
class BlockStream {
 public:
  // The name and the type are kept by pointer and reference, not copied, so both must outlive the
  // stream. type_ is declared before writer_ because the writer's initialiser uses it.
  BlockStream(const char* name, const H5::DataType& type) : name_(name), type_(type), writer_(0, nullptr, &type_) {
    staging_.reserve(kChunk);
  }
  /// The index the next entry gets.
  uint64_t Next() const { return written_ + staging_.size(); }
  // Data may cross chunk borders. For doubles a chunk is 1048576 / 8 = 131072 entries: with 131070
  // staged and 5 to add, 2 fill the chunk, which is flushed, and the other 3 start the next one.
  void Append(H5::Group& group, const T* data, size_t n) {
    while (n > 0) {
      const size_t take = std::min(n, kChunk - staging_.size());
      staging_.insert(staging_.end(), data, data + take);
      data += take;
      n -= take;
      if (staging_.size() == kChunk) Flush(group);
    }
  }
  // Writes what is staged, full chunk or not, so the owner must call it once more after the last
  // Append. If nothing was ever appended, no dataset is created.
  void Flush(H5::Group& group) {
    if (staging_.empty()) return;
    const HDF5Size extents[1] = {staging_.size()};
    if (!dataset_) {
      // A failed creation still fills dataset_, with an invalid id. Later flushes then neither
      // retry nor write, but the count goes on and Failed() reports the error at the end.
      dataset_.emplace(writer_.CreateExtendibleDataSet(group, name_, 1, extents));
      if (dataset_->getId() > 0) writer_.WriteBlock(*dataset_, 1, extents, staging_.data(), 1);
    } else if (dataset_->getId() > 0) {
      writer_.WriteBlock(*dataset_, 1, extents, staging_.data(), 0);
    }
    written_ += staging_.size();
    staging_.clear();
  }
  bool Failed() const { return !writer_.GetErrorText().empty(); }
  const char* Name() const { return name_; }

 private:
  static constexpr size_t kChunk = kChunkBytes / sizeof(T);
  const char* name_;
  const H5::DataType& type_;
  CHDF5DataSetObject writer_;
  std::vector<T> staging_;
  std::optional<H5::DataSet> dataset_;
  uint64_t written_ = 0;
};

}  // namespace

struct CHDF_VynObject_VynDataFlat::Streams {
  explicit Streams(H5::Group& dataGroup) : group(dataGroup) {}
  H5::Group& group;
  BlockStream<double> floats{"VynFloats", H5::PredType::NATIVE_DOUBLE};
  BlockStream<int32_t> ints{"VynInts", H5::PredType::NATIVE_INT32};
};

CHDF_VynObject_VynDataFlat::CHDF_VynObject_VynDataFlat(VynFolder* folder) : folder_(folder) {}

// Defined here because Streams is complete only in this file, and the unique_ptr needs the
// complete type to delete it.
CHDF_VynObject_VynDataFlat::~CHDF_VynObject_VynDataFlat() = default;

// Counts the folder itself and everything below it, by the same walk as WriteObject. The total is
// both the divisor of the progress and the capacity reserved for the records.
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
  // The number of attributes matters as well: ReadFileType takes a group of exactly three for
  // TreeDeprecated before it looks at names, so adding one to these two could change how the file
  // is recognised.
  wrapper.WriteAttribute(dataGroup, "FileType", H5::StrType(H5::PredType::C_S1, flat.size()), flat.data());
  if (!wrapper.GetErrorText().empty()) errorText_ += "Saving attribute of " + flat + " is failed.\n";
  const std::string rootName = GetCompleteName(folder_);
  // HDF5 does not accept a string type of size 0, so an empty root name is stored as a single zero
  // byte.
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
  streams_ = std::make_unique<Streams>(dataGroup);
  // The parent index -1 marks the root of the saved tree. A false result has already left its line
  // in errorText_; the values gathered so far are still flushed, but no table is written.
  const bool complete = WriteObject(folder_, -1);
  streams_->floats.Flush(dataGroup);
  streams_->ints.Flush(dataGroup);
  for (const char* failed :
       {streams_->floats.Failed() ? "VynFloats" : nullptr, streams_->ints.Failed() ? "VynInts" : nullptr})
    if (failed) errorText_ += std::string("Saving dataset ") + failed + " is failed.\n";
  streams_.reset();
  if (!complete) return;
  const HDF5Size count[1] = {written_.size()};
  const H5::CompType type = objecttree::TreeStructureType();
  CHDF5DataSetObject records(1, count, &type);
  // The records hold bare pointers to names and to the strings in texts_, so neither container may
  // be cleared before this write.
  if (!records.CreateAndWrite(dataGroup, "TreeStructure", written_.data()))
    errorText_ += "Saving dataset TreeStructure is failed.\n";
  written_.clear();
  texts_.clear();
}

// An object's index is its place in the depth-first walk, so a parent always comes before its
// members. A root with a folder F holding x, followed by y, gives root 0, F 1, x 2 and y 3, with
// the parents -1, 0, 1 and 0.
bool CHDF_VynObject_VynDataFlat::WriteObject(VynObject* object, int32_t parentIndex) {
  StepProgress();
  if (static_cast<int64_t>(written_.size()) >= kMaxIndex) {
    errorText_ += "Saving " + GetCompleteName(object) + " is failed: the tree has more than 2147483647 objects.\n";
    return false;
  }
  const auto index = static_cast<int32_t>(written_.size());
  written_.emplace_back();
  // This refers into written_, which grows as members are visited; a folder's record is therefore
  // finished before the recursion and not touched after it.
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
    // A reference without a redirection stores its own complete name instead of a target's. texts_
    // is a deque because push_back leaves its existing strings in place, which keeps the earlier
    // c_str() pointers valid.
    texts_.push_back(reference->GetRedirection() ? GetCompleteName(reference->GetTarget()) : GetCompleteName(object));
    record.refTarget = texts_.back().c_str();
  }
  // An object of another kind keeps a null dataType and -1 in its value fields; its name, class
  // and parent are still saved.
  return true;
}

// Stores the extents, then the elements. A 2 by 3 float value starting at entry 10 takes entries
// 10 to 17: extents 2 and 3, then six elements; its record has dims 2, startIndex 10 and length 8.
// The caller must have checked that the object is a float or integer value matching isFloat, since
// the casts here rely on it.
bool CHDF_VynObject_VynDataFlat::AppendBlock(VynObject* object, bool isFloat, TreeStructureRecord& record) {
  const AData* data = static_cast<const VynValue*>(object)->GetData();
  const ADimensions* shape = data ? data->GetDimensions() : nullptr;
  const int32_t dims = shape ? shape->GetDimensionCount() : 0;
  const int32_t count = shape ? std::max(shape->GetElementCount(), 0) : 0;
  const void* elements = data && count > 0 ? data->GetElements() : nullptr;
  const uint64_t start = isFloat ? streams_->floats.Next() : streams_->ints.Next();
  // A scalar is stored as the single extent 1; a value of no element as the
  // single extent 0.
  std::vector<int32_t> extents;
  if (dims > 0)
    extents.assign(shape->GetExtents().begin(), shape->GetExtents().begin() + dims);
  else
    extents.push_back(elements ? 1 : 0);
  const int32_t stored = elements ? count : 0;
  const int64_t length = static_cast<int64_t>(extents.size()) + stored;
  // Added in 64 bits so that the sum cannot wrap, and tested before anything is appended, so a
  // refused value leaves no part of itself in the stream.
  if (static_cast<int64_t>(start) + length > kMaxIndex) {
    errorText_ += "Saving " + GetCompleteName(object) + " is failed: the value arrays pass 2147483647 entries.\n";
    return false;
  }
  H5::Group& group = streams_->group;
  if (isFloat) {
    // The extents share the array with the elements and so become doubles, which hold each 32-bit
    // integer exactly.
    const std::vector<double> head(extents.begin(), extents.end());
    streams_->floats.Append(group, head.data(), head.size());
    if (elements) streams_->floats.Append(group, static_cast<const double*>(elements), stored);
  } else {
    streams_->ints.Append(group, extents.data(), extents.size());
    if (elements) streams_->ints.Append(group, static_cast<const int32_t*>(elements), stored);
  }
  record.dataType = isFloat ? objecttree::kFloatValue : objecttree::kIntValue;
  record.dims = static_cast<int32_t>(extents.size());
  record.startIndex = static_cast<int32_t>(start);
  record.length = static_cast<int32_t>(length);
  return true;
}
