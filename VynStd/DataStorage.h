#pragma once
/// Where a value's elements live, for objects that read them in place.

#include "VynScript/Parser/AData.h"

/// A value's element block and shape. A reshape or a newly set value may
/// free the block, so an object built over other storage than a value holds
/// now must be rebuilt before it reads it.
struct ADataStorage {
  const void* elements = nullptr;
  const ADimensions* shape = nullptr;

  static ADataStorage Of(const AData* data) {
    return data ? ADataStorage{data->GetElements(), data->GetDimensions()} : ADataStorage{};
  }
  bool operator==(const ADataStorage&) const = default;
};
