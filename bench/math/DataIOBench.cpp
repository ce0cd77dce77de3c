// Load time of the motion-file readers on large generated files: C3D with
// 100 points and 64 analog channels at 10 samples per frame (real and
// integer samples, PC and MIPS byte order), and a TRC file of 100 markers.
// The files are written into a temporary folder at start and removed at exit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "base/LogSystem.h"
#include "bench/BenchRepeats.h"
#include "math/dataio/C3DReader.h"
#include "math/dataio/TRCReader.h"

/// Heap bytes in use and their peak, counted by the global operator new.
struct HeapCount {
  size_t live = 0;
  // ReadFile lowers this to the live count before a read, so it then holds that read's own
  // high-water mark.
  size_t peak = 0;
} gHeap;

// Each block carries a 16-byte prefix holding its requested size, which lets delete subtract the
// right amount without being told it. Sixteen bytes rather than eight keep the returned address on
// malloc's 16-byte alignment. A request for 100 bytes takes 116 from malloc and adds 100 to the
// live count. Memory taken by calling malloc directly is not counted.
void* operator new(size_t n) {
  void* p = std::malloc(n + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<size_t*>(p) = n;
  gHeap.live += n;
  gHeap.peak = std::max(gHeap.peak, gHeap.live);
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* block = static_cast<char*>(p) - 16;
  gHeap.live -= *reinterpret_cast<size_t*>(block);
  std::free(block);
}
// The size passed in is ignored; the stored prefix decides, so both forms of delete subtract what
// new added.
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

constexpr int kPoints = 100, kChannels = 64, kSamples = 10;
constexpr int64_t kTargetBytes = 200'000'000;
constexpr int kDataBlock = 6;  // the parameter section takes blocks 2 to 5

/// Never destroyed, so that the clean-up at exit can still name it.
const std::filesystem::path& Folder() {
  static const std::filesystem::path* folder = [] {
    // The process id keeps two runs at the same time out of each other's folder.
    auto* p = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("osmira_dataio_bench_" + std::to_string(getpid())));
    std::filesystem::create_directories(*p);
    // Registered while the static is being initialised but run at exit, when Folder() merely
    // returns the finished pointer.
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return p;
  }();
  return *folder;
}

// Builds file contents in memory. Values are swapped for the MIPS case alone, so the PC case
// relies on a little-endian host.
struct Writer {
  bool mips;
  std::string bytes;
  void I16(int16_t v) {
    uint16_t u = uint16_t(v);
    if (mips) u = uint16_t((u >> 8) | (u << 8));
    bytes.append(reinterpret_cast<const char*>(&u), 2);
  }
  void F32(float v) {
    uint32_t u;
    // The bits are swapped as an integer, since a swapped pattern held in a float might not
    // survive unchanged.
    std::memcpy(&u, &v, 4);
    if (mips) u = __builtin_bswap32(u);
    bytes.append(reinterpret_cast<const char*>(&u), 4);
  }
  // A negative id declares a group and the matching positive id a parameter in it: -1 is POINT and
  // 1 its LABELS. The 16-bit offset counts from its own first byte to the next record, hence the
  // 2: the 132-byte OFFSET body gives 134. Zero marks the last record.
  void Record(int8_t id, const std::string& name, const std::string& body, bool last) {
    bytes.push_back(char(name.size()));
    bytes.push_back(char(id));
    bytes += name;
    I16(last ? 0 : int16_t(2 + body.size()));
    bytes += body;
  }
};

