// Barycentric closest points on 20,000-triangle meshes (an icosphere and,
// when $OSMIRA_REALDATA is set, the public rear_case.stl) for points moving
// along a smooth path near the surface, each query warm-started from the
// last, beside VTK's cell locator on the same points; and one evaluation of
// the vertex-distance contact of a sphere mesh pressed into a plate mesh.
// Read the medians of --benchmark_repetitions; figures are per query or per
// evaluation, allocations per evaluation after the first.
#include <benchmark/benchmark.h>
#include <vtkCellArray.h>
#include <vtkCellLocator.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "bench/math/CountingMalloc.h"
#include "mech/STLSurfaceBarycentric.h"
#include "mech/SurfSurfKinVertexDist.h"
#include "mech/VynSurfFile.h"

namespace {

using AMech::STLMeshArrays;
using AMech::STLSurfacebarycentric;
using Points = std::vector<std::array<double, 3>>;

template <class T>
T* Owned(const std::vector<T>& v) {
  T* p = new T[v.size()];
  std::copy(v.begin(), v.end(), p);
  return p;
}

std::unique_ptr<STLSurfacebarycentric> MakeSurface(const std::vector<double>& v, const std::vector<int32_t>& t,
                                                   double scale) {
  STLMeshArrays m;
  m.nV = v.size() / 3;
  m.vertices = Owned(v);
  m.nT = t.size() / 3;
  m.triangles = Owned(t);
  m.meshScale = scale;
  m.owns = true;
  auto s = std::make_unique<STLSurfacebarycentric>(m);
  s->ComputeNormals();
  s->ComputeNeighbours();
  // Built again so that the proximity box sees the vertex normals.
  STLMeshArrays n = m;
  n.vertexNormals = Owned(std::vector<double>(s->GetVertexNormals(), s->GetVertexNormals() + v.size()));
  n.triangleNormals = Owned(std::vector<double>(s->GetTriangleNormals(), s->GetTriangleNormals() + t.size()));
  n.neighbours = Owned(std::vector<int32_t>(s->GetTriangleNeighbours(), s->GetTriangleNeighbours() + t.size()));
  n.vertices = Owned(v);
  n.triangles = Owned(t);
  return std::make_unique<STLSurfacebarycentric>(n);
}

/// Icosahedron refined `level` times with the vertices pushed onto the
/// sphere of radius r: 20 * 4^level triangles.
std::unique_ptr<STLSurfacebarycentric> Icosphere(int level, double r) {
  const double g = (1 + std::sqrt(5.0)) / 2;
  std::vector<double> v = {-1, g,  0,  1, g, 0,  -1, -g, 0,  1, -g, 0, 0,  -1, g,  0,  1, g,
                           0,  -1, -g, 0, 1, -g, g,  0,  -1, g, 0,  1, -g, 0,  -1, -g, 0, 1};
  std::vector<int32_t> t = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                            4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                            6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
  for (size_t i = 0; i < v.size(); i += 3) {
    const double len = std::hypot(v[i], v[i + 1], v[i + 2]);
    for (int k = 0; k < 3; ++k) v[i + k] *= r / len;
  }
  auto s = MakeSurface(v, t, r);
  for (int l = 0; l < level; ++l) {
    auto fine = s->Refine();
    v.assign(fine->GetVertices(), fine->GetVertices() + 3 * size_t(fine->GetNumVertices()));
    t.assign(fine->GetTriangles(), fine->GetTriangles() + 3 * size_t(fine->GetNumTriangles()));
    for (size_t i = 0; i < v.size(); i += 3) {
      const double len = std::hypot(v[i], v[i + 1], v[i + 2]);
      for (int k = 0; k < 3; ++k) v[i + k] *= r / len;
    }
    s = MakeSurface(v, t, fine->GetMeshScale());
  }
  return s;
}

/// A walk over neighbouring triangles, eight steps from centroid to
/// centroid, lifted off the surface by a fraction of the mesh scale.
Points SmoothPathNear(const AMech::STLSurface& s, int count) {
  std::mt19937 random(7);
  Points path;
  const int32_t* tri = s.GetTriangles();
  const int32_t* nb = s.GetTriangleNeighbours();
  auto centre = [&](int32_t t, double* c) {
    for (int k = 0; k < 3; ++k)
      c[k] = (s.GetVertices()[3 * tri[3 * t] + k] + s.GetVertices()[3 * tri[3 * t + 1] + k] +
              s.GetVertices()[3 * tri[3 * t + 2] + k]) /
             3;
  };
  int32_t t = 0;
  const double lift = 0.02 * s.GetMeshScale();
  while (int(path.size()) < count) {
    int32_t next = nb[3 * t + random() % 3];
    if (next < 0) next = nb[3 * t];
    if (next < 0) next = t;
    double a[3], b[3];
    centre(t, a);
    centre(next, b);
    const double* n = s.GetTriangleNormals() + 3 * t;
    for (int i = 0; i < 8; ++i) {
      const double f = i / 8.0;
      path.push_back({a[0] + f * (b[0] - a[0]) + lift * n[0], a[1] + f * (b[1] - a[1]) + lift * n[1],
                      a[2] + f * (b[2] - a[2]) + lift * n[2]});
    }
    t = next;
  }
  return path;
}

constexpr int kPathPoints = 8192;

struct Mesh {
  std::unique_ptr<AMech::CVynSurfFile_Implementation> file;  // when read from a file
  std::unique_ptr<STLSurfacebarycentric> surface;
  Points path;
};

Mesh& IcosphereMesh() {
  static Mesh mesh = [] {
    Mesh m;
    m.surface = Icosphere(5, 0.1);  // 20,480 triangles
    m.path = SmoothPathNear(*m.surface, kPathPoints);
    return m;
  }();
  return mesh;
}

Mesh* RearCaseMesh() {
  static std::unique_ptr<Mesh> mesh = []() -> std::unique_ptr<Mesh> {
    const char* root = std::getenv("OSMIRA_REALDATA");
    if (!root) return nullptr;
    const std::string path = std::string(root) + "/stl/rear_case.stl";
    if (!std::filesystem::exists(path)) return nullptr;
    auto m = std::make_unique<Mesh>();
    m->file = std::make_unique<AMech::CVynSurfFile_Implementation>(u"unused");
    if (!m->file->ReadSTL(std::u16string(path.begin(), path.end()))) return nullptr;
    AMech::CVynSurfFile_Implementation& f = *m->file;
    STLMeshArrays a;
    a.nV = uint64_t(f.GetNumVertices());
    a.vertices = f.GetVertices();
    a.vertexNormals = f.GetVertexNormals();
    a.nT = uint64_t(f.GetNumTriangles());
    a.triangles = const_cast<int32_t*>(f.GetTriangles());
    a.neighbours = const_cast<int32_t*>(f.GetTriangleNeighbours());
    a.triangleNormals = const_cast<double*>(f.GetTriangleNormals());
    a.triangleValues = a.triangleValues2 = const_cast<double*>(f.GetTriangleValues());
    a.triangleAreas = const_cast<double*>(f.GetTriangleAreas());
    a.meshScale = f.GetMeshScale();
    a.orientation = f.GetOrientation();
    m->surface = std::make_unique<STLSurfacebarycentric>(a);
    m->path = SmoothPathNear(*m->surface, kPathPoints);
    return m;
  }();
  return mesh.get();
}

void Barycentric(benchmark::State& state, Mesh* mesh) {
  double location[4] = {0, 0, 0, 0};
  size_t i = 0;
  for (auto _ : state) {
    const auto& p = mesh->path[i++ % mesh->path.size()];
    benchmark::DoNotOptimize(mesh->surface->FindClosestPoint(p.data(), location, false));
  }
}

void VtkCellLocator(benchmark::State& state, Mesh* mesh) {
  const AMech::STLSurface& s = *mesh->surface;
  vtkNew<vtkPoints> points;
  points->SetDataTypeToDouble();
  for (int32_t v = 0; v < s.GetNumVertices(); ++v) points->InsertNextPoint(s.GetVertices() + 3 * v);
  vtkNew<vtkCellArray> cells;
  for (int32_t t = 0; t < s.GetNumTriangles(); ++t) {
    const vtkIdType ids[3] = {s.GetTriangles()[3 * t], s.GetTriangles()[3 * t + 1], s.GetTriangles()[3 * t + 2]};
    cells->InsertNextCell(3, ids);
  }
  vtkNew<vtkPolyData> poly;
  poly->SetPoints(points);
  poly->SetPolys(cells);
  vtkNew<vtkCellLocator> locator;
  locator->SetDataSet(poly);
  locator->BuildLocator();
  size_t i = 0;
  double closest[3], d2;
  vtkIdType cell;
  int sub;
  for (auto _ : state) {
    auto p = mesh->path[i++ % mesh->path.size()];
    locator->FindClosestPoint(p.data(), closest, cell, sub, d2);
    benchmark::DoNotOptimize(d2);
  }
}

BENCHMARK_CAPTURE(Barycentric, icosphere_20480, &IcosphereMesh());
BENCHMARK_CAPTURE(VtkCellLocator, icosphere_20480, &IcosphereMesh());
// The public file's benchmarks exist only where the real data is.
[[maybe_unused]] const bool kRearCaseRegistered = [] {
  Mesh* mesh = RearCaseMesh();
  if (!mesh) {
    std::fprintf(stderr, "rear_case.stl not found below $OSMIRA_REALDATA: its benchmarks are skipped\n");
    return false;
  }
  benchmark::RegisterBenchmark("Barycentric/rear_case", Barycentric, mesh);
  benchmark::RegisterBenchmark("VtkCellLocator/rear_case", VtkCellLocator, mesh);
  return true;
}();

/// A plate of 2 n^2 triangles of side `width`, in z = 0, normals up.
std::unique_ptr<STLSurfacebarycentric> Plate(int n, double width) {
  std::vector<double> v;
  std::vector<int32_t> t;
  const double h = width / n;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) v.insert(v.end(), {i * h - width / 2, j * h - width / 2, 0.0});
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      t.insert(t.end(), {a, b, d, a, d, c});
    }
  return MakeSurface(v, t, 3 * h * std::sqrt(2.0));
}

