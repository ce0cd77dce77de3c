/*
 * Creates, writes, reads and grows HDF5 data sets, turning each library exception into errorText_
 * and a neutral result through GuardedHDF5, or into a plain "no" through ProbeHDF5. CreateAndWrite
 * runs Create, which uses CreateDataSet with the stored rank, extents and type, then reopens the
 * data set by name for Write. CreateExtendibleDataSet and WriteBlock replace the stored rank,
 * extents and count with their own arguments. Since extents and type are borrowed pointers, they
 * must stay valid until the last creation that uses them. Reads take their shape from the data set
 * and not from the stored members.
 */
#include "math/HDF5DataSetObject.h"

#include <type_traits>
#include <vector>

#include "math/HDF5GroupObject.h"
#include "math/HDF5Guarded.h"

namespace AMath::DataIO {

// The header declares its own alias to stay free of HDF5, while ProductOf is also handed hsize_t
// arrays. The pointers only match if both are the same type, not merely the same size.
static_assert(std::is_same_v<HDF5Size, hsize_t>, "HDF5Size must be hsize_t");

namespace {

constexpr int64_t kMaxElementCount = 2147483647;
constexpr const char* kCountTooLarge = "Element count out of range: the extents multiply to more than 2147483647";

/// The product of the extents in 64 bits, or -1 when it overflows or exceeds
/// what a 32-bit element index can reach.
int64_t ProductOf(int rank, const HDF5Size* extents) {
  // Starting at 1 gives rank 0, a scalar, its single element.
  uint64_t product = 1;
  for (int i = 0; i < rank; ++i) {
    // The limit is tested after each factor, so the running product entering a multiplication is
    // at most 2147483647 and only a huge extent can overflow 64 bits. Extents 46340 x 46340 give
    // 2147395600 and pass; 65536 x 65536 give 4294967296, which fits 64 bits but returns -1.
    if (__builtin_mul_overflow(product, static_cast<uint64_t>(extents[i]), &product)) return -1;
    if (product > static_cast<uint64_t>(kMaxElementCount)) return -1;
  }
  return static_cast<int64_t>(product);
}

int64_t ProductOf(const H5::DataSpace& space) {
  const int rank = space.getSimpleExtentNdims();
  std::vector<hsize_t> extents(rank > 0 ? rank : 0);
  if (rank > 0) space.getSimpleExtentDims(extents.data());
  return ProductOf(static_cast<int>(extents.size()), extents.data());
}

}  // namespace

CHDF5DataSetObject::CHDF5DataSetObject(int rank, const HDF5Size* extents, const H5::DataType* type)
    : rank_(rank), extents_(extents), type_(type), count_(ProductOf(rank, extents)) {}

// The data set's stored type also describes the memory, so the buffer must already have that
// layout and cover all its elements. After success the caller's handle is closed and must be
// reopened for further use.
bool CHDF5DataSetObject::Write(H5::DataSet& dataset, const void* data) {
  data_ = data;
  return GuardedHDF5(errorText_, false, [&] {
    dataset.write(data, dataset.getDataType());
    dataset.close();
    return true;
  });
}

bool CHDF5DataSetObject::CreateAndWrite(const H5::Group& location, const std::string& name, const void* data) {
  // Create closes its handle, hence the reopening by name below. If the write then fails, the new
  // data set stays in the file with its fill value or partial content.
  if (!Create(location, name, data)) return false;
  return GuardedHDF5(errorText_, false, [&] {
    H5::DataSet dataset = location.openDataSet(name);
    return Write(dataset, data);
  });
}

bool CHDF5DataSetObject::Create(const H5::Group& location, const std::string& name, const void* data) {
  data_ = data;
  return GuardedHDF5(errorText_, false, [&] {
    H5::DataSet created = CreateDataSet(location, name);
    // CreateDataSet signals failure with an empty handle, after having set the error text itself.
    if (created.getId() <= 0) return false;
    created.close();
    return true;
  });
}

// The buffer must have room for every element in the stored type, because no capacity is passed
// here; ReadAs is the variant that compares one first.
bool CHDF5DataSetObject::Read(const H5::DataSet& dataset, void* buffer) {
  return GuardedHDF5(errorText_, false, [&] {
    const H5::DataSpace space = dataset.getSpace();
    dataset.read(buffer, dataset.getDataType(), space, space);
    return true;
  });
}

bool CHDF5DataSetObject::ReadAs(const H5::DataSet& dataset, void* buffer, const H5::DataType& memoryType,
                                int64_t capacity) {
  return GuardedHDF5(errorText_, false, [&] {
    const H5::DataSpace space = dataset.getSpace();
    const int64_t count = ProductOf(space);
    // Tested before the capacity so that the text names the range and not a size of -1.
    if (count < 0) {
      errorText_ = kCountTooLarge;
      return false;
    }
    if (count != capacity) {
      errorText_ = "Buffer of " + std::to_string(capacity) + " elements for a data set of " + std::to_string(count);
      return false;
    }
    // Here capacity is 0 as well, so the buffer may be a null pointer and is not handed to the
    // library.
    if (count == 0) return true;
    // The library converts from the file's type to the buffer's; a type it
    // cannot convert throws, so nothing of an unexpected size reaches memory.
    dataset.read(buffer, memoryType, space, space);
    return true;
  });
}

bool CHDF5DataSetObject::ReadByName(const H5::Group& location, const std::string& path, void* buffer) {
  // An absent data set leaves the buffer as it was, so values the caller put there beforehand act
  // as defaults. The result true does not tell whether anything was read.
  if (!DataSetExistsInGroup(location, path)) return true;
  return GuardedHDF5(errorText_, false, [&] { return Read(location.openDataSet(path), buffer); });
}

bool CHDF5DataSetObject::ReadByNameInFile(const H5::Group& location, const std::string& path, void* buffer) {
  // Three outcomes: 1 goes on to read, 0 (file or data set missing) returns true, and -1 (the file
  // name could not be obtained) returns false with the error text.
  const int found = GuardedHDF5(errorText_, -1, [&] {
    return CHDF5GroupObject::FileExists(location.getFileName()) && DataSetExistsInFile(location, path) ? 1 : 0;
  });
  if (found <= 0) return found == 0;
  return ReadByName(location, path, buffer);
}

H5::DataSet CHDF5DataSetObject::CreateDataSet(const H5::Group& location, const std::string& name) {
  if (count_ < 0) {
    errorText_ = kCountTooLarge;
    return H5::DataSet();
  }
  return GuardedHDF5(errorText_, H5::DataSet(), [&] {
    std::vector<hsize_t> dims(extents_, extents_ + rank_);
    // A scalar space holds one element, which agrees with count_ being 1 for rank 0.
    H5::DataSpace space = rank_ == 0 ? H5::DataSpace(H5S_SCALAR) : H5::DataSpace(rank_, dims.data());
    return location.createDataSet(name, *type_, space);
  });
}

H5::DataSet CHDF5DataSetObject::CreateExtendibleDataSet(const H5::Group& location, const std::string& name, int rank,
                                                        const HDF5Size* extents) {
  rank_ = rank;
  extents_ = extents;
  count_ = ProductOf(rank, extents);
  if (count_ < 0) {
    errorText_ = kCountTooLarge;
    return H5::DataSet();
  }
  return GuardedHDF5(errorText_, H5::DataSet(), [&] {
    std::vector<hsize_t> dims(extents, extents + rank);
    // HDF5 allows unlimited extents only with a chunked layout. The initial extents become the
    // chunk size, so the rank and each extent must be at least 1 or the library refuses the
    // creation.
    std::vector<hsize_t> maxDims(rank, H5S_UNLIMITED);
    H5::DataSpace space(rank, dims.data(), maxDims.data());
    H5::DSetCreatPropList properties;
    properties.setChunk(rank, dims.data());
    return location.createDataSet(name, *type_, space, properties);
  });
}

void CHDF5DataSetObject::WriteBlock(H5::DataSet& dataset, int rank, const HDF5Size* extents, const void* data,
                                    int first) {
  rank_ = rank;
  extents_ = extents;
  data_ = data;
  count_ = ProductOf(rank, extents);
  if (count_ < 0) {
    errorText_ = kCountTooLarge;
    return;
  }
  GuardedHDF5(errorText_, [&] {
    std::vector<hsize_t> block(extents, extents + rank);
    const H5::DataType type = dataset.getDataType();
    // The data set takes exactly the block's extents, so no selection is needed. Any value other
    // than 1 appends.
    if (first == 1) {
      dataset.extend(block.data());
      dataset.write(data, type);
      return;
    }
    std::vector<hsize_t> old(rank);
    // Read before extending, because the old extents are both the base of the new size and the
    // start of the block. With rank 1, 10 old elements and a block of 4, the data set grows to 14
    // and the selection starts at 10 with length 4.
    dataset.getSpace().getSimpleExtentDims(old.data());
    std::vector<hsize_t> grown(rank);
    for (int i = 0; i < rank; ++i) grown[i] = old[i] + block[i];
    dataset.extend(grown.data());
    // A data space is a snapshot, so it has to be fetched after extend; one taken earlier would
    // still end at the old extents and the selection would lie outside it.
    H5::DataSpace fileSpace = dataset.getSpace();
    fileSpace.selectHyperslab(H5S_SELECT_SET, block.data(), old.data());
    H5::DataSpace memorySpace(rank, block.data());
    dataset.write(data, type, memorySpace, fileSpace);
  });
}

int CHDF5DataSetObject::GetRank(const H5::DataSet& dataset) {
  return GuardedHDF5(errorText_, -1, [&] { return dataset.getSpace().getSimpleExtentNdims(); });
}

// The array needs room for as many entries as GetRank reports.
void CHDF5DataSetObject::GetDimensions(const H5::DataSet& dataset, int* dims) {
  GuardedHDF5(errorText_, [&] {
    const H5::DataSpace space = dataset.getSpace();
    std::vector<hsize_t> extents(space.getSimpleExtentNdims());
    space.getSimpleExtentDims(extents.data());
    for (size_t i = 0; i < extents.size(); ++i) dims[i] = static_cast<int>(extents[i]);
  });
}

int64_t CHDF5DataSetObject::GetElementCount(const H5::DataSet& dataset) {
  // A library exception gives 1 and an out-of-range product gives -1, so a caller telling a
  // failure from a real single element needs the error text too.
  return GuardedHDF5(errorText_, 1, [&] {
    const int64_t product = ProductOf(dataset.getSpace());
    if (product < 0) errorText_ = kCountTooLarge;
    return product;
  });
}

int64_t CHDF5DataSetObject::GetElementCountByName(const H5::Group& location, const std::string& path) {
  // The return type is spelled out because the two returns, an int and an int64_t, would not
  // deduce to one type.
  return GuardedHDF5(errorText_, 1, [&]() -> int64_t {
    if (!CHDF5GroupObject::FileExists(location.getFileName()) || !DataSetExistsInFile(location, path)) return 1;
    return GetElementCount(location.openDataSet(path));
  });
}

// Tests by opening, so a path that names a group also counts as absent.
bool CHDF5DataSetObject::DataSetExistsInGroup(const H5::Group& location, const std::string& path) {
  return ProbeHDF5([&] {
    location.openDataSet(path).close();
    return true;
  });
}

// Resolves the path exactly as the group test does: relative to the location, or from the file's
// root when it begins with a slash.
bool CHDF5DataSetObject::DataSetExistsInFile(const H5::Group& location, const std::string& path) {
  return DataSetExistsInGroup(location, path);
}

int CHDF5DataSetObject::GetNumAttributes(const H5::DataSet& dataset) {
  return GuardedHDF5(errorText_, 0, [&] { return dataset.getNumAttrs(); });
}

H5::Attribute CHDF5DataSetObject::OpenAttribute(const H5::DataSet& dataset, unsigned index) {
  return GuardedHDF5(errorText_, H5::Attribute(), [&] { return dataset.openAttribute(index); });
}

bool CHDF5DataSetObject::WriteDataSetAttribute(const H5::Group& location, const std::string& dataSetPath,
                                               const std::string& name, const H5::DataType& type, const void* value) {
  return GuardedHDF5(errorText_, false, [&] {
    H5::DataSet dataset = location.openDataSet(dataSetPath);
    // Creation fails when the data set already has an attribute of this name, so this adds
    // attributes and does not overwrite them.
    H5::Attribute attribute = dataset.createAttribute(name, type, H5::DataSpace(H5S_SCALAR));
    attribute.write(type, value);
    return true;
  });
}

// The buffer must hold all elements of the attribute in the given type, which may differ from the
// stored one if HDF5 can convert it.
bool CHDF5DataSetObject::ReadDataSetAttribute(const H5::Group& location, const std::string& dataSetPath,
                                              const std::string& name, const H5::DataType& type, void* buffer) {
  return GuardedHDF5(errorText_, false, [&] {
    H5::DataSet dataset = location.openDataSet(dataSetPath);
    H5::Attribute attribute = dataset.openAttribute(name);
    attribute.read(type, buffer);
    return true;
  });
}

}  // namespace AMath::DataIO
