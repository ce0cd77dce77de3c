// Reading a fine sphere from a binary STL file (corner merging included) and
// from the cache file written from it, with VTK's STL reader and its point
// merging on the same file as the yardstick. Run with --benchmark_repetitions
// and read the medians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mech/LargeArrayAllocator.h"
#include "mech/VynSurfFile.h"

#ifdef OSMIRA_BENCH_VTK
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkSmartPointer.h>
#endif

namespace {

/// The files of one run (hundreds of megabytes), gone when the run ends.
struct AScratchFolder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("osmira_surffile_bench_" + std::to_string(getpid()));
  AScratchFolder() { std::filesystem::create_directories(path); }
  ~AScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

std::string Folder() {
  static const AScratchFolder folder;
  return folder.path.string();
}

/// A UV sphere of about the given number of facets as a binary STL file.
std::string SphereSTL(int facets) {
  const std::string path = Folder() + "/sphere" + std::to_string(facets) + ".stl";
  if (std::filesystem::exists(path)) return path;
  const int rings = int(std::sqrt(facets / 2.0)), segments = facets / (2 * rings);
  auto at = [&](int i, int j, float* p) {
    const double theta = M_PI * i / rings, phi = 2 * M_PI * (j % segments) / segments;
    p[0] = float(std::sin(theta) * std::cos(phi));
    p[1] = float(std::sin(theta) * std::sin(phi));
    p[2] = float(std::cos(theta));
  };
  std::vector<char> bytes(84);
  uint32_t count = 0;
  auto facet = [&](int i0, int j0, int i1, int j1, int i2, int j2) {
    char record[50] = {};
    at(i0, j0, reinterpret_cast<float*>(record + 12));
    at(i1, j1, reinterpret_cast<float*>(record + 24));
    at(i2, j2, reinterpret_cast<float*>(record + 36));
    bytes.insert(bytes.end(), record, record + 50);
    ++count;
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      facet(i, j, i + 1, j, i + 1, j + 1);
      facet(i, j, i + 1, j + 1, i, j + 1);
    }
  std::memcpy(bytes.data() + 80, &count, 4);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void BM_ReadSTL(benchmark::State& state) {
  const std::string path = SphereSTL(int(state.range(0)));
  for (auto _ : state) {
    AMech::CVynSurfFile_Implementation file(u"unused");
    if (!file.ReadSTL(Wide(path))) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(file.GetNumVertices());
  }
  state.SetLabel("facets " + std::to_string(state.range(0)));
}
BENCHMARK(BM_ReadSTL)->Arg(500000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// Every read as a program's first: the blocks kept from earlier reads go back
// to the system before each, so both sizes pay for their fresh memory. Reads
// in a row differ by size: a 500,000-facet mesh fits the kept-block bound and
// reuses its touched pages, a 2,000,000-facet one does not, so the row above
// measures that bound as much as the reader's scaling.
void BM_ReadSTLFirst(benchmark::State& state) {
  const std::string path = SphereSTL(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    AMech::detail::LargeBlockCache::Release();
    state.ResumeTiming();
    AMech::CVynSurfFile_Implementation file(u"unused");
    if (!file.ReadSTL(Wide(path))) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(file.GetNumVertices());
  }
}
BENCHMARK(BM_ReadSTLFirst)->Arg(500000)->Arg(2000000)->Unit(benchmark::kMillisecond);

void BM_ReadCacheFile(benchmark::State& state) {
  const std::string cache = Folder() + "/sphere" + std::to_string(state.range(0)) + ".vynsurf";
  {
    AMech::CVynSurfFile_Implementation source(Wide(cache));
    source.ReadSTL(Wide(SphereSTL(int(state.range(0)))));
    source.WriteCacheFile(nullptr);
  }
  for (auto _ : state) {
    AMech::CVynSurfFile_Implementation file(Wide(cache));
    if (!file.ReadCacheFile()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(file.GetNumVertices());
  }
}
BENCHMARK(BM_ReadCacheFile)->Arg(500000)->Unit(benchmark::kMillisecond);

#ifdef OSMIRA_BENCH_VTK
void BM_VtkSTLReaderMerging(benchmark::State& state) {
  const std::string path = SphereSTL(int(state.range(0)));
  for (auto _ : state) {
    auto reader = vtkSmartPointer<vtkSTLReader>::New();
    reader->SetFileName(path.c_str());
    reader->MergingOn();
    reader->Update();
    benchmark::DoNotOptimize(reader->GetOutput()->GetNumberOfPoints());
  }
}
BENCHMARK(BM_VtkSTLReaderMerging)->Arg(500000)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
