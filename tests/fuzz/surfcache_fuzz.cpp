// libFuzzer harness of the VYNSURF cache reader: any bytes as a cache file,
// read by a fresh surface file object and, when read, written back.
#include <cstdint>
#include <string>

#include "mech/VynSurfFile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
std::string gPath, gCopy;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gPath = fuzz::ScratchPath("surfcache_fuzz", ".vynsurf");
  gCopy = fuzz::ScratchPath("surfcache_fuzz", ".vynsurf.out");
  fuzz::QuietProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::WriteFile(gPath, data, size)) return 0;
  AMech::CVynSurfFile_Implementation surface(std::u16string(gPath.begin(), gPath.end()));
  if (surface.ReadCacheFile()) {
    const std::u16string copy(gCopy.begin(), gCopy.end());
    surface.WriteCacheFile(&copy);
  }
  return 0;
}
