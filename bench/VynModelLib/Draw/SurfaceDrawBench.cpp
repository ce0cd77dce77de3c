// Surface drawings on a 20,000-triangle torus whose tube is a 20-sided
// prism (so that creasing has edges to keep):
// - BM_CreasedNormals: the corner arrays with creased normals (crease
//   angle 0.523), against VTK's vtkPolyDataNormals (feature angle 30
//   degrees, splitting on) on the same mesh in the same run when
//   libvtk9-dev is installed. Target: at most 1.5 times VTK.
// - BM_DynShapeRebuild: one rebuild of a dynamic-shape drawing whose RelPos
//   changes each step (copy, scale, transform, derived data, geometry).
//   Target: allocs_per_rebuild 0 after the first.
// - BM_StaticRefresh: the per-step refresh of a static surface drawing's
//   node. Target: at most 0.5 us.
// The model and the STL file are written beside the program.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/Draw/SurfaceCorners.h"
#include "VynModelLib/Draw/SurfaceDrawing.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynDrawSurf.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/math/CountingMalloc.h"
#include "mech/VynSurfFile.h"
#include "scene/ASGContainer.h"

#ifdef OSMIRA_BENCH_VTK
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#endif

namespace {

// Each of the 500 * 20 cells is split into two triangles, so both counts feed the facet count in
// the STL file and the load check in BM_CreasedNormals.
constexpr int kAround = 500;  // along the ring
constexpr int kTube = 20;     // around the tube: 2 * 500 * 20 = 20,000 triangles
const std::string kDir = osmira::bench::ProgramFolder();

// Three floats with no padding, 12 bytes, because WriteTorus copies the struct raw as one STL
// vertex.
struct APoint {
  float x, y, z;
};

// Ring radius 1.0 and tube radius 0.3: i = 0, j = 0 gives (1.3, 0, 0) and j = 10, halfway round
// the tube, gives a point at radius 0.7. Indices may run one past the end, where the angle has
// gone full circle.
APoint TorusPoint(int i, int j) {
  const double u = 2 * M_PI * i / kAround, v = 2 * M_PI * j / kTube;
  const double r = 1.0 + 0.3 * std::cos(v);
  return {float(r * std::cos(u)), float(r * std::sin(u)), float(0.3 * std::sin(v))};
}

// The torus as a binary STL file, faces outwards.
std::string WriteTorus() {
  const std::string path = kDir + "/draw_surface_bench.stl";
  std::ofstream out(path, std::ios::binary);
  char header[80] = "draw_surface_bench torus";
  out.write(header, 80);
  // The count is a 4-byte field straight after the 80-byte header, and it has to match the number
  // of facet calls below: two for each cell.
  const uint32_t count = 2u * kAround * kTube;
  out.write(reinterpret_cast<const char*>(&count), 4);
  // One record is 12 bytes of normal, 36 of vertices and 2 of attribute, 50 in all, so the file is
  // 84 + 50 * 20,000 = 1,000,084 bytes. The normal is left zero, which by STL convention leaves
  // the direction to the vertex order.
  const auto facet = [&](APoint a, APoint b, APoint c) {
    const float n[3] = {0, 0, 0};
    out.write(reinterpret_cast<const char*>(n), 12);
    for (const APoint& p : {a, b, c}) out.write(reinterpret_cast<const char*>(&p), 12);
    const uint16_t attribute = 0;
    out.write(reinterpret_cast<const char*>(&attribute), 2);
  };
  for (int i = 0; i < kAround; ++i)
    for (int j = 0; j < kTube; ++j) {
      const APoint a = TorusPoint(i, j), b = TorusPoint(i + 1, j), c = TorusPoint(i + 1, j + 1),
                   d = TorusPoint(i, j + 1);
      // Both halves share the diagonal a-c and keep the same winding. At i = j = 0, b lies along
      // +y and c along +y and +z, so the cross product points along +x, away from the tube.
      facet(a, b, c);
      facet(a, c, d);
    }
  return path;
}

// Writes and reads the mesh on the first call only; later calls return the same object, so both
// normals benchmarks work on identical vertices. The STL file stays on disk, and the model in
// Scene reads it too.
const AMech::CVynSurfFile_Implementation& Torus() {
  static std::unique_ptr<AMech::CVynSurfFile_Implementation> surface;
  if (!surface) {
    const std::string path = WriteTorus();
    const std::u16string wide(path.begin(), path.end());
    surface = std::make_unique<AMech::CVynSurfFile_Implementation>(wide);
    surface->ReadSTL(wide);
  }
  return *surface;
}

void BM_CreasedNormals(benchmark::State& state) {
  const AMech::CVynSurfFile_Implementation& torus = Torus();
  if (torus.GetNumTriangles() != 2 * kAround * kTube) {
    state.SkipWithError("the torus did not load");
    return;
  }
  drawlayout::ASurfaceCorners corners;
  for (auto _ : state) {
    // The angle is in radians: 0.523 is about 29.97 degrees, the counterpart of the 30 degrees
    // given to VTK.
    corners.Build(torus, {true, true, 0.523}, false);
    benchmark::DoNotOptimize(corners.GetNormals().data());
  }
  state.counters["triangles"] = torus.GetNumTriangles();
}
BENCHMARK(BM_CreasedNormals)->Unit(benchmark::kMillisecond);

#ifdef OSMIRA_BENCH_VTK
void BM_VtkPolyDataNormals(benchmark::State& state) {
  const AMech::CVynSurfFile_Implementation& torus = Torus();
  vtkNew<vtkPoints> points;
  for (int32_t v = 0; v < torus.GetNumVertices(); ++v) points->InsertNextPoint(torus.GetVertices() + 3 * v);
  vtkNew<vtkCellArray> cells;
  for (int32_t t = 0; t < torus.GetNumTriangles(); ++t) {
    // Copied one by one because vtkIdType can be wider than the mesh's own indices.
    const vtkIdType ids[3] = {torus.GetTriangles()[3 * t], torus.GetTriangles()[3 * t + 1],
                              torus.GetTriangles()[3 * t + 2]};
    cells->InsertNextCell(3, ids);
  }
  vtkNew<vtkPolyData> mesh;
  mesh->SetPoints(points);
  mesh->SetPolys(cells);
  vtkNew<vtkPolyDataNormals> normals;
  normals->SetInputData(mesh);
  normals->SetFeatureAngle(30.0);
  normals->SplittingOn();
  // The facets are already wound alike, so VTK's pass that reorders polygons is left out of the
  // timing.
  normals->ConsistencyOff();
  for (auto _ : state) {
    // Without this the pipeline would find its output up to date and Update would do no work after
    // the first iteration.
    normals->Modified();
    normals->Update();
    benchmark::DoNotOptimize(normals->GetOutput());
  }
}
BENCHMARK(BM_VtkPolyDataNormals)->Unit(benchmark::kMillisecond);
#endif

// Shared by the two drawing benchmarks and kept until the program ends. A null node tells them
// that the model did not load.
struct AScene {
  VynStdApp* app = nullptr;
  VynDrawSurfDynShape* moving = nullptr;
  VynDrawSurf* still = nullptr;
  asg::ASGContainer* container = nullptr;
  asg::ASGCompositeObject* root = nullptr;
  asg::ASGDrawSurf* movingNode = nullptr;
  asg::ASGDrawSurf* stillNode = nullptr;
};

AScene& Scene() {
  static AScene scene;
  // The app pointer is set before loading, so a failed load is not tried again: later calls get
  // the same scene with its null nodes.
  if (scene.app) return scene;
  // Called for its side effect: the STL file must exist before the model that names it is loaded.
  Torus();
  StartModelLibProgram();
  asg::InstallDrawNodeMakers();
  scene.app = new VynStdApp;
  const std::string path = kDir + "/draw_surface_bench.vyn";
  // The model names the STL without a folder, and both files lie in kDir. Scale, matrix and offset
  // all differ from the identity, so each stage of the rebuild changes the points.
  std::ofstream(path) << "Main = { VynFixedRefFrame Ground = {\n"
                         "  VynDrawSurfDynShape Moving = { FileName = \"draw_surface_bench.stl\";\n"
                         "    ScaleXYZ = {1.0, 1.0, 2.0};\n"
                         "    VynFunTransform3DLin Bend = { ScaleMat = {{1.0, 0.1, 0.0}, {0.0, 1.0, 0.0}, "
                         "{0.0, 0.0, 1.0}}; Offset = {0.0, 0.0, 0.1}; }; };\n"
                         "  VynDrawSurf Still = { FileName = \"draw_surface_bench.stl\"; };\n"
                         "}; };\n";
  scene.app->LoadModel(nullptr, path, "");
  std::remove(path.c_str());
  VynMainFolder& main = scene.app->UpdMainFolder();
  scene.moving = dynamic_cast<VynDrawSurfDynShape*>(main.FindObject("Ground.Moving"));
  scene.still = dynamic_cast<VynDrawSurf*>(main.FindObject("Ground.Still"));
  if (!scene.moving || !scene.still) return scene;
  scene.moving->Update();
  scene.still->Update();
  scene.container = new asg::ASGContainer;
  scene.root = new asg::ASGCompositeObject(scene.container, nullptr, false, true);
  scene.movingNode = dynamic_cast<asg::ASGDrawSurf*>(scene.moving->CreateSceneNode(scene.container, scene.root, false));
  scene.stillNode = dynamic_cast<asg::ASGDrawSurf*>(scene.still->CreateSceneNode(scene.container, scene.root, false));
  scene.root->AddChild(scene.movingNode);
  scene.root->AddChild(scene.stillNode);
  return scene;
}

void BM_DynShapeRebuild(benchmark::State& state) {
  AScene& scene = Scene();
  if (!scene.movingNode) {
    state.SkipWithError("the surface model did not load");
    return;
  }
  // The member is looked up once, outside the timed loop, so the search counts neither as time nor
  // as allocations.
  auto* relPos = static_cast<VynVec3*>(scene.moving->FindMemberByName(ACollectedStr("RelPos")));
  int step = 0;
  // The step rises before use, so x takes 0.001, 0.002 and so on, and no rebuild repeats the value
  // before it. The shape comes first because the node then draws from its result.
  const auto rebuild = [&] {
    relPos->GetData()->SetDouble(0.001 * ++step, 0);
    scene.moving->UpdateDynShape();
    scene.movingNode->Update(true, false, false);
  };
  rebuild();  // the first builds every buffer
  long allocations = 0;
  for (auto _ : state) {
    const long before = osmira::bench::gAllocations.load();
    rebuild();
    allocations += osmira::bench::gAllocations.load() - before;
  }
  // An average, not a rounded count: one allocation in 100 iterations shows as 0.01.
  state.counters["allocs_per_rebuild"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DynShapeRebuild)->Unit(benchmark::kMillisecond);

void BM_StaticRefresh(benchmark::State& state) {
  AScene& scene = Scene();
  if (!scene.stillNode) {
    state.SkipWithError("the surface model did not load");
    return;
  }
  // An untimed first update, so that whatever the node builds once stays out of the measurement.
  scene.stillNode->Update(true, false, false);
  for (auto _ : state) scene.stillNode->Update(true, false, false);
}
// Reported in nanoseconds, so the target of 0.5 us reads as 500.
BENCHMARK(BM_StaticRefresh)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
