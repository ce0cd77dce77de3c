// Dense matrices as HDF5 groups: one rank-2 data set "data", always
// row-major, with the attributes "RowNum" and "ColNum" on it.
#include <H5Cpp.h>

#include <cstring>
#include <exception>
#include <vector>

#include "math/HDF5DataSetObject.h"
#include "math/MatrixFC.h"

namespace AMath::LinAlg {

namespace {

// Part of the stored format: saving and loading both use this name, so a change makes existing
// groups unreadable.
const char* const kDataSetName = "data";
const char* const kGroupMissing = "Group doesn't exist.";
const char* const kParentMissing = "Parent group doesn't exist.";
const char* const kDataSetMissing = "Data set doesn't exist.";
const char* const kSizeMismatch = "Stored matrix size doesn't match its data set.";

/// Extents {rows, cols} of a rank-2 data set; false for another rank.
bool ReadExtents(const H5::DataSet& dataset, hsize_t extents[2]) {
  // The rank has to be checked first, because getSimpleExtentDims writes one entry per dimension
  // and extents has room for just two.
  const H5::DataSpace space = dataset.getSpace();
  if (space.getSimpleExtentNdims() != 2) return false;
  space.getSimpleExtentDims(extents);
  return true;
}

}  // namespace

// Returns a reference to one of the library's global type objects, so callers may keep its
// address, as SaveToGroup and LoadFromGroup do for their data set object.
template <typename T>
const H5::DataType& MatrixF<T>::StorageType() {
  if constexpr (std::is_same_v<T, int>)
    return H5::PredType::NATIVE_INT32;
  else if constexpr (std::is_same_v<T, float>)
    return H5::PredType::NATIVE_FLOAT;
  else
    return H5::PredType::NATIVE_DOUBLE;
}

// Reads a whole data set into block, which must have room for count_ elements; the matrix must
// therefore have its size before the call. Failures return false with the reason in errorText_.
template <typename T>
bool MatrixF<T>::ReadBlockHDF5(H5::H5File& file, const std::string& dataSetPath, T* block) {
  try {
    H5::DataSet dataset = file.openDataSet(dataSetPath);
    hsize_t extents[2] = {0, 0};
    // Only the product is compared, so a stored 2 x 3 set also passes for a 3 x 2 matrix.
    // LoadFromGroup compares the two extents one by one before it gets here.
    if (!ReadExtents(dataset, extents) || extents[0] * extents[1] != static_cast<hsize_t>(count_)) {
      errorText_ = kSizeMismatch;
      return false;
    }
    // The memory type is the matrix's own, so a data set of another element
    // type is converted by HDF5 instead of overrunning the block.
    if (count_ > 0) dataset.read(block, StorageType());
    return true;
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return false;
}

template <typename T>
bool MatrixF<T>::ReadHDF5(H5::H5File& file, DataIO::CHDF5DataSetObject&, const std::string& path,
                          const std::string& name) {
  // The file order is taken as the storage order, which holds for row-major matrices and vectors;
  // MatrixFC overrides this to reorder.
  return ReadBlockHDF5(file, path + "/" + name, data_);
}

template <typename T>
bool MatrixF<T>::WriteHDF5(H5::H5File& file, DataIO::CHDF5DataSetObject& dataSet, const std::string& path,
                           const std::string& name) {
  const std::string dataSetPath = path + "/" + name;
  const int32_t rows = this->rows_, cols = this->cols_;
  // An empty matrix has no elements to write, but the data set is still created so that the
  // attributes have a place and the sizes can be loaded again.
  const bool written =
      count_ > 0 ? dataSet.CreateAndWrite(file, dataSetPath, data_) : dataSet.Create(file, dataSetPath, data_);
  // The chain stops at the first failure, whose text SaveToGroup then fetches from dataSet.
  return written && dataSet.WriteDataSetAttribute(file, dataSetPath, "RowNum", H5::PredType::NATIVE_INT32, &rows) &&
         dataSet.WriteDataSetAttribute(file, dataSetPath, "ColNum", H5::PredType::NATIVE_INT32, &cols);
}

template <typename T>
bool MatrixFC<T>::ReadHDF5(H5::H5File& file, DataIO::CHDF5DataSetObject&, const std::string& path,
                           const std::string& name) {
  // Reading into a separate buffer leaves the elements of the matrix unchanged when the read
  // fails.
  std::vector<T> rowMajor(static_cast<size_t>(this->count_));
  if (!this->ReadBlockHDF5(file, path + "/" + name, rowMajor.data())) return false;
  const int rows = this->rows_, cols = this->cols_;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) (*this)(r, c) = rowMajor[static_cast<size_t>(r) * cols + c];
  return true;
}

template <typename T>
bool MatrixFC<T>::WriteHDF5(H5::H5File& file, DataIO::CHDF5DataSetObject& dataSet, const std::string& path,
                            const std::string& name) {
  const int rows = this->rows_, cols = this->cols_;
  // Serves purely as a buffer with the right sizes; once refilled, its own (r, c) access no longer
  // gives the matching elements.
  MatrixFC<T> rowMajor(*this);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) rowMajor.GetData()[static_cast<size_t>(r) * cols + c] = (*this)(r, c);
  // The qualified name bypasses virtual dispatch. A plain call would come back to this override
  // and recurse without end.
  return rowMajor.MatrixF<T>::WriteHDF5(file, dataSet, path, name);
}