/// Header and parameter blocks of a file with the given frames; the data follow at block 2 + parameter blocks.
std::string C3DHead(bool mips, bool real, int frames, int dataBlock) {
  Writer h{mips, std::string()};
  h.bytes.push_back(2), h.bytes.push_back(0x50);
  // The frame count goes in as the last frame number, the first being 1. The casts keep its 16
  // bits, so 65535 is stored as FFFF hex.
  h.I16(kPoints), h.I16(kChannels * kSamples), h.I16(1), h.I16(int16_t(uint16_t(frames))), h.I16(0);
  // The sign tells the reader the sample format: negative for real data, positive for integers,
  // where 0.1 undoes the factor 10 applied in MakeC3D.
  h.F32(real ? -0.1f : 0.1f);
  h.I16(int16_t(dataBlock)), h.I16(kSamples), h.F32(100.0f);
  h.bytes.resize(512, '\0');
  Writer p{mips, std::string{0, 0, 0, char(mips ? 86 : 84)}};
  auto strings = [](const char* prefix, int n) {
    // Character data of two dimensions, 4 by n, so each label is padded or cut to four characters:
    // "P7" becomes "P7" and two spaces. The count must fit a signed byte, which 100 does. The
    // closing zero is an empty description.
    std::string body = {-1, 2, 4, char(n)};
    for (int i = 0; i < n; ++i) body += (prefix + std::to_string(i) + "    ").substr(0, 4);
    return body + '\0';
  };
  Writer reals{mips, std::string{4, 1, char(kChannels)}};
  for (int c = 0; c < kChannels; ++c) reals.F32(0.5f);
  reals.bytes.push_back('\0');
  Writer ints{mips, std::string{2, 1, char(kChannels)}};
  for (int c = 0; c < kChannels; ++c) ints.I16(int16_t(c));
  ints.bytes.push_back('\0');
  p.Record(-1, "POINT", std::string(1, '\0'), false);
  p.Record(1, "LABELS", strings("P", kPoints), false);
  p.Record(-2, "ANALOG", std::string(1, '\0'), false);
  p.Record(2, "LABELS", strings("A", kChannels), false);
  p.Record(2, "OFFSET", ints.bytes, false);
  p.Record(2, "SCALE", reals.bytes, true);
  // The records take 1122 bytes, and resizing pads them to 4 blocks, 2048 bytes. A resize below
  // the records' length would cut them off, so kDataBlock has to grow with them.
  p.bytes.resize(size_t(dataBlock - 2) * 512, '\0');
  p.bytes[2] = char(dataBlock - 2);
  return h.bytes + p.bytes;
}

std::string MakeC3D(bool mips, bool real) {
  const std::string path =
      (Folder() / (std::string(mips ? "mips" : "pc") + (real ? "_real" : "_int") + ".c3d")).string();
  // A benchmark function can be entered several times; later entries reuse the file written by the
  // first.
  if (std::filesystem::exists(path)) return path;
  const int valuesPerFrame = kPoints * 4 + kChannels * kSamples;
  const int64_t frameBytes = int64_t(valuesPerFrame) * (real ? 4 : 2);
  // The header counts frames in 16 bits: integer files stop at 65535 frames.
  const int frames = int(std::min<int64_t>(kTargetBytes / frameBytes, 65535));
  FILE* f = std::fopen(path.c_str(), "wb");
  const std::string head = C3DHead(mips, real, frames, kDataBlock);
  std::fwrite(head.data(), 1, head.size(), f);
  Writer frame{mips, std::string()};
  for (int fr = 0; fr < frames; ++fr) {
    // Clearing keeps the capacity, so one buffer serves all frames and each goes out in a single
    // write.
    frame.bytes.clear();
    for (int p = 0; p < kPoints; ++p) {
      const float x = 100.0f * std::sin(0.01f * float(fr + p));
      if (real)
        frame.F32(x), frame.F32(x + 1), frame.F32(x + 2), frame.F32(float(0x0203));
      else
        frame.I16(int16_t(x * 10)), frame.I16(1), frame.I16(2), frame.I16(0x0203);
    }
    for (int s = 0; s < kSamples * kChannels; ++s) {
      if (real)
        frame.F32(float(s));
      else
        frame.I16(int16_t(s));
    }
    std::fwrite(frame.bytes.data(), 1, frame.bytes.size(), f);
  }
  std::fclose(f);
  return path;
}

