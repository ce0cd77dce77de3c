// Where the mesh points of a wrapping line start: the initial shape from the
// model's vectors or point arrays, the straight chords, the re-seeding from
// the previous contacts and the prediction from the point velocities.
#include <algorithm>
#include <cmath>

#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSurface.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/VynValueClasses.h"

// Sets the mesh positions from which the contact solution starts. A reset goes through
// ClearOutputBuffer, which lays each segment along the model's point array if one is defined and
// along its vectors otherwise, while CallResetUpdateStamps ends with straight chords instead.
// ReseedFromContacts later spreads the points anew over the old contacts or moves them on by their
// velocities. The segments share the flat mesh arrays, each owning meshCount_ points from
// firstMesh_, and CopyToP copies one segment's part into the p_ value.
void VynKinSPLine::CopyToP(int k) {
  double* P = p_->GetData()->GetDoubleData();
  const int g = firstMesh_[k];
  std::copy(&meshPos_[3 * g], &meshPos_[3 * (g + meshCount_[k])], P + 3 * g);
}

// Brings the line back to its initial shape and re-arms the one-time warnings and the via point
// check. Clearing positionValid_ also keeps PredictFromVelocities from stepping on from positions
// that no longer count.
void VynKinSPLine::ResetUpdateStamps() {
  VynKinPLine::ResetUpdateStamps();
  ClearOutputBuffer();
  viaPointCheckPending_ = true;
  maxAngleWarned_ = false;
  traceWarned_ = false;
  positionValid_ = false;
  for (SegmentContactState& st : segState_) st.iterationCount = 0, st.solveTime = 0;
}

void VynKinSPLine::CallResetUpdateStamps() {
  // While the flag is off, ClearOutputBuffer stops after zeroing the totals, so the initial shape
  // is not built only to be replaced by the chords below. It must be set again afterwards, or
  // later resets would leave the mesh as it is.
  reseedEnabled_ = false;
  VynKinPLine::CallResetUpdateStamps();
  SeedStraight();
  reseedEnabled_ = true;
}

// Returns one entry per array element, null where the segment is to follow its chord. defined is
// separate because an empty array that is defined still means chords, not the vectors. The
// pointers refer to the model's own values and are not owned here.
std::vector<const VynFloat*> VynKinSPLine::ReadInitArray(bool& defined) {
  defined = initArray_->IsDefinedInModel();
  std::vector<const VynFloat*> entries;
  if (!defined) return entries;
  const AData* data = initArray_->GetData();
  const TObjectPtrData* elements = data->GetObjectPtrData();
  for (int i = 0; i < data->GetNumberOfElements(); ++i) {
    const VynObject* object = elements[i].object;
    const bool none = object == nullptr || object->IsKindOf(RuntimeClassOf(VynTypeTag<VynObjectPtrNone>{}));
    if (none) {
      entries.push_back(nullptr);
      continue;
    }
    if (!VynFloat::IsFloat(object)) {
      // Reported and then seeded on the chord: nothing of it is read.
      VynErrorInObject_IncompleteCppCodedError(initArray_, "Input only 3-D vectors or None in 'InitWrapPosVecArr'", 4)
          .Report();
      entries.push_back(nullptr);
      continue;
    }
    const auto* points = static_cast<const VynFloat*>(object);
    const AData* pd = points->GetData();
    // Accepts rows of three columns or a single point: 5 x 3 and a plain 3 pass, 3 x 5 does not.
    const bool threeColumns = pd->GetNumberOfDimensions() == 2
                                  ? pd->GetDimension(1) == 3
                                  : pd->GetNumberOfDimensions() == 1 && pd->GetDimension(0) == 3;
    if (!threeColumns)
      VynErrorInObject_IncompleteCppCodedError(initArray_, "Input only 3-D vectors or None in 'InitWrapPosVecArr'", 5)
          .Raise();
    entries.push_back(points);
  }
  return entries;
}

void VynKinSPLine::InitFromArray(int k, int n, const std::vector<const VynFloat*>& entries) {
  // Segments past the array's end are seeded on their chords.
  const VynFloat* points = static_cast<size_t>(k) < entries.size() ? entries[k] : nullptr;
  // Six numbers, for instance, make two corner points. Without points m is 0, so the null given is
  // never read and the polyline is the chord.
  const int m = points ? points->GetData()->GetNumberOfElements() / 3 : 0;
  const double* given = points ? points->GetData()->GetDoubleData() : nullptr;
  double length = 0.0;
  DistributePointsOnPolyline(r_[k], r_[k + 1], m, given, n, &meshPos_[3 * firstMesh_[k]], &length, 1);
  // Adds the length of the guiding polyline to the total that ClearOutputBuffer has set to zero.
  pos_[0] += length;
}

