#pragma once
/// Forward declarations of the HDF5 object interface, so that headers can
/// name HDF5 handles without including H5Cpp.h; code that calls these
/// operations includes H5Cpp.h itself.

namespace AMath::DataIO {
/// HDF5's extent type (hsize_t), named without including HDF5.
using HDF5Size = unsigned long long;
}  // namespace AMath::DataIO

namespace H5 {
class Attribute;
class DataSet;
class DataType;
class Group;
class H5File;
class H5Object;
}  // namespace H5
