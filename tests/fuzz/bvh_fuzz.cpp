// libFuzzer harness of the BVH reader: any bytes, read in full, then every
// joint's frames walked as the input object walks them.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "math/dataio/BVHReader.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!f) return 0;
  AMath::DataIO::CBVHReader reader(1, 1);
  reader.LoadStream(f);
  std::fclose(f);
  double sum = 0.0;
  std::vector<const AMath::DataIO::CBVHJoint*> pending;
  if (reader.root) pending.push_back(reader.root);
  while (!pending.empty()) {
    const AMath::DataIO::CBVHJoint* j = pending.back();
    pending.pop_back();
    for (const auto& frame : j->motion)
      for (size_t c = 0; c < j->channels.size(); ++c) sum += frame.at(c);
    pending.insert(pending.end(), j->children.begin(), j->children.end());
  }
  // Keeps the walk from being optimised away.
  static volatile double sink;
  sink = sum;
  return 0;
}
