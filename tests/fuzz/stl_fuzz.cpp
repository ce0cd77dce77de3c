// libFuzzer harness of the STL readers: any bytes as an STL file, through
// the type test, the raw reader and the surface file's reader with its
// corner merging.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "base/LogSystem.h"
#include "mech/STLFile.h"
#include "mech/VynSurfFile.h"

namespace {
std::string gPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LogSystem::Instance().Configure(",");
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  gPath = "/tmp/osmira_stl_fuzz_" + std::to_string(getpid()) + ".stl";
  // libFuzzer ends a timed run with exit(): the scratch file goes with it.
  std::atexit([] { std::remove(gPath.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(gPath.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  const std::u16string wide(gPath.begin(), gPath.end());
  AMech::GetSTLFileType(gPath);
  std::optional<uint64_t> count;
  std::unique_ptr<double[]> vertices, normals;
  AMech::ReadSTLFile(wide, count, vertices, normals);
  AMech::CVynSurfFile_Implementation surface(u"unused");
  if (surface.ReadSTL(wide)) surface.UpdateDerivedData();
  return 0;
}