// Lays segment k along three legs bent by two vectors, one given in the axes of each end frame.
// Segment k uses rows 2k and 2k + 1, so segment 1 reads rows 2 and 3.
void VynKinSPLine::InitFromVectors(int k, int n) {
  const AData* data = initVectors_->GetData();
  const int rows = data->GetNumberOfDimensions() == 2 ? data->GetDimension(0) : 0;
  const double* values = data->GetDoubleData();
  const double zero[3] = {0.0, 0.0, 0.0};
  // A missing row counts as a zero vector, which puts the corner on its via point; with both
  // missing the points lie on the chord.
  const double* v1 = rows > 2 * k ? values + 3 * (2 * k) : zero;
  const double* v2 = rows > 2 * k + 1 ? values + 3 * (2 * k + 1) : zero;
  const std::vector<VynRefFrame*> frames = ReadRefFrames();
  double Q1[3], Q2[3];
  vec3::Mul(frames[k]->GetAxes(), v1, Q1);
  vec3::Mul(frames[k + 1]->GetAxes(), v2, Q2);
  for (int a = 0; a < 3; ++a) Q1[a] += r_[k][a], Q2[a] += r_[k + 1][a];
  // The three legs r_F -> Q1 -> Q2 -> r_G.
  const double* corner[4] = {r_[k], Q1, Q2, r_[k + 1]};
  double leg[3];
  for (int l = 0; l < 3; ++l) {
    const double d[3] = {corner[l + 1][0] - corner[l][0], corner[l + 1][1] - corner[l][1],
                         corner[l + 1][2] - corner[l][2]};
    leg[l] = std::sqrt(vec3::Dot(d, d));
  }
  const double T = leg[0] + leg[1] + leg[2];
  pos_[0] += T;
  const int g = firstMesh_[k];
  for (int i = 1; i <= n; ++i) {
    double* p = &meshPos_[3 * (g + i - 1)];
    // With legs 1, 2, 1 and n = 3, s is 1, 2 and 3. The first point lands on Q1, the second
    // halfway along the middle leg and the third on Q2.
    double s = T * i / (n + 1);
    int l = 0;
    // A leg of length 0 is never chosen while a later one has length; with
    // all three of length 0 every point lies at the common point.
    while (l < 2 && !(s < leg[l])) s -= leg[l++];
    // The last leg is taken without a test of its length, so the clamp stops rounding from
    // carrying a point beyond the end.
    const double f = leg[l] > 0.0 ? std::clamp(s / leg[l], 0.0, 1.0) : 0.0;
    for (int a = 0; a < 3; ++a) p[a] = corner[l][a] + (corner[l + 1][a] - corner[l][a]) * f;
  }
}

// Zeroes the totals and, unless reseeding is switched off, rebuilds the initial shape. Before
// configuration it does nothing.
void VynKinSPLine::ClearOutputBuffer() {
  if (!configured_) return;
  pos_[0] = vel_[0] = acc_[0] = 0.0;
  if (!reseedEnabled_) return;
  bool arrayDefined = false;
  const std::vector<const VynFloat*> entries = ReadInitArray(arrayDefined);
  const std::vector<VynRefFrame*> frames = ReadRefFrames();
  for (int k = 0; k < GetSegmentCount(); ++k) {
    const int n = meshCount_[k];
    if (n <= 0) continue;
    // Both end frames are updated before the shape is laid between r_[k] and r_[k + 1].
    frames[k]->UpdatePos();
    frames[k + 1]->UpdatePos();
    if (arrayDefined)
      InitFromArray(k, n, entries);
    else
      InitFromVectors(k, n);
    const int g = firstMesh_[k];
    // Previous and current positions start out equal, and the velocities are zeroed below, so the
    // new shape carries no motion from before.
    std::copy(&meshPos_[3 * g], &meshPos_[3 * (g + n)], &meshPosPrev_[3 * g]);
  }
  std::fill(meshVel_.begin(), meshVel_.end(), 0.0);
  for (int k = 0; k < GetSegmentCount(); ++k) CopyToP(k);
}

