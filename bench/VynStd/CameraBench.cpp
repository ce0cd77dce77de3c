// The per-update cost of 100 look-at cameras attached to frames: their pose
// (UpdateCameraPose) and the view record (WriteView), against Eigen
// computing the same look-at rotations and quaternions from the same points.
// Target: the cameras take at most twice Eigen's time and allocate nothing
// ("allocations" is the number of heap allocations per iteration).

#include <benchmark/benchmark.h>

#include <Eigen/Geometry>
#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "VynScript/Parser/AData.h"
#include "VynScript/SceneView.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/Camera.h"
#include "bench/VynStd/BenchRoots.h"
#include "bench/math/CountingMalloc.h"
#include "math/Rotation3x3.h"

using osmira::bench::gAllocations;

namespace {

constexpr int kCameras = 100;

AMemberAttributes Attributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal);
}

// A frame with a fixed pose, worked out once in the constructor, so the overridden getters only
// hand out pointers to its own arrays. Those pointers stay valid as long as the frame lives.
class PosedFrame : public Vyn3DObject {
 public:
  PosedFrame(VynFolder* owner, const char* name, const Eigen::Quaterniond& q, const Eigen::Vector3d& p)
      : Vyn3DObject(owner, ACollectedStr::Get(name), Attributes()) {
    // The class has no runtime record of its own and presents itself under that of its base.
    SetRuntimeClass(Vyn3DObject::RuntimeClass());
    const Eigen::Matrix3d R = q.toRotationMatrix();
    // Stored row by row, so R(1, 2) lands in axes_[5]. Columns of the matrix are the frame's axes
    // in global coordinates.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) axes_[3 * i + j] = R(i, j);
    for (int i = 0; i < 3; ++i) position_[i] = p[i];
    // Derived from axes_, so it has to follow the loop that fills them.
    AMath::Amatrix2eulerpar(axes_, euler_);
  }
  const double* GetPosition() const override { return position_; }
  const double* GetAxes() const override { return axes_; }
  const double* GetEulerParameters() const override { return euler_; }

 private:
  double position_[3];
  double axes_[9];
  double euler_[4];
};

// Both benchmarks build their scene here. The generator's fixed seed gives every Rig the same
// sequence of points.
struct Rig {
  Rig() : root(nullptr, ACollectedStr::Get("Root"), Attributes()) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> uniform(-2.0, 2.0);
    auto point = [&] { return Eigen::Vector3d(uniform(random), uniform(random), uniform(random)); };
    for (int k = 0; k < kCameras; ++k) {
      const std::string name = "F" + std::to_string(k);
      auto* frame =
          new PosedFrame(&root, name.c_str(), Eigen::Quaterniond(Eigen::Vector4d::Random()).normalized(), point());
      auto* camera = new VynCameraLookAt(frame, ACollectedStr::Get("Cam"), Attributes());
      camera->SetRuntimeClass(VynCameraLookAt::RuntimeClass());
      // A braced list is evaluated left to right, so the draws go to eye, look-at and up point in
      // that order, matching names[] below.
      const std::array<Eigen::Vector3d, 3> points{point(), point(), point()};
      const char* names[] = {"EyePoint", "LookAtPoint", "UpPoint"};
      for (int m = 0; m < 3; ++m) {
        AData* data = AsVynValue(camera->FindMemberByName(ACollectedStr::Get(names[m])))->GetData();
        for (int i = 0; i < 3; ++i) data->SetDouble(points[m][i], i);
      }
      frames.push_back(frame);
      cameras.push_back(camera);
      eyes.push_back(points[0]);
      centres.push_back(points[1]);
      ups.push_back(points[2]);
    }
  }
  // Declared ahead of root because members are constructed in this order: the global root is
  // installed before any object is built, and removed only after root is destroyed.
  fnbench::Roots roots;
  VynFolder root;
  std::vector<PosedFrame*> frames;
  std::vector<VynCameraLookAt*> cameras;
  std::vector<Eigen::Vector3d> eyes, centres, ups;
};

void BM_LookAtCameras(benchmark::State& state) {
  Rig rig;
  ASG::ASGView view;
  // Read after the rig is built, so set-up allocations stay out of the count.
  const int64_t before = gAllocations.load();
  for (auto _ : state) {
    for (VynCameraLookAt* camera : rig.cameras) {
      camera->UpdateCameraPose();
      camera->WriteView(view);
      benchmark::DoNotOptimize(view);
    }
  }
  // Averaged over iterations, each covering all 100 cameras: 200 allocations in 50 iterations show
  // as 4.
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LookAtCameras);

// The same rotations and quaternions in Eigen: points to global, the three
// axes, the matrix and its quaternion.
void BM_EigenLookAt(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    for (int k = 0; k < kCameras; ++k) {
      const double* A = rig.frames[k]->GetAxes();
      const double* P = rig.frames[k]->GetPosition();
      // Eigen matrices are column-major by default, so RowMajor is needed to read the layout of
      // GetAxes; without it R would be the transpose.
      const Eigen::Map<const Eigen::Matrix<double, 3, 3, Eigen::RowMajor>> R(A);
      const Eigen::Map<const Eigen::Vector3d> t(P);
      const Eigen::Vector3d e = R * rig.eyes[k] + t, c = R * rig.centres[k] + t, u = R * rig.ups[k] + t;
      // The z axis points from the look-at point back to the eye. With e = (0, 0, 5), c = (0, 0,
      // 0) and u = (0, 1, 0), z is (0, 0, 1), x is (1, 0, 0) and M is the identity.
      const Eigen::Vector3d z = (e - c).normalized();
      const Eigen::Vector3d x = (u - c).cross(z).normalized();
      Eigen::Matrix3d M;
      // The vectors become the columns of M. The middle one needs no normalizing, since z and x
      // are perpendicular unit vectors.
      M << x, z.cross(x), z;
      Eigen::Quaterniond q(M);
      benchmark::DoNotOptimize(q);
    }
  }
}
BENCHMARK(BM_EigenLookAt);

}  // namespace