std::string MakeTRC(int frames) {
  const std::string path = (Folder() / "markers.trc").string();
  if (std::filesystem::exists(path)) return path;
  FILE* f = std::fopen(path.c_str(), "w");
  std::fprintf(f, "PathFileType\t4\t(X/Y/Z)\tbench.trc\n");
  std::fprintf(f,
               "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\tOrigNumFrames\n");
  std::fprintf(f, "100\t100\t%d\t%d\tmm\t100\t1\t%d\nFrame#\tTime", frames, kPoints, frames);
  // A marker's name stands over its X column; the two extra tabs leave the Y and Z columns
  // unnamed.
  for (int m = 0; m < kPoints; ++m) std::fprintf(f, "\tM%d\t\t", m);
  std::fprintf(f, "\n\t");
  for (int m = 0; m < kPoints; ++m) std::fprintf(f, "\tX%d\tY%d\tZ%d", m + 1, m + 1, m + 1);
  std::fprintf(f, "\n\n");
  for (int fr = 0; fr < frames; ++fr) {
    std::fprintf(f, "%d\t%.5f", fr + 1, fr * 0.01);
    for (int m = 0; m < kPoints; ++m) {
      const double x = 1000.0 * std::sin(0.01 * (fr + m));
      std::fprintf(f, "\t%.5f\t%.5f\t%.5f", x, x + 1, x - 1);
    }
    std::fprintf(f, "\n");
  }
  std::fclose(f);
  return path;
}

// Also called with the TRC reader, so that type must convert to a c3dreader reference.
double DecodedBytes(const AMath::DataIO::c3dreader& r) {
  double bytes = 0;
  for (const auto& t : r.pointTracks) bytes += double(t.samples.size() * sizeof(t.samples[0]));
  for (const auto& c : r.analogChannels) bytes += double(c.samples.size() * sizeof(float));
  return bytes;
}

template <class Reader>
void ReadFile(benchmark::State& state, const std::string& path, int64_t dataBytes) {
  LogSystem::Instance().Configure(",");
  double decoded = 0;
  size_t peak = 0;
  for (auto _ : state) {
    const size_t base = gHeap.live;
    // Starting the peak at the present level leaves out everything allocated before this read.
    gHeap.peak = base;
    Reader r;
    // An empty string means success, and the data are read only if the file opened.
    if (!r.Open(std::u16string(path.begin(), path.end())).IsEmpty() || !r.ReadAllData(false).IsEmpty())
      state.SkipWithError("the generated file did not read");
    decoded = DecodedBytes(r);
    benchmark::DoNotOptimize(r.pointTracks.data());
    peak = std::max(peak, gHeap.peak - base);
  }
  state.SetBytesProcessed(state.iterations() * dataBytes);
  state.counters["decoded_MB"] = decoded / 1e6;
  // The most heap the read held at once, against the record it decoded.
  state.counters["peak_over_record"] = double(peak) / decoded;
}

void BM_C3D(benchmark::State& state) {
  const bool mips = state.range(0) != 0, real = state.range(1) != 0;
  const std::string path = MakeC3D(mips, real);
  // Takes off the header and parameter blocks, 5 * 512 = 2560 bytes, so the throughput covers
  // frame data alone. The TRC benchmark counts its whole file.
  const int64_t dataBytes = int64_t(std::filesystem::file_size(path)) - (kDataBlock - 1) * 512;
  ReadFile<AMath::DataIO::c3dreader>(state, path, dataBytes);
}
BENCHMARK(BM_C3D)
    ->ArgNames({"mips", "real"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Apply(osmira::bench::Iterations<3>);

void BM_TRC(benchmark::State& state) {
  const std::string path = MakeTRC(20000);
  ReadFile<AMath::DataIO::c3dreader_trc>(state, path, int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_TRC)->Unit(benchmark::kMillisecond)->Apply(osmira::bench::Iterations<3>);

}  // namespace
