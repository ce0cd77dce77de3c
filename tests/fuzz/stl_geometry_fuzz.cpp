// libFuzzer harness of the scene's STL reader: any bytes as an STL file,
// read as binary, as ASCII and for the normal lines, at a mirroring scale.
#include <cstdint>
#include <string>

#include "scene/STLGeometryReader.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
std::string gPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gPath = fuzz::ScratchPath("stl_geometry_fuzz", ".stl");
  fuzz::QuietProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::WriteFile(gPath, data, size)) return 0;
  const float scale[3] = {-1.0f, 2.0f, 0.5f};
  asg::detail::ReadSTLSurface(gPath, true, scale);
  asg::detail::ReadSTLSurface(gPath, false, scale);
  asg::detail::ReadSTLNormalLines(gPath, scale);
  return 0;
}
