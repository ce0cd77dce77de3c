#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

#include "VynScript/Parser/ADimensions.h"
#include "VynScript/Parser/IAData.h"
#include "VynScript/Parser/TypedData.h"
#include "base/LogSystem.h"

namespace {

// The objects this program made for extensions: a release of any other
// pointer (a Return or argument object, a stale or foreign pointer) would
// free memory the program still uses.
std::mutex& CreatedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_set<const IOsmira::IAData*>& Created() {
  static auto* created = new std::unordered_set<const IOsmira::IAData*>;
  return *created;
}

std::unique_ptr<AData> MakeData(int type) {
  switch (type) {
    case IOsmira::kIADataDouble:
      return std::make_unique<AFloatData>();
    case IOsmira::kIADataInt:
      return std::make_unique<AIntData>();
    case IOsmira::kIADataString:
      return std::make_unique<AStringData>();
    default:
      return nullptr;
  }
}

}  // namespace

extern "C" int IOsmira_CreateEmptyIAData(IOsmira::IAData** out, int type, const int* extents, int nDims) {
  if (!out) return IOsmira::kDataCreationFailed;
  if (*out) return IOsmira::kDataOutputNotEmpty;
  if (static_cast<unsigned>(nDims) > 2) return IOsmira::kDataWrongIndexCount;
  if (nDims > 0 && !extents) return IOsmira::kDataCreationFailed;
  // -1 and -2 mark open and ended shapes inside the program; an element
  // count beyond int would wrap in every index computation.
  int32_t list[3];
  int64_t count = 1;
  for (int d = 0; d < nDims; ++d) {
    if (extents[d] < 0) return IOsmira::kDataCreationFailed;
    count *= extents[d];
    if (count > std::numeric_limits<int32_t>::max()) return IOsmira::kDataCreationFailed;
    list[d] = extents[d];
  }
  list[nDims] = ADimensions::kTerminator;
  try {
    std::unique_ptr<AData> data = MakeData(type);
    if (!data) return IOsmira::kDataUnknownType;
    data->SetDimensions(list);
    std::lock_guard<std::mutex> lock(CreatedMutex());
    Created().insert(data.get());
    *out = data.release();
    return IOsmira::kDataOk;
  } catch (...) {
    return IOsmira::kDataCreationFailed;
  }
}

extern "C" void IOsmira_ReleaseIAData(IOsmira::IAData* data) {
  if (!data) return;
  {
    std::lock_guard<std::mutex> lock(CreatedMutex());
    if (Created().erase(data) == 0) {
      LogSystem::Instance().Write(
          "SYSTEM", "IOsmira_ReleaseIAData: the data object was not made by IOsmira_CreateEmptyIAData; not released\n",
          LOG_ERROR);
      return;
    }
  }
  delete static_cast<AData*>(data);
}
