// libFuzzer harness of the C3D reader: any bytes, opened and read in full.
#include <cstdint>
#include <cstdio>
#include <string>

#include "math/dataio/C3DReader.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  AMath::DataIO::c3dreader reader;
  if (!reader.OpenStream(fmemopen(bytes.data(), bytes.size(), "rb")).IsEmpty()) return 0;
  reader.ReadAllData(true);
  return 0;
}
