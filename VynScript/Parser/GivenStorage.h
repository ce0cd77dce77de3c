#pragma once
/// Taking a value's elements into a block of their owner's state.

#include "VynScript/Parser/ADataTemplate.h"

namespace given_storage {

template <typename T, TDataTypeCode Code>
constexpr TDataTypeCode CodeOf(const ADataTemplate<T, Code>*) {
  return Code;
}

}  // namespace given_storage

/// When data is D's kind and holds exactly count elements, moves them into
/// block (D::UseGivenStorage) and says true; otherwise leaves data as it is
/// and says false. An owner that reads and writes a value at every step
/// keeps its elements beside its own state, but only when they fit the
/// room it has for them.
template <typename D, typename T>
bool UseGivenStorageIfFits(AData* data, T* block, int count) {
  constexpr TDataTypeCode kCode = given_storage::CodeOf(static_cast<const D*>(nullptr));
  if (!data || data->GetTypeCode() != kCode || data->GetNumberOfElements() != count) return false;
  static_cast<D*>(data)->UseGivenStorage(block);
  return true;
}
