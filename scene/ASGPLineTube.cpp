// The tube: records from the point lists, the 12-sided mesh, and its
// OpenSceneGraph arrays, refilled in place on every rebuild.
#include <algorithm>
#include <cmath>
#include <memory>
#include <osg/Geometry>
#include <osg/Material>
#include <type_traits>

#include "math/opt/KernelClones.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPLine.h"
#include "scene/CGeometryOSG.h"
#include "scene/TubeMeshAngles.h"

namespace asg {

namespace tubemesh {

using Vec = std::array<double, 3>;

constexpr double kPi = 3.14159265358979323846;

Vec Add(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Scale(const Vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Norm(const Vec& a) { return std::sqrt(Dot(a, a)); }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Below this a direction cannot be normalised without amplifying noise
// into NaN or a random frame.
constexpr double kTiny = 1e-12;

inline Vec Normalised(const Vec& a, const Vec& fallback) {
  const double length = Norm(a);
  return length > kTiny ? Scale(a, 1.0 / length) : fallback;
}

// Vectors close to unit length are left exactly as they are.
inline Vec Renormalised(const Vec& a, const Vec& fallback) {
  const double length = Norm(a);
  if (length >= 0.9999 && length <= 1.0001) return a;
  return length > kTiny ? Scale(a, 1.0 / length) : fallback;
}

// The axis least aligned with the direction.
Vec AuxiliaryAxis(const Vec& q) {
  if (std::abs(q[1]) > std::abs(q[2])) return {0, 0, 1};
  if (std::abs(q[0]) > std::abs(q[1])) return {0, 1, 0};
  return {1, 0, 0};
}

// Position in the emission order of the ring vertex at 30 j degrees: the
// ring is emitted as 0, 180, 30, 210, ... degrees.
constexpr int EmissionSlot(int j) { return j < 6 ? 2 * j : 2 * (j - 6) + 1; }

// The offsets from a ring's first vertex of its loop, from 180 degrees
// round to 180 again.
constexpr std::array<int, 13> kLoop = [] {
  std::array<int, 13> loop{};
  for (int m = 0; m < 13; ++m) loop[m] = EmissionSlot((m + 6) % 12);
  return loop;
}();

// The loop position of the next ring that a strip joins to loop position
// m of a ring, when the next ring is turned by t twelfths.
constexpr int TwistedPosition(int m, int t) {
  int j = m + t;
  if (j >= 13) j -= 12;
  if (j < 0) j += 12;
  return j;
}

// The codes of the end fans in a tube's record of its sets (CGeometryOSG);
// a strip's code is its twist.
constexpr signed char kStartFan = 100;
constexpr signed char kEndFan = 101;

// A strip's offsets from the first vertices of its two rings, alternating
// between the ring and the next one, for each twist of -6 to 6 twelfths of
// the next ring (the turns atan2 can give).
constexpr int kMaxTwist = 6;
using StripOffsets = std::array<uint32_t, 26>;
constexpr std::array<StripOffsets, 2 * kMaxTwist + 1> kStripOffsets = [] {
  std::array<StripOffsets, 2 * kMaxTwist + 1> strips{};
  for (int t = -kMaxTwist; t <= kMaxTwist; ++t) {
    for (int m = 0; m < 13; ++m) {
      strips[t + kMaxTwist][2 * m] = static_cast<uint32_t>(kLoop[m]);
      strips[t + kMaxTwist][2 * m + 1] = static_cast<uint32_t>(kLoop[TwistedPosition(m, t)]);
    }
  }
  return strips;
}();

// The strip from the loop of the ring whose first vertex is a to the next
// ring's (first vertex b), turned by t twelfths. Index is uint32_t while
// every vertex index is known to fit, else uint64_t, in which a negative
// first vertex wraps round as the int sums did.
template <class Index>
[[gnu::always_inline]] inline void FillStrip(Index a, Index b, int t, std::array<Index, 26>& strip) {
  if (t >= -kMaxTwist && t <= kMaxTwist) {
    // Offsets from a table onto a, b, a, b, ..., which the compiler adds
    // four at a time.
    const StripOffsets& offsets = kStripOffsets[t + kMaxTwist];
    for (size_t m = 0; m < 24; m += 4) {
      strip[m] = a + static_cast<Index>(offsets[m]);
      strip[m + 1] = b + static_cast<Index>(offsets[m + 1]);
      strip[m + 2] = a + static_cast<Index>(offsets[m + 2]);
      strip[m + 3] = b + static_cast<Index>(offsets[m + 3]);
    }
    strip[24] = a + static_cast<Index>(offsets[24]);
    strip[25] = b + static_cast<Index>(offsets[25]);
    return;
  }
  for (int m = 0; m <= 12; ++m) {
    strip[2 * static_cast<size_t>(m)] = a + static_cast<Index>(kLoop[m]);
    strip[2 * static_cast<size_t>(m) + 1] = b + static_cast<Index>(kLoop[TwistedPosition(m, t)]);
  }
}

// One ring's positions and normals in single precision, in the arrays'
// order (x, y, z of each slot in emission order), from the ring angles'
// cosines and sines laid out alike: u = S cos + R (s sin), position =
// P + u r, the very expressions of the per-vertex path. Four slots a pass,
// so that a processor with four-double vectors takes three of each
// coordinate at a time; without contraction every clone rounds alike.
OSMIRA_CLONED_KERNEL void WriteRingVertices(const double* __restrict cosines, const double* __restrict sines,
                                            const Vec& S, const Vec& R, const Vec& P, double s, double r,
                                            float* __restrict positions, float* __restrict normals) {
  double s12[12];
  double r12[12];
  double p12[12];
  for (int e = 0; e < 12; ++e) {
    s12[e] = S[e % 3];
    r12[e] = R[e % 3];
    p12[e] = P[e % 3];
  }
  for (int b = 0; b < 36; b += 12) {
    for (int e = 0; e < 12; ++e) {
      const double stretched = s * sines[b + e];
      const double u = s12[e] * cosines[b + e] + r12[e] * stretched;
      positions[b + e] = static_cast<float>(p12[e] + u * r);
      normals[b + e] = static_cast<float>(u);
    }
  }
}

}  // namespace tubemesh

struct ASGPLine3D::OsgArrays {
  osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
  osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
  osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array;
  std::vector<osg::ref_ptr<osg::DrawElementsUInt>> sets;
  /// What each set holds, as CGeometryOSG records it: the sets are the
  /// tube's alone, and only its builds write them.
  std::vector<signed char> record;
};

// The lists live only through one build. Kept per tube they were some forty
// cache lines a tube, which a scene of hundreds of tubes walked afresh at
// every refresh.
struct ASGPLine3D::ATubeWork {
  using Vec = std::array<double, 3>;
  std::vector<Vec> P_, D_, Q_, R_, S_;
  std::vector<double> L_, A_;
  /// 0 bend, 1 straight, 2 fold-back.
  std::vector<int> kinds_;
  /// Each ring's first vertex index; its twelve follow in emission order.
  std::vector<int> ringFirst_;
  /// Held by a build under way.
  bool busy = false;

  void Resize(size_t n) {
    for (auto* list : {&P_, &D_, &Q_, &R_, &S_}) list->resize(n);
    L_.resize(n);
    A_.resize(n);
    kinds_.resize(n);
    ringFirst_.resize(n);
  }
  /// Turns the segments D_ (of lengths L_, the longest lmax) into
  /// directions.
  void ComputeDirections(size_t n, double lmax);
  void ClassifyPoints(size_t n);
  void FrameStraightPoints(size_t n);
};

ASGPLine3D::ASGPLine3D(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag)
    : ASGPLine2D(container, parent, groupFlag), arrays_(new OsgArrays) {
  SetGeodeMode(GL_LIGHTING, true);
}

ASGPLine3D::~ASGPLine3D() {
  if (tube_) tube_->unref();
  delete arrays_;
}

// ---- Node life ----

void ASGPLine3D::SetTransparency(double opacity, uint32_t view, uint32_t mode) {
  ASGPLine2D::SetTransparency(opacity, view, mode);
  SetDirty(true);
  if (ASGContainer* c = GetContainer()) Update(c->IsFullUpdate(), c->GetUpdateMode2(), c->GetUpdateMode3());
}

void ASGPLine3D::SetUseSharedMaterial(bool on) {
  ASGPLine2D::SetUseSharedMaterial(on);
  SetDirty(true);
  if (ASGContainer* c = GetContainer()) Update(c->IsFullUpdate(), c->GetUpdateMode2(), c->GetUpdateMode3());
}

void ASGPLine3D::ReapplyMaterial() {
  if (!GetAppliedState().sharedMaterial || !GetDrawable() || !GetContainer()) return;
  if (osg::Material* shared = GetContainer()->GetSharedMaterial())
    GetDrawable()->getOrCreateStateSet()->setAttribute(shared, osg::StateAttribute::ON);
}

void ASGPLine3D::Update(bool full, bool flag2, bool flag3) {
  // Hidden: the step's input is taken now, so that the mesh made when the
  // tube is shown is the one this step would have drawn. Only the kept
  // tube waits: a drawable that comes takes material, faces and bin from
  // the view records, which is left to a full rebuild.
  if ((full || IsDirty()) && !GetAppliedState().visible && GetDrawable()) {
    TakeStepInput();
    meshPending_ = true;
    SetDirty(false);
    return;
  }
  ASGPLine2D::Update(full, flag2, flag3);
}

void ASGPLine3D::ApplyVisible(bool on) {
  ASGPLine2D::ApplyVisible(on);
  if (on) FinishPendingMesh();
}

void ASGPLine3D::AppendBoundingSpheres(std::vector<BoundingSphere>& list, bool visibleOnly, double minSize) {
  RefreshPendingBounds();
  ASGPLine2D::AppendBoundingSpheres(list, visibleOnly, minSize);
}

std::vector<BoundingSphere> ASGPLine3D::GetBoundingSpheres(bool visibleOnly, double minSize) {
  RefreshPendingBounds();
  return ASGPLine2D::GetBoundingSpheres(visibleOnly, minSize);
}

// A shown measure label takes its place from the box of the whole model,
// hidden drawings included, once per evaluation: meshing every hidden tube
// for it cost as much as drawing them.
void ASGPLine3D::RefreshPendingBounds() {
  if (meshPending_) ComputeBound();
}

void ASGPLine3D::FinishPendingMesh() {
  if (!meshPending_) return;
  meshPending_ = false;
  const std::vector<TubePoint>& records = ComputeTubeRecords();
  PlaceGeometry(records.size() < 2 ? nullptr : BuildTubeGeometry(records));
}

void ASGPLine3D::Rebuild() {
  meshPending_ = false;
  PlaceGeometry(CreateGeometry());
}

void ASGPLine3D::PlaceGeometry(osg::Geometry* geometry) {
  // The kept geometry was refilled in place: only a change between having
  // a drawable and not touches the geodes.
  if (geometry == GetDrawable()) return;
  ReplaceDrawable(geometry);
  if (!geometry) return;
  // A primitive not yet shown in any view takes the material as view 1's.
  const uint32_t view = GetCurrentView() != 0 ? GetCurrentView() : 1;
  if (GetStoredMaterial() && !GetAppliedState().sharedMaterial) SetMaterial(*GetStoredMaterial(), view, 0);
  AddDrawable(geometry);
  geometry->getOrCreateStateSet()->setMode(GL_NORMALIZE, osg::StateAttribute::ON);
  SetFaceMode(GetFaceMode());
  ApplyTransparencyBin();
}

osg::Geometry* ASGPLine3D::CreateGeometry() {
  TakeStepInput();
  const std::vector<TubePoint>& records = ComputeTubeRecords();
  if (records.size() < 2) return nullptr;
  return BuildTubeGeometry(records);
}

const std::vector<TubePoint>& ASGPLine3D::ComputeTubeRecords() {
  const std::vector<Colour>& colours = GetColours();
  const bool coloured = !colours.empty() && colours[0][0] >= -0.5;
  const double opacity = GetAppliedState().material.GetOpacity();
  const std::vector<Point>& points = Points();
  const std::vector<double>& widths = GetWidths();
  records_.resize(points.size());
  double width = 1.0;
  for (size_t i = 0; i < points.size(); ++i) {
    TubePoint& r = records_[i];
    r.position = points[i];
    r.colour = coloured ? std::array<double, 4>{colours[i][0], colours[i][1], colours[i][2], opacity}
                        : std::array<double, 4>{0, 0, 0, 0};
    if (widths[i] > -0.01) width = widths[i];
    r.width = width;
  }
  return records_;
}

void ASGPLine3D::EnsureTubeGeometry() {
  if (tube_) return;
  tube_ = new osg::Geometry;
  tube_->ref();
  // The tube changes on every recorded step: buffer objects, not lists.
  tube_->setUseDisplayList(false);
  tube_->setUseVertexBufferObjects(true);
  tube_->setDataVariance(osg::Object::DYNAMIC);
  tube_->setVertexArray(arrays_->vertices.get());
  tube_->setNormalArray(arrays_->normals.get(), osg::Array::BIND_PER_VERTEX);
}

osg::Geometry* ASGPLine3D::BuildTubeGeometry(const std::vector<TubePoint>& records) {
  EnsureTubeGeometry();
  CGeometryOSG output(arrays_->vertices.get(), arrays_->normals.get(), arrays_->colours.get(), &arrays_->sets,
                      &arrays_->record);
  BuildTubeMesh(records, output);
  output.Close();
  if (output.colourFlag == 1) {
    if (tube_->getColorArray() != arrays_->colours.get())
      tube_->setColorArray(arrays_->colours.get(), osg::Array::BIND_PER_VERTEX);
  } else if (tube_->getColorArray()) {
    tube_->setColorArray(nullptr);
  }
  const size_t used = output.GetUsedSets();
  bool same = tube_->getNumPrimitiveSets() == used;
  for (size_t i = 0; same && i < used; ++i) same = tube_->getPrimitiveSet(static_cast<unsigned>(i)) == arrays_->sets[i];
  if (!same) {
    tube_->removePrimitiveSet(0, tube_->getNumPrimitiveSets());
    for (size_t i = 0; i < used; ++i) tube_->addPrimitiveSet(arrays_->sets[i].get());
  }
  MarkArraysChanged();
  tube_->dirtyBound();
  if (GetAppliedState().sharedMaterial && GetContainer() && GetContainer()->GetSharedMaterial())
    tube_->getOrCreateStateSet()->setAttribute(GetContainer()->GetSharedMaterial(), osg::StateAttribute::ON);
  ComputeBound();
  return tube_;
}

// The three arrays share the tube's vertex buffer object, whose dirty()
// walks the buffers of every graphics context the program may open: each
// array's change is counted, and the shared buffer is marked once, as three
// dirty() calls would leave them. An array with a callback of its own, or on
// a buffer of its own, takes its dirty() call.
void ASGPLine3D::MarkArraysChanged() {
  osg::BufferData* const arrays[3] = {arrays_->vertices.get(), arrays_->normals.get(), arrays_->colours.get()};
  osg::BufferObject* const shared = arrays[0]->getBufferObject();
  for (osg::BufferData* array : arrays) {
    if (array->getModifiedCallback() || array->getBufferObject() != shared) {
      array->dirty();
      continue;
    }
    array->setModifiedCount(array->getModifiedCount() + 1);
  }
  if (shared) shared->dirty();
}

// ---- The mesh ----

void ASGPLine3D::ATubeWork::ComputeDirections(size_t n, double lmax) {
  using namespace tubemesh;
  const double eps = 1e-4 * lmax;
  for (size_t k = 0; k + 1 < n; ++k)
    if (L_[k] >= eps) D_[k] = Scale(D_[k], 1.0 / L_[k]);
  // A short segment takes its direction from its neighbours, weighted by
  // how far the next long segment is.
  size_t g = 0;
  for (size_t k = 0; k + 1 < n; ++k) {
    if (L_[k] >= eps) continue;
    if (g <= k) {
      g = k + 1;
      while (g + 1 < n && L_[g] < eps) ++g;
    }
    if (g + 1 >= n) {
      D_[k] = D_[k - 1];
      continue;
    }
    const double f = k > 0 ? 1.0 : 0.0;
    const double w = static_cast<double>(g - k);
    const Vec before = k > 0 ? D_[k - 1] : Vec{0, 0, 0};
    D_[k] = Scale(Add(Scale(before, f), Scale(D_[g], w)), 1.0 / (f + w));
  }
}

void ASGPLine3D::ATubeWork::ClassifyPoints(size_t n) {
  using namespace tubemesh;
  A_[0] = 0.0;
  Q_[0] = D_[0];
  kinds_[0] = 1;
  for (size_t k = 1; k + 1 < n; ++k) {
    const Vec& a = D_[k - 1];
    const Vec& b = D_[k];
    A_[k] = HalfBendAngle(Norm(Cross(a, b)), Dot(a, b));
    kinds_[k] = 1;
    Q_[k] = a;
    if (!(A_[k] > 1e-4)) continue;
    const Vec bisector = Add(a, b);
    if (Norm(bisector) <= kTiny * (Norm(a) + Norm(b))) {
      // Folds back on itself: no bisector, so the frame comes from the
      // incoming direction once the straight points are framed.
      kinds_[k] = 2;
      continue;
    }
    kinds_[k] = 0;
    Q_[k] = Normalised(bisector, a);
    R_[k] = Normalised(Sub(b, a), AuxiliaryAxis(Q_[k]));
    S_[k] = Renormalised(Cross(Q_[k], R_[k]), AuxiliaryAxis(Q_[k]));
  }
  A_[n - 1] = 0.0;
  Q_[n - 1] = D_[n - 2];
  kinds_[n - 1] = 1;
}

void ASGPLine3D::ATubeWork::FrameStraightPoints(size_t n) {
  using namespace tubemesh;
  size_t bend = 0;  // the first bend after k, n when there is none
  for (size_t k = 0; k < n; ++k) {
    if (kinds_[k] == 0) continue;
    if (bend <= k) {
      bend = k + 1;
      while (bend < n && kinds_[bend] != 0) ++bend;
    }
    const Vec& q = Q_[k];
    if (k == 0 && bend < n) {
      S_[0] = S_[bend];
    } else if (k == 0) {
      const Vec r = Normalised(Cross(AuxiliaryAxis(q), q), {1, 0, 0});
      S_[0] = Renormalised(Cross(q, r), AuxiliaryAxis(q));
    } else if (bend < n) {
      double t = 0.0;
      for (size_t i = k + 1; i < bend; ++i) t += L_[i];
      const double sum = L_[k] + t;
      // A zero-length segment right before the bend leaves no weight.
      S_[k] = sum > 0.0 ? Renormalised(Scale(Add(Scale(S_[k - 1], L_[k]), Scale(S_[bend], t)), 1.0 / sum), S_[k - 1])
                        : S_[k - 1];
    } else {
      S_[k] = S_[k - 1];
    }
    if (kinds_[k] == 2) {
      R_[k] = Renormalised(Scale(D_[k - 1], -1.0), AuxiliaryAxis(S_[k]));
      Q_[k] = Renormalised(Cross(R_[k], S_[k]), AuxiliaryAxis(R_[k]));
      continue;
    }
    Vec r = Cross(S_[k], q);
    if (Norm(r) <= kTiny * Norm(q)) {
      // The carried frame lies along the line: start a fresh one.
      r = Cross(AuxiliaryAxis(q), q);
      S_[k] = Renormalised(Cross(q, r), AuxiliaryAxis(q));
      r = Cross(S_[k], q);
    }
    R_[k] = Renormalised(r, AuxiliaryAxis(q));
  }
}

template <class Output>
void ASGPLine3D::EmitRings(const std::vector<TubePoint>& records, ATubeWork& work, Output& output) {
  using namespace tubemesh;
  const std::vector<Vec>& S_ = work.S_;
  const std::vector<Vec>& R_ = work.R_;
  const std::vector<Vec>& P_ = work.P_;
  const std::vector<double>& A_ = work.A_;
  std::vector<int>& ringFirst_ = work.ringFirst_;
  static constexpr int kOrder[12] = {0, 6, 1, 7, 2, 8, 3, 9, 4, 10, 5, 11};
  // The twelve ring angles are the same for every ring and every build,
  // kept three times over (once per coordinate) in the order the vertices
  // are written: x, y, z of slot 0, then of slot 1, ...
  struct ARing {
    std::array<double, 36> cos;
    std::array<double, 36> sin;
  };
  static const ARing kRing = [] {
    ARing ring{};
    for (int slot = 0; slot < 12; ++slot) {
      const double phi = kOrder[slot] * kPi / 6.0;
      for (int i = 0; i < 3; ++i) {
        ring.cos[3 * slot + i] = std::cos(phi);
        ring.sin[3 * slot + i] = std::sin(phi);
      }
    }
    return ring;
  }();
  // An output that lends its arrays gets every ring in one block.
  const TubeVertexBlock block = output.AppendVertices(12 * records.size());
  for (size_t k = 0; k < records.size(); ++k) {
    const double h = A_[k] / 2.0;
    // A straight point's angle is mostly exactly 0 (HalfBendAngle), whose
    // stretch is 1 without a cosine.
    const double s = h == 0.0 ? 1.0 : h <= kPi / 2.0 ? 1.0 / std::cos(h) : 1.0;
    const double r = records[k].width / 2.0;
    const std::array<double, 4>& colour = records[k].colour;
    // A vertex at a time (an output without arrays), two slots (six
    // values) a pass; each value is the same expression as
    // WriteRingVertices' u = S cos + R (s sin), position = P + u r.
    const Vec& S = S_[k];
    const Vec& R = R_[k];
    const Vec& P = P_[k];
    const double s6[6] = {S[0], S[1], S[2], S[0], S[1], S[2]};
    const double r6[6] = {R[0], R[1], R[2], R[0], R[1], R[2]};
    const double p6[6] = {P[0], P[1], P[2], P[0], P[1], P[2]};
    const auto twoSlots = [&](int b, double* u, double* position) {
      for (int e = 0; e < 6; ++e) {
        const double stretched = s * kRing.sin[b + e];
        u[e] = s6[e] * kRing.cos[b + e] + r6[e] * stretched;
        position[e] = p6[e] + u[e] * r;
      }
    };
    int first = 0;
    if (block.positions) {
      const size_t at = 12 * k;
      float* positions = block.positions + 3 * at;
      float* normals = block.normals + 3 * at;
      float* colours = block.colours + 4 * at;
      WriteRingVertices(kRing.cos.data(), kRing.sin.data(), S, R, P, s, r, positions, normals);
      const float rgba[4] = {static_cast<float>(colour[0]), static_cast<float>(colour[1]),
                             static_cast<float>(colour[2]), static_cast<float>(colour[3])};
      for (int slot = 0; slot < 12; ++slot)
        for (int i = 0; i < 4; ++i) colours[4 * slot + i] = rgba[i];
      first = block.first + static_cast<int>(at);
    } else {
      std::array<double, 36> u;
      std::array<double, 36> position;
      for (int b = 0; b < 36; b += 6) twoSlots(b, u.data() + b, position.data() + b);
      for (int slot = 0; slot < 12; ++slot) {
        TubeVertex v;
        v.position = {position[3 * slot], position[3 * slot + 1], position[3 * slot + 2]};
        v.normal = {u[3 * slot], u[3 * slot + 1], u[3 * slot + 2]};
        v.colour = colour;
        const int index = output.AddVertex(v);
        if (slot == 0) first = index;
      }
    }
    ringFirst_[k] = first;
  }
}

template <class Output>
void ASGPLine3D::EmitStrips(size_t n, ATubeWork& work, Output& output) {
  using namespace tubemesh;
  const std::vector<Vec>& S_ = work.S_;
  const std::vector<Vec>& R_ = work.R_;
  const std::vector<int>& ringFirst_ = work.ringFirst_;
  // An output's vertex indices start at 0; one that gave negative ones gets
  // them as the wide indices they always were, and refuses them.
  const bool narrow = *std::min_element(ringFirst_.begin(), ringFirst_.begin() + static_cast<long>(n)) >= 0;
  for (size_t k = 0; k + 1 < n; ++k) {
    const double y = std::clamp(Dot(S_[k], R_[k + 1]), -1.0, 1.0);
    const double x = std::clamp(Dot(S_[k], S_[k + 1]), -1.0, 1.0);
    const int t = RingTwistSteps(y, x);
    if (narrow) {
      std::array<uint32_t, 26> strip;
      if constexpr (std::is_same_v<Output, CGeometryOSG>) {
        // Set k joining the rings at their own places: its twist tells all
        // it holds.
        const bool coded = ringFirst_[k] == static_cast<int>(12 * k) && ringFirst_[k + 1] == ringFirst_[k] + 12 &&
                           t >= -kMaxTwist && t <= kMaxTwist && output.GetUsedSets() == k;
        const auto code = static_cast<signed char>(t);
        if (coded && output.HoldsSet(code)) continue;
        FillStrip(static_cast<uint32_t>(ringFirst_[k]), static_cast<uint32_t>(ringFirst_[k + 1]), t, strip);
        output.AddStrip32(strip);
        if (coded) output.NoteSet(code);
      } else {
        FillStrip(static_cast<uint32_t>(ringFirst_[k]), static_cast<uint32_t>(ringFirst_[k + 1]), t, strip);
        output.BeginPrimitiveSet(2, 30);
        output.AddIndices32(strip.data(), strip.size());
      }
    } else {
      output.BeginPrimitiveSet(2, 30);
      std::array<uint64_t, 26> strip;
      FillStrip(static_cast<uint64_t>(ringFirst_[k]), static_cast<uint64_t>(ringFirst_[k + 1]), t, strip);
      output.AddIndices(strip.data(), strip.size());
    }
  }
}

template <class Output>
void ASGPLine3D::EmitCaps(const std::vector<TubePoint>& records, ATubeWork& work, Output& output) {
  using namespace tubemesh;
  const std::vector<Vec>& P_ = work.P_;
  const std::vector<Vec>& D_ = work.D_;
  const std::vector<int>& ringFirst_ = work.ringFirst_;
  const size_t n = records.size();
  const size_t ends[2] = {0, n - 1};
  for (size_t end : ends) {
    TubeVertex centre;
    centre.position = P_[end];
    centre.normal = end == 0 ? Scale(D_[0], -1.0) : D_[n - 2];
    centre.colour = records[end].colour;
    std::array<uint64_t, 14> fan;
    if constexpr (std::is_same_v<Output, CGeometryOSG>) {
      // Set n - 1 (n) holds the fan round the ring at its own place from
      // the centre after every ring (after that one), at an index that the
      // set's place and the end give.
      fan[0] = static_cast<uint64_t>(output.AddVertex(centre));
      const size_t set = end == 0 ? n - 1 : n;
      const bool coded = output.GetUsedSets() == set && ringFirst_[end] == static_cast<int>(12 * end) &&
                         fan[0] == 12 * n + (end == 0 ? 0 : 1);
      const signed char code = end == 0 ? kStartFan : kEndFan;
      if (coded && output.HoldsSet(code)) continue;
      output.BeginPrimitiveSet(1, 7);
      for (size_t m = 0; m < 13; ++m) fan[m + 1] = static_cast<uint64_t>(ringFirst_[end] + kLoop[m]);
      output.AddIndices(fan.data(), fan.size());
      if (coded) output.NoteSet(code);
    } else {
      output.BeginPrimitiveSet(1, 7);
      fan[0] = static_cast<uint64_t>(output.AddVertex(centre));
      for (size_t m = 0; m < 13; ++m) fan[m + 1] = static_cast<uint64_t>(ringFirst_[end] + kLoop[m]);
      output.AddIndices(fan.data(), fan.size());
    }
  }
}

void ASGPLine3D::BuildTubeMesh(const std::vector<TubePoint>& records, CGeometryBase& output) {
  using namespace tubemesh;
  output.colourFlag = 1;
  const size_t n = records.size();
  if (n < 2) return;
  // An output that builds another tube from within its calls finds the
  // thread's lists in use and gets lists of its own.
  thread_local ATubeWork shared;
  std::unique_ptr<ATubeWork> own;
  ATubeWork& work = shared.busy ? *(own = std::make_unique<ATubeWork>()) : shared;
  struct AHold {
    ATubeWork& work;
    ~AHold() { work.busy = false; }
  } hold{work};
  work.busy = true;
  work.Resize(n);
  std::vector<Vec>& P_ = work.P_;
  std::vector<Vec>& D_ = work.D_;
  std::vector<double>& L_ = work.L_;
  for (size_t k = 0; k < n; ++k) P_[k] = records[k].position;
  // The segments and their lengths, which the directions start from.
  double lmax = 0.0;
  for (size_t k = 0; k + 1 < n; ++k) {
    D_[k] = Sub(P_[k + 1], P_[k]);
    L_[k] = Norm(D_[k]);
    lmax = std::max(lmax, L_[k]);
  }
  if (lmax < 1e-6) return;
  work.ComputeDirections(n, lmax);
  work.ClassifyPoints(n);
  work.FrameStraightPoints(n);
  if (auto* arrays = dynamic_cast<CGeometryOSG*>(&output))
    EmitMesh(records, work, *arrays);
  else
    EmitMesh(records, work, output);
}

template <class Output>
void ASGPLine3D::EmitMesh(const std::vector<TubePoint>& records, ATubeWork& work, Output& output) {
  EmitRings(records, work, output);
  EmitStrips(records.size(), work, output);
  EmitCaps(records, work, output);
}

}  // namespace asg
