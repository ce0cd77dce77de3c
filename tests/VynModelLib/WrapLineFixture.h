#pragma once
// The fixture of the wrapping-line tests: wrap/wrap_line.vyn loaded under
// the test study, its segments placed at the via points of
// wrap_line_references.py, and the lines seeded on their chords.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynSeg.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace wraplinetest {

#include "tests/VynModelLib/WrapLineReferences.inc"

using Vec = std::array<double, 3>;

// Where the segment carrying the moving cylinder rests.
constexpr double kCarrierAt[3] = {0.05, -0.02, -2.0};

class WrapLine : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load("wrap/wrap_line.vyn"), "");
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    ASSERT_EQ(study_->GetSegs().size(), 5u);
    study_->ResetToLoadTimePositions();
    Place({{{kViaA[0], kViaA[1], kViaA[2]},
            {kViaB[0], kViaB[1], kViaB[2]},
            {kEllipsoidE[0], kEllipsoidE[1], kEllipsoidE[2]},
            {kEllipsoidF[0], kEllipsoidF[1], kEllipsoidF[2]}}},
          {});
    // As a study does when an operation starts: the lines seed their mesh
    // points on the chords of the current via points.
    for (VynMechObject* object : study_->GetAll())
      if (object->IsKindOf(VynKinSPLine::RuntimeClass())) object->CallResetUpdateStamps();
  }

  VynKinSPLine* Line(const std::string& name) { return static_cast<VynKinSPLine*>(Main().FindObject(name.c_str())); }

  // Segments A, B, E, F unturned at r with velocity v; the carrier of the
  // moving cylinder at its place turned by the rotation vector turn, with
  // shifted by shift, with the velocity carrierV and angular velocity
  // carrierW.
  void Place(const std::array<Vec, 4>& r, const std::array<Vec, 4>& v, const Vec& turn = {}, const Vec& shift = {},
             const Vec& carrierV = {}, const Vec& carrierW = {}) {
    double q[35] = {}, qd[30] = {};
    const char* names[4] = {"A", "B", "E", "F"};
    auto index = [&](const char* name) {
      int k = 0;
      while (study_->GetSegs()[k] != Main().FindObject(name)) ++k;
      return k;
    };
    for (int s = 0; s < 4; ++s) {
      const int k = index(names[s]);
      q[7 * k + 3] = 1.0;
      for (int i = 0; i < 3; ++i) {
        q[7 * k + i] = r[s][i];
        qd[6 * k + i] = v[s][i];
      }
    }
    const int c = index("Carrier");
    const double angle = std::sqrt(turn[0] * turn[0] + turn[1] * turn[1] + turn[2] * turn[2]);
    q[7 * c + 3] = std::cos(0.5 * angle);
    for (int i = 0; i < 3; ++i) {
      q[7 * c + i] = kCarrierAt[i] + shift[i];
      q[7 * c + 4 + i] = angle > 0.0 ? std::sin(0.5 * angle) * turn[i] / angle : 0.0;
      qd[6 * c + i] = carrierV[i];
      qd[6 * c + 3 + i] = carrierW[i];
    }
    study_->SetAllPosCoords(q);
    study_->SetAllVelCoords(qd);
  }

  static double Length(VynKinSPLine* line) {
    line->UpdatePos();
    double value = 0.0;
    line->GetPos(&value);
    return value;
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace wraplinetest
