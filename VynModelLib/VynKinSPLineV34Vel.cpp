// The velocity analysis of a wrapping line with solver versions 3 and 4:
// the points held on surfaces move with the surfaces' material, the string
// between two of them is a straight piece whose length changes with the
// relative velocity of its ends.
#include <algorithm>
#include <cmath>

#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSurface.h"
#include "VynModelLib/WrapAnalysisModes.h"

void VynKinSPLine::UpdateVelVersion3() {
  VynMechObject::UpdateVel();
  vel_[0] = 0.0;
  if (g_SPLineAnalysisModes.analysisMode != 0) return;
  double total = 0.0;
  for (int s = 0; s < GetSegmentCount(); ++s) {
    if (positionsUpdated_) BuildVelocityContacts(s);
    segRate_[s] = SegmentRateVersion3(s);
    total += segRate_[s];
    wrapPosInitialised_ = false;
  }
  vel_[0] = total;
  positionsUpdated_ = false;
}

// The records of the points held on surfaces, from the position solution.
void VynKinSPLine::BuildVelocityContacts(int s) {
  std::vector<VelocityContact>& list = velContacts_[s];
  const SegmentContactState& st = segState_[s];
  const int n = meshCount_[s], g = firstMesh_[s], version = SolverVersion();
  const size_t S = surfaces_.size();
  const double k = Member(contactStiffness_), rad = Member(stringRadius_);
  list.clear();
  // The held points' searches may leave their records' locations, as the
  // contact solution's do: nothing here reads them.
  const LocationsDeferred deferred(*this);
  const double* prev = r_[s];
  int prevPoint = -1;
  auto arc = [&](int to) {
    double sum = 0.0;
    for (int j = prevPoint + 1; j <= to; ++j) sum += subLen_[g + s + j];
    return sum;
  };
  for (int t = 0; t < n; ++t) {
    // Most points of a segment are free: a record is made only for a held
    // one, its initialisation being most of the work of a free point.
    bool held = false;
    for (size_t d = 0; d < S && !held; ++d) held = IsSurfaceActive(s, d) && pen_[static_cast<size_t>(g + t) * S + d];
    if (!held) continue;
    const double* p = &meshPos_[3 * (g + t)];
    VelocityContact rec;
    for (size_t d = 0; d < S; ++d) {
      const size_t pair = static_cast<size_t>(g + t) * S + d;
      if (!IsSurfaceActive(s, d) || !pen_[pair]) continue;
      double* local = &surfLocal_[3 * pair];
      elev_[pair] = 0.0;
      if (version != 4 || st.phase >= 1) {
        elev_[pair] =
            ComputeElevation(surfaces_[d], p, &hints_[4 * pair], nullptr, &normals_[3 * pair], local, k, rad, false);
      } else {
        // No elevation is computed here: the point's own place in the
        // surface's axes stands for its contact.
        const double* r = surfaces_[d]->GetFramePosition();
        const double rel[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]};
        vec3::MulT(surfaces_[d]->GetFrameAxes(), rel, local);
      }
      if (rec.nSurfaces < 2) {
        const int m = rec.nSurfaces;
        rec.surface[m] = static_cast<int>(d);
        vec3::Mul(surfaces_[d]->GetFrameAxes(), local, rec.offset[m]);
        std::copy(&normals_[3 * pair], &normals_[3 * pair] + 3, rec.normal[m]);
      }
      ++rec.nSurfaces;
    }
    if (rec.nSurfaces == 0) continue;
    const VelocityContact* last = list.empty() ? nullptr : &list.back();
    rec.changed = !last || last->nSurfaces != rec.nSurfaces || last->surface[0] != rec.surface[0] ||
                  last->surface[1] != rec.surface[1];
    rec.point = t;
    for (int a = 0; a < 3; ++a) rec.chord[a] = p[a] - prev[a];
    rec.arc = arc(t);
    if (rec.nSurfaces >= 2) {
      std::copy(rec.normal[0], rec.normal[0] + 3, rec.M);
      std::copy(rec.normal[1], rec.normal[1] + 3, rec.M + 3);
      std::copy(rec.chord, rec.chord + 3, rec.M + 6);
      rec.inverted = Invert3x3(rec.M);
    }
    std::copy(p, p + 3, rec.pos);
    list.push_back(rec);
    prev = p;
    prevPoint = t;
  }
  VelocityContact closing;
  closing.point = n;
  for (int a = 0; a < 3; ++a) closing.chord[a] = r_[s + 1][a] - prev[a];
  closing.arc = arc(n);
  list.push_back(closing);
}

double VynKinSPLine::SegmentRateVersion3(int s) {
  std::vector<VelocityContact>& list = velContacts_[s];
  const int g = firstMesh_[s];
  const double* before = v_[s];
  double total = 0.0;
  for (size_t j = 0; j < list.size(); ++j) {
    VelocityContact& rec = list[j];
    const bool closing = j + 1 == list.size();
    if (!closing) {
      double w[2][3];
      for (int m = 0; m < std::min(rec.nSurfaces, 2); ++m) {
        const VynRefFrame* frame = surfaces_[rec.surface[m]]->GetRefFrame();
        vec3::Cross(frame->GetOmega(), rec.offset[m], w[m]);
        for (int a = 0; a < 3; ++a) w[m][a] += frame->GetVelocity()[a];
      }
      // A contact matrix that cannot be inverted (normals in one plane with
      // the chord) leaves the point moving with its first surface.
      if (rec.nSurfaces == 1 || !rec.inverted) {
        std::copy(w[0], w[0] + 3, rec.vel);
      } else {
        const double b[3] = {vec3::Dot(rec.normal[0], w[0]), vec3::Dot(rec.normal[1], w[1]),
                             vec3::Dot(rec.chord, before)};
        vec3::Mul(rec.M, b, rec.vel);
      }
    }
    const double* end = closing ? v_[s + 1] : rec.vel;
    for (int a = 0; a < 3; ++a) rec.relVel[a] = end[a] - before[a];
    // A piece of no length has no direction to change along.
    rec.rate = rec.arc > 0.0 ? vec3::Dot(rec.relVel, rec.chord) / rec.arc : 0.0;
    subRate_[g + s + rec.point] = rec.rate;
    total += rec.rate;
    before = rec.vel;
  }
  return total;
}
