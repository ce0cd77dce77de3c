#pragma once
/// The HDF5 compound type of "TreeStructure" and the "dataType" texts; only
/// the Flat layout's sources include it (it needs H5Cpp.h first).

#include "VynStd/ObjectTreeFlat.h"

namespace objecttree {

inline constexpr const char* kFolder = "Folder";
inline constexpr const char* kFloatValue = "FloatValue";
inline constexpr const char* kIntValue = "IntValue";
inline constexpr const char* kRefTarget = "RefTarget";

static_assert(sizeof(CHDF_VynObject_VynDataFlat::TreeStructureRecord) == 56, "the record is 56 bytes");

/// Five variable-length C strings at offsets 0 to 32, four native ints at 40 to 52.
inline H5::CompType TreeStructureType() {
  using Record = CHDF_VynObject_VynDataFlat::TreeStructureRecord;
  const H5::StrType text(H5::PredType::C_S1, H5T_VARIABLE);
  H5::CompType type(sizeof(Record));
  type.insertMember("name", offsetof(Record, name), text);
  type.insertMember("className", offsetof(Record, className), text);
  type.insertMember("refTarget", offsetof(Record, refTarget), text);
  type.insertMember("floatLink", offsetof(Record, floatLink), text);
  type.insertMember("dataType", offsetof(Record, dataType), text);
  type.insertMember("puid", offsetof(Record, puid), H5::PredType::NATIVE_INT);
  type.insertMember("dims", offsetof(Record, dims), H5::PredType::NATIVE_INT);
  type.insertMember("startIndex", offsetof(Record, startIndex), H5::PredType::NATIVE_INT);
  type.insertMember("length", offsetof(Record, length), H5::PredType::NATIVE_INT);
  return type;
}

}  // namespace objecttree