/// One contact evaluation with force of the 20,480-triangle sphere pressed
/// into the 20,000-triangle plate; the argument sets the depth, so the
/// number of vertices in contact (reported as a counter).
void Contact(benchmark::State& state) {
  static auto sphere = Icosphere(5, 0.1);
  static auto plate = Plate(100, 0.5);
  const double h = 0.1 * double(state.range(0)) / 1000.0;
  AMech::ASurfSurfKinVertexDist kin(*sphere, *plate, nullptr, 0.0, 1.0);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, zero[3] = {0, 0, 0};
  kin.SetSlavePose(zero, identity, false);
  AMech::ContactLoad load;
  int step = 0;
  // The first evaluation sizes the contact's reused storage; the steady
  // state allocates nothing.
  const double start[3] = {0, 0, 0.1 - h};
  kin.SetMasterPose(start, identity, false);
  kin.ComputeContactForce(1000.0, 0, load, false);
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    // A small motion each time, so that every iteration evaluates anew.
    const double r[3] = {1e-6 * (step & 1), 0, 0.1 - h};
    ++step;
    kin.SetMasterPose(r, identity, false);
    kin.ComputeContactForce(1000.0, 0, load, false);
    benchmark::DoNotOptimize(load.force[2]);
  }
  state.counters["allocs_per_call"] =
      double(osmira::bench::gAllocations.load() - before) / double(std::max<int64_t>(state.iterations(), 1));
  state.counters["contact_vertices"] = kin.GetNumContactPoints();
}
BENCHMARK(Contact)->Arg(15)->Arg(30)->Arg(60)->Arg(90)->Unit(benchmark::kMicrosecond);

}  // namespace
