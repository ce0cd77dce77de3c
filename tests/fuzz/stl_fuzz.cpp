// libFuzzer harness of the STL readers: any bytes as an STL file, through
// the type test, the raw reader and the surface file's reader with its
// corner merging.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "mech/STLFile.h"
#include "mech/VynSurfFile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
std::string gPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gPath = fuzz::ScratchPath("stl_fuzz", ".stl");
  fuzz::QuietProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::WriteFile(gPath, data, size)) return 0;
  const std::u16string wide(gPath.begin(), gPath.end());
  AMech::GetSTLFileType(gPath);
  std::optional<uint64_t> count;
  std::unique_ptr<double[]> vertices, normals;
  AMech::ReadSTLFile(wide, count, vertices, normals);
  AMech::CVynSurfFile_Implementation surface(u"unused");
  if (surface.ReadSTL(wide)) surface.UpdateDerivedData();
  return 0;
}
