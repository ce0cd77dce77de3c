#pragma once
// The fixture of the wrapping-sheet tests: wrap/wrap_sheet.vyn loaded under
// the test study, segments A and B placed at the points of
// wrap_sheet_references.py, C where a test puts it, and the sheets seeded
// on their chords.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/VynKinSPSheet.h"
#include "VynModelLib/VynSeg.h"
#include "VynModelLib/WrapAnalysisModes.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace wrapsheettest {

#include "tests/VynModelLib/WrapSheetReferences.inc"

using Vec = std::array<double, 3>;

// Where C rests unless a test moves it.
constexpr Vec kPlaneAt = {0.0, 0.3, 0.0};

class WrapSheet : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    g_SPSheetAnalysisModes = {};
    ASSERT_EQ(Load("wrap/wrap_sheet.vyn"), "");
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    ASSERT_EQ(study_->GetSegs().size(), 3u);
    study_->ResetToLoadTimePositions();
    Place({kSheetA[0], kSheetA[1], kSheetA[2]}, {kSheetB[0], kSheetB[1], kSheetB[2]});
    for (VynMechObject* object : study_->GetAll())
      if (object->IsKindOf(VynKinSPSheet::RuntimeClass())) object->CallResetUpdateStamps();
  }
  void TearDown() override { g_SPSheetAnalysisModes = {}; }

  VynKinSPSheet* Sheet(const std::string& name) { return static_cast<VynKinSPSheet*>(Main().FindObject(name.c_str())); }

  // A and B unturned at a and b with velocities va and vb; C at c turned by
  // the rotation vector turn, with velocity vc and angular velocity wc.
  void Place(const Vec& a, const Vec& b, const Vec& va = {}, const Vec& vb = {}, const Vec& c = kPlaneAt,
             const Vec& turn = {}, const Vec& vc = {}, const Vec& wc = {}) {
    double q[21] = {}, qd[18] = {};
    const auto index = [&](const char* name) {
      int k = 0;
      while (study_->GetSegs()[k] != Main().FindObject(name)) ++k;
      return k;
    };
    const struct {
      const char* name;
      Vec r, v, turn, w;
    } segs[] = {{"A", a, va, {}, {}}, {"B", b, vb, {}, {}}, {"C", c, vc, turn, wc}};
    for (const auto& s : segs) {
      const int k = index(s.name);
      const double angle = std::sqrt(s.turn[0] * s.turn[0] + s.turn[1] * s.turn[1] + s.turn[2] * s.turn[2]);
      q[7 * k + 3] = std::cos(0.5 * angle);
      for (int i = 0; i < 3; ++i) {
        q[7 * k + i] = s.r[i];
        q[7 * k + 4 + i] = angle > 0.0 ? std::sin(0.5 * angle) * s.turn[i] / angle : 0.0;
        qd[6 * k + i] = s.v[i];
        qd[6 * k + 3 + i] = s.w[i];
      }
    }
    study_->SetAllPosCoords(q);
    study_->SetAllVelCoords(qd);
  }

  static std::vector<double> Lengths(VynKinSPSheet* sheet) {
    sheet->UpdatePos();
    std::vector<double> out(static_cast<size_t>(sheet->GetStringCount()));
    sheet->GetPos(out.data());
    return out;
  }

  static std::vector<double> Rates(VynKinSPSheet* sheet) {
    sheet->UpdateVel();
    std::vector<double> out(static_cast<size_t>(sheet->GetStringCount()));
    sheet->GetVel(out.data());
    return out;
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

inline double Distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace wrapsheettest
