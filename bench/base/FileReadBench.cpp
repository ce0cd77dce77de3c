// Whole-file reading of a 50 MB model file against a plain read() of the
// same file into a buffer; the ratio of the two is the figure to watch.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/FileRead.h"

namespace {

// Reads one generated text through ReadWholeFile and through a bare open, fstat and read loop,
// once with LF and once with CRLF line ends. ModelFile writes each variant when first asked,
// before the timed loop, and both benchmarks then share it.
constexpr size_t kFileSize = 50u << 20;

// A model-like text of the given line end, written once per process.
const std::string& ModelFile(bool crlf) {
  static std::string paths[2];
  std::string& path = paths[crlf];
  if (!path.empty()) return path;
  path = (std::filesystem::temp_directory_path() /
          ("osmira-bench-model-" + std::to_string(getpid()) + (crlf ? "-crlf.any" : ".any")))
             .string();
  std::string text;
  // The loop stops at the first line that reaches kFileSize; the extra 128 bytes hold that line's
  // overshoot without a reallocation.
  text.reserve(kFileSize + 128);
  for (int i = 0; text.size() < kFileSize; ++i)
    text += "  VynVar Stiffness" + std::to_string(i) + " = 1.25e3*Main.Params.Scale;  // segment stiffness" +
            (crlf ? "\r\n" : "\n");
  std::ofstream(path, std::ios::binary) << text;
  // Registered once per variant written, so it can run twice; the second pass finds the files
  // already gone. It runs before paths is destroyed, because paths was constructed before the
  // registration.
  std::atexit([] {
    for (const std::string& p : paths)
      if (!p.empty()) std::remove(p.c_str());
  });
  return path;
}

void BM_ReadWholeFile(benchmark::State& state) {
  const std::string& path = ModelFile(state.range(0) != 0);
  for (auto _ : state) {
    auto text = ReadWholeFile(path);
    benchmark::DoNotOptimize(text->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadWholeFile)->Arg(0)->Arg(1)->ArgName("crlf")->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
  const std::string& path = ModelFile(state.range(0) != 0);
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat info {};
    fstat(fd, &info);
    const size_t size = static_cast<size_t>(info.st_size);
    // Plain new char[] leaves the bytes uninitialized, so no zeroing is timed along with the read.
    std::unique_ptr<char[]> buffer(new char[size]);
    size_t got = 0;
    // read may deliver less than asked, so the loop continues from got until the size is reached,
    // or stops at end of file or an error.
    while (got < size) {
      const ssize_t n = read(fd, buffer.get() + got, size - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    close(fd);
    benchmark::DoNotOptimize(buffer.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
}
BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->ArgName("crlf")->Unit(benchmark::kMillisecond);

}  // namespace