// Writes the matrix to group name below parentPath and returns 1, or 0 on failure. The file is
// opened for update if it exists and created otherwise, so other groups in an existing file are
// kept.
template <typename T>
int MatrixF<T>::SaveToGroup(const std::string& fileName, const std::string& parentPath, const std::string& name) {
  const hsize_t extents[2] = {static_cast<hsize_t>(this->rows_), static_cast<hsize_t>(this->cols_)};
  DataIO::CHDF5DataSetObject dataSet(2, extents, &StorageType());
  DataIO::SilenceHDF5Errors();
  try {
    H5::H5File file(fileName, FileExists(fileName) ? H5F_ACC_RDWR : H5F_ACC_TRUNC);
    // An empty parentPath stands for the root group. The test comes before RecreateGroup, so a
    // wrong parent path leaves the groups of the file untouched.
    if (!GroupExists(file, parentPath.empty() ? "/" : parentPath)) {
      errorText_ = kParentMissing;
      return 0;
    }
    H5::Group group = RecreateGroup(file, parentPath, name);
    if (group.getId() <= 0) return 0;
    // The virtual call lets MatrixFC reorder its elements first. The error text is taken from
    // dataSet because MatrixFC writes through a temporary matrix whose own text would be lost.
    if (!WriteHDF5(file, dataSet, parentPath + "/" + name, kDataSetName)) {
      errorText_ = dataSet.GetErrorText();
      return 0;
    }
    // Closing explicitly, the group before its file, lets a failure to close throw inside the try
    // block, so 1 is returned only after both have succeeded.
    group.close();
    file.close();
    return 1;
  } catch (const H5::Exception& e) {
    errorText_ = e.getDetailMsg();
  }
  return 0;
}

// Replaces size and elements with those stored in the group and returns 1, or 0 with the matrix
// unchanged if a check before SetSize fails.
template <typename T>
int MatrixF<T>::LoadFromGroup(const std::string& fileName, const std::string& groupPath) {
  const hsize_t extents[2] = {static_cast<hsize_t>(this->rows_), static_cast<hsize_t>(this->cols_)};
  // Carries the sizes from before the load, which does no harm: it serves the existence test and
  // the attributes, while ReadBlockHDF5 opens the data set itself.
  DataIO::CHDF5DataSetObject dataSet(2, extents, &StorageType());
  DataIO::SilenceHDF5Errors();
  try {
    H5::H5File file(fileName, H5F_ACC_RDONLY);
    if (!GroupExists(file, groupPath)) {
      errorText_ = kGroupMissing;
      return 0;
    }
    const std::string dataSetPath = groupPath + "/" + kDataSetName;
    if (!dataSet.DataSetExistsInGroup(file, dataSetPath)) {
      errorText_ = kDataSetMissing;
      return 0;
    }
    int32_t rows = -1, cols = -1;
    hsize_t stored[2] = {0, 0};
    if (!dataSet.ReadDataSetAttribute(file, dataSetPath, "ColNum", H5::PredType::NATIVE_INT32, &cols) ||
        !dataSet.ReadDataSetAttribute(file, dataSetPath, "RowNum", H5::PredType::NATIVE_INT32, &rows)) {
      errorText_ = dataSet.GetErrorText();
      return 0;
    }
    // The attributes must agree with the real extents. Negative values are rejected before the
    // casts, which would turn -1 into a huge unsigned number.
    if (!ReadExtents(file.openDataSet(dataSetPath), stored) || rows < 0 || cols < 0 ||
        stored[0] != static_cast<hsize_t>(rows) || stored[1] != static_cast<hsize_t>(cols)) {
      errorText_ = kSizeMismatch;
      return 0;
    }
    // The size must be set before ReadHDF5, which compares count_ with the data set. If the read
    // then fails, the new size remains.
    this->SetSize(rows, cols);
    return ReadHDF5(file, dataSet, groupPath, kDataSetName) ? 1 : 0;
  } catch (const H5::Exception& e) {
    // H5::Exception does not derive from std::exception, so both handlers are needed.
    errorText_ = e.getDetailMsg();
  } catch (const std::exception& e) {
    // The stored size does not fit a matrix (overflow or no memory).
    errorText_ = e.what();
  }
  return 0;
}

// The definitions are visible only in this source file, so each element type in use needs its
// instantiation here; a further type must be added to the list below or it fails to link.
#define OSMIRA_MATRIXF_HDF5(T)                                                                      \
  template const H5::DataType& MatrixF<T>::StorageType();                                           \
  template bool MatrixF<T>::ReadBlockHDF5(H5::H5File&, const std::string&, T*);                     \
  template bool MatrixF<T>::ReadHDF5(H5::H5File&, DataIO::CHDF5DataSetObject&, const std::string&,  \
                                     const std::string&);                                           \
  template bool MatrixF<T>::WriteHDF5(H5::H5File&, DataIO::CHDF5DataSetObject&, const std::string&, \
                                      const std::string&);                                          \
  template int MatrixF<T>::SaveToGroup(const std::string&, const std::string&, const std::string&); \
  template int MatrixF<T>::LoadFromGroup(const std::string&, const std::string&);
OSMIRA_MATRIXF_HDF5(int)
OSMIRA_MATRIXF_HDF5(float)
OSMIRA_MATRIXF_HDF5(double)
#undef OSMIRA_MATRIXF_HDF5

template bool MatrixFC<int>::ReadHDF5(H5::H5File&, DataIO::CHDF5DataSetObject&, const std::string&, const std::string&);
// MatrixFC is instantiated as a class for int and double, and those two need their HDF5 overrides
// as well.
template bool MatrixFC<int>::WriteHDF5(H5::H5File&, DataIO::CHDF5DataSetObject&, const std::string&,
                                       const std::string&);
template bool MatrixFC<double>::ReadHDF5(H5::H5File&, DataIO::CHDF5DataSetObject&, const std::string&,
                                         const std::string&);
template bool MatrixFC<double>::WriteHDF5(H5::H5File&, DataIO::CHDF5DataSetObject&, const std::string&,
                                          const std::string&);

}  // namespace AMath::LinAlg