// Places the mesh points evenly on the chord of each segment, at rest. A chord of length 8 with n
// = 3 has spacing 2 and points at 2, 4 and 6.
void VynKinSPLine::SeedStraight() {
  if (!configured_) return;
  pos_[0] = 0.0;
  const std::vector<VynRefFrame*> frames = ReadRefFrames();
  for (int k = 0; k < GetSegmentCount(); ++k) {
    const int n = meshCount_[k], g = firstMesh_[k];
    if (n <= 0) continue;
    frames[k]->UpdatePos();
    frames[k + 1]->UpdatePos();
    const double d[3] = {r_[k + 1][0] - r_[k][0], r_[k + 1][1] - r_[k][1], r_[k + 1][2] - r_[k][2]};
    const double h = std::sqrt(vec3::Dot(d, d));
    pos_[0] += h;
    segSpacing_[k] = h / (n + 1);
    for (int j = 0; j < n; ++j)
      for (int a = 0; a < 3; ++a) {
        meshPos_[3 * (g + j) + a] = meshPosPrev_[3 * (g + j) + a] = r_[k][a] + (j + 1) * d[a] / (n + 1);
        meshVel_[3 * (g + j) + a] = 0.0;
      }
    CopyToP(k);
  }
}

// Decides for each segment how its old contacts carry over. If a contact point has moved or the
// ends move relative to each other, the points are spread anew; if only a surface has velocity,
// they are predicted. A segment without contact points is never marked, though restore still puts
// back its last updated positions.
void VynKinSPLine::ReseedFromContacts(std::vector<bool>& reseeded, bool restore) {
  reseeded.assign(static_cast<size_t>(GetSegmentCount()), false);
  for (int k = 0; k < GetSegmentCount(); ++k) {
    const int n = meshCount_[k], g = firstMesh_[k];
    const double dv[3] = {v_[k][0] - v_[k + 1][0], v_[k][1] - v_[k + 1][1], v_[k][2] - v_[k + 1][2]};
    const double v = std::sqrt(vec3::Dot(dv, dv));
    bool changed = false, moving = false;
    int collected = 0;
    for (int p = 0; p < n; ++p) {
      const int s = pointSurface_[g + p];
      if (s < 0) continue;
      const VynSurface* surface = surfaces_[s];
      const double* r = surface->GetFramePosition();
      const double* A = surface->GetFrameAxes();
      // meshLocal_ is fixed to the surface, so y is where the old contact point has been carried
      // by the surface's present pose.
      double* y = &scratch_[3 * collected++];
      vec3::Mul(A, &meshLocal_[3 * (g + p)], y);
      for (int a = 0; a < 3; ++a) y[a] += r[a];
      // Once a change is found the tests are skipped, but the loop goes on, because the polyline
      // below needs every contact point of the segment.
      if (changed) continue;
      const double* at = &meshAtUpdate_[3 * (g + p)];
      const double d[3] = {y[0] - at[0], y[1] - at[1], y[2] - at[2]};
      if (std::sqrt(vec3::Dot(d, d)) > 1e-6 || v > 1e-6) {
        changed = true;
      } else if (const double* w = surface->GetRefFrame() ? surface->GetRefFrame()->GetVelocity() : nullptr) {
        if (std::sqrt(vec3::Dot(w, w)) > 1e-8) moving = true;
      }
    }
    if (changed) {
      // The collected contacts become the corners between the two via points, in mesh order.
      // scratch_ is separate from meshPos_, as the spreading requires.
      DistributePointsOnPolyline(r_[k], r_[k + 1], collected, scratch_.data(), n, &meshPos_[3 * g], &segLength_[k], 1);
      reseeded[k] = true;
    } else {
      if (restore) std::copy(&meshAtUpdate_[3 * g], &meshAtUpdate_[3 * (g + n)], &meshPos_[3 * g]);
      if (!moving) continue;
      PredictFromVelocities(k);
      reseeded[k] = true;
    }
  }
}

// Moves the mesh on by dt times its velocity, for one segment or, with a negative index, for all
// of them. A point at 1.0 with velocity 2 and dt = 0.01 goes to 1.02.
void VynKinSPLine::PredictFromVelocities(int segment) {
  const double t = Time();
  // Nothing is done when no time has passed, when there is no valid position to step from, or when
  // the positions are already updated.
  if (t == lastPosTime_ || !positionValid_ || positionsUpdated_) return;
  const double dt = t - lastPosTime_;
  for (int k = 0; k < GetSegmentCount(); ++k) {
    if (segment >= 0 && k != segment) continue;
    const int g = firstMesh_[k];
    // Here the step starts from the last updated positions, not from whatever meshPos_ holds at
    // the moment.
    if (segment >= 0 && SolverVersion() > 2)
      std::copy(&meshAtUpdate_[3 * g], &meshAtUpdate_[3 * (g + meshCount_[k])], &meshPos_[3 * g]);
    for (int i = 3 * g; i < 3 * (g + meshCount_[k]); ++i) meshPos_[i] += dt * meshVel_[i];
    CopyToP(k);
  }
  lastPosTime_ = t;
}
