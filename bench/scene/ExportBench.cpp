// The muscles of a full-body model written as geometry text: the 300
// ten-point tube meshes of the tube primitive, each written by the VRML 2.0
// and by the X3D writer into a stream that counts and drops the bytes, so
// that the figure is the writers' own speed (bytes per second), not the
// disk's. "bytes" is the text of one pass over the 300 tubes.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <osg/Geometry>
#include <ostream>
#include <streambuf>
#include <vector>

#include "scene/ASGContainer.h"
#include "scene/ASGPLine.h"
#include "scene/GeometryExport.h"

namespace {

constexpr int kTubes = 300;
constexpr int kPoints = 10;

std::array<double, 3> PathPoint(int i, int k) {
  const double phase = 0.1 * i;
  return {0.05 * k + 0.01 * std::sin(phase + 0.3 * k), 0.02 * std::cos(phase + 0.2 * k) + 0.001 * i,
          0.4 * k / (kPoints - 1) + 0.005 * std::sin(phase)};
}

// Counts what it is given and keeps nothing.
class CountingBuffer : public std::streambuf {
 public:
  size_t count = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count += static_cast<size_t>(n);
    return n;
  }
  int_type overflow(int_type c) override {
    ++count;
    return traits_type::not_eof(c);
  }
};

struct Tubes {
  asg::ASGContainer container;
  std::vector<std::unique_ptr<asg::ASGPLine3D>> tubes;

  Tubes() {
    for (int i = 0; i < kTubes; ++i) {
      auto tube = std::make_unique<asg::ASGPLine3D>(&container, nullptr, true);
      for (int k = 0; k < kPoints; ++k) tube->AddPoint(PathPoint(i, k), 0.01 + 0.002 * k, {0.8, 0.2, 0.2});
      tube->BuildNode();
      tubes.push_back(std::move(tube));
    }
  }
};

template <class Writer>
void WriteTubes(benchmark::State& state, Writer writer) {
  Tubes all;
  const double colour[3] = {0.5546875, 0.1015625, 0.1171875}, q[4] = {1, 0, 0, 0}, s[3] = {1, 1, 1};
  CountingBuffer sink;
  std::ostream os(&sink);
  for (auto _ : state) {
    for (const auto& tube : all.tubes) {
      const auto& p = tube->GetPosition();
      writer(os, static_cast<const osg::Geometry*>(tube->GetDrawable()), colour, 0.0, nullptr, q, s, p.data(), "tube");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(sink.count));
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(sink.count), benchmark::Counter::kAvgIterations);
}

void BM_ExportVRMLTubes(benchmark::State& state) { WriteTubes(state, &asg::ExportVRML); }
BENCHMARK(BM_ExportVRMLTubes)->Unit(benchmark::kMillisecond);

void BM_ExportX3DTubes(benchmark::State& state) { WriteTubes(state, &asg::ExportX3D); }
BENCHMARK(BM_ExportX3DTubes)->Unit(benchmark::kMillisecond);

}  // namespace
