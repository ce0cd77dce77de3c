// Inputs kept from fuzzing and hostile files: each must end in an error or a
// record, never in a crash, a hang or an allocation beyond the file's size
// (the sanitised build turns either into a failure).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/math/dataio/DataIOTestUtil.h"
#include "tests/support/TestPaths.h"

using namespace AMath::DataIO;
using osmira::test::OpenBytes;

namespace {

std::vector<std::string> Inputs(const char* kind) {
  std::vector<std::string> files;
  for (const auto& e :
       std::filesystem::directory_iterator(osmira::test::SourcePath("tests/math/dataio") + "/regressions/" + kind))
    files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

template <class Reader>
void ReadEach(const char* kind) {
  const auto files = Inputs(kind);
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    auto r = OpenBytes<Reader>(Bytes(file));
    if (r->error.IsEmpty()) r->reader->ReadAllData(true);
    size_t samples = 0;
    for (const auto& t : r->reader->pointTracks) samples += t.samples.size();
    EXPECT_LE(samples * sizeof(C3DPointSample), 64 * (r->bytes.size() + 65536));
  }
}

TEST(RegressionInputs, C3DFilesEndCleanly) { ReadEach<c3dreader>("c3d"); }
TEST(RegressionInputs, TRCFilesEndCleanly) { ReadEach<c3dreader_trc>("trc"); }

}  // namespace
