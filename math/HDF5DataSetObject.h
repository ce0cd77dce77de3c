#pragma once
/// The description of one HDF5 data set to create, write or read: rank,
/// extents and element type, all pointing into the caller's memory. HDF5
/// exceptions inside its operations become its error text and a neutral
/// result.

#include <cstdint>
#include <string>

#include "math/HDF5Fwd.h"

namespace AMath::DataIO {

/// HDF5 data-set wrapper; owns none of the memory it points to.
class CHDF5DataSetObject {
 public:
  /// Keeps the three pointers; the element count is the product of the
  /// extents (1 for rank 0), -1 when it exceeds 2147483647 or overflows.
  CHDF5DataSetObject(int rank, const HDF5Size* extents, const H5::DataType* type);
  virtual ~CHDF5DataSetObject() = default;

  /// Writes the whole buffer over the whole data set with its own type, then closes it.
  virtual bool Write(H5::DataSet& dataset, const void* data);
  /// Creates the data set, writes the buffer into it and closes it.
  virtual bool CreateAndWrite(const H5::Group& location, const std::string& name, const void* data);
  /// Creates the data set (filled with the library's fill value), writes nothing.
  virtual bool Create(const H5::Group& location, const std::string& name, const void* data);
  /// Reads the whole data set into the buffer with its own type.
  virtual bool Read(const H5::DataSet& dataset, void* buffer);
  /// Reads the whole data set converted to memoryType; refused (false, error
  /// text) unless its element count equals capacity, the number of elements
  /// the buffer holds, or when the file's type does not convert.
  bool ReadAs(const H5::DataSet& dataset, void* buffer, const H5::DataType& memoryType, int64_t capacity);
  /// Reads the data set by path; true without reading when it does not exist.
  virtual bool ReadByName(const H5::Group& location, const std::string& path, void* buffer);
  /// As ReadByName, also true without reading when the location's file is missing.
  virtual bool ReadByNameInFile(const H5::Group& location, const std::string& path, void* buffer);

  /// A fixed-size data set of the object's rank, extents and type.
  H5::DataSet CreateDataSet(const H5::Group& location, const std::string& name);
  /// A data set with unlimited maximum extents, chunked by the current extents.
  H5::DataSet CreateExtendibleDataSet(const H5::Group& location, const std::string& name, int rank,
                                      const HDF5Size* extents);
  /// first 1: extends the data set to the extents and writes the block over it;
  /// first 0: appends the block behind the current extents.
  void WriteBlock(H5::DataSet& dataset, int rank, const HDF5Size* extents, const void* data, int first);
  /// Number of dimensions, or -1.
  int GetRank(const H5::DataSet& dataset);
  /// The current extents as 32-bit integers; the array is unchanged on failure.
  void GetDimensions(const H5::DataSet& dataset, int* dims);
  /// The product of the extents (1 for a scalar space), computed in 64 bits;
  /// -1, with an error text, beyond 2147483647 elements or on overflow.
  int64_t GetElementCount(const H5::DataSet& dataset);
  /// 1 when the file or the data set does not exist.
  int64_t GetElementCountByName(const H5::Group& location, const std::string& path);
  bool DataSetExistsInGroup(const H5::Group& location, const std::string& path);
  bool DataSetExistsInFile(const H5::Group& location, const std::string& path);
  int GetNumAttributes(const H5::DataSet& dataset);
  H5::Attribute OpenAttribute(const H5::DataSet& dataset, unsigned index);
  bool WriteDataSetAttribute(const H5::Group& location, const std::string& dataSetPath, const std::string& name,
                             const H5::DataType& type, const void* value);
  bool ReadDataSetAttribute(const H5::Group& location, const std::string& dataSetPath, const std::string& name,
                            const H5::DataType& type, void* buffer);

  std::string GetErrorText() const { return errorText_; }
  /// The product of the extents; -1 when it is out of range.
  int64_t GetElementCount() const { return count_; }

 private:
  std::string errorText_;
  int rank_;
  const HDF5Size* extents_;
  const H5::DataType* type_;
  const void* data_ = nullptr;
  int64_t count_;
};

}  // namespace AMath::DataIO
