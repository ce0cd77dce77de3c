// libFuzzer harness of the TRC reader: any bytes, opened and read in full.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/LogSystem.h"
#include "math/dataio/TRCReader.h"

// The readers' log lines would go to standard output on every input, and be
// held in memory for log files that are never configured.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LogSystem::Instance().Configure(",");
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  AMath::DataIO::c3dreader_trc reader;
  if (!reader.OpenStream(fmemopen(bytes.data(), bytes.size(), "rb")).IsEmpty()) return 0;
  reader.ReadAllData(true);
  return 0;
}
