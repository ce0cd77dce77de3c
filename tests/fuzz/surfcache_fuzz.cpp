// libFuzzer harness of the VYNSURF cache reader: any bytes as a cache file,
// read by a fresh surface file object and, when read, written back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/LogSystem.h"
#include "mech/VynSurfFile.h"

namespace {
std::string gPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LogSystem::Instance().Configure(",");
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  gPath = "/tmp/osmira_surfcache_fuzz_" + std::to_string(getpid()) + ".vynsurf";
  // libFuzzer ends a timed run with exit(): the scratch file goes with it.
  std::atexit([] {
    std::remove(gPath.c_str());
    std::remove((gPath + ".out").c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(gPath.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  AMech::CVynSurfFile_Implementation surface(std::u16string(gPath.begin(), gPath.end()));
  if (surface.ReadCacheFile()) {
    const std::u16string copy = std::u16string(gPath.begin(), gPath.end()) + u".out";
    surface.WriteCacheFile(&copy);
  }
  return 0;
}
