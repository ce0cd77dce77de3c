// Organisers of kin_comb.vyn driven through the test study: selected
// components, frame Jacobians as copies of the sub-measures' rows, forces at
// frames, approximate positions, entries filled by an owner; rates against
// central differences in time and Jacobians against central differences of
// Pos.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VynModelLib/VynKinMeasureOrg.h"
#include "VynScript/VynValueClasses.h"
#include "tests/VynModelLib/support/KinCombFixture.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

using namespace kincombtest;

class KinOrg : public KinCombFixture {
 protected:
  void SetUp() override { LoadAndMove("kin_comb.vyn"); }
};

const char* const kOrganisers[] = {"All", "Pick20", "Pick3", "Mixed", "Nested"};

TEST_F(KinOrg, EntriesFollowMeasureOrganizer) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, int>> entries;
  } cases[] = {
      {"All", {{"One", 0}, {"Three", 0}, {"Three", 1}, {"Three", 2}}},
      {"Pick20", {{"Three", 1}, {"One", 0}}},
      {"Pick3", {{"Three", 2}}},
      {"Mixed", {{"Three", 0}, {"Other", 1}, {"Three", 2}}},
      {"Nested", {{"Other", 1}, {"Pick20", 0}}},
  };
  for (const auto& c : cases) {
    VynKinMeasureBase* m = Measure(c.name);
    ASSERT_NE(m, nullptr) << c.name;
    ASSERT_EQ(m->GetDim(), static_cast<int32_t>(c.entries.size())) << c.name;
    ASSERT_EQ(m->GetEntryCount(), m->GetDim()) << c.name;
    for (int level = 0; level < 3; ++level) {
      const auto values = MeasureValues(m, level);
      for (size_t i = 0; i < c.entries.size(); ++i) {
        VynKinMeasureBase* source = Measure(c.entries[i].first);
        EXPECT_EQ(m->GetKinMeasure(static_cast<int32_t>(i)), source) << c.name << " entry " << i;
        EXPECT_EQ(values[i], MeasureValues(source, level)[c.entries[i].second]) << c.name << " entry " << i;
      }
    }
  }
}

TEST_F(KinOrg, FrameJacobiansAreTheSubMeasuresRowsOrZero) {
  for (const char* name : kOrganisers) {
    VynKinMeasureBase* m = Measure(name);
    EvaluateJacobianTree(m);
    const int n = m->GetDim();
    const auto& frames = m->GetDependentFrames();
    for (size_t f = 0; f < frames.size(); ++f) {
      for (int k = 0; k < n; ++k) {
        const VynKinMeasureBase* source = m->GetKinMeasure(k);
        const int h = m->GetKinMeasureIndexArr()->GetData()->At(k);
        const auto& own = source->GetDependentFrames();
        const auto at = std::find(own.begin(), own.end(), frames[f]);
        double expected[6] = {};
        if (at != own.end())
          std::copy_n(source->GetFrameJacobians() + ((at - own.begin()) * source->GetDim() + h) * 6, 6, expected);
        ExpectMatrixNear(m->GetFrameJacobians() + (f * n + k) * 6, expected, 6, 0.0,
                         std::string(name) + " frame " + std::to_string(f) + " entry " + std::to_string(k));
      }
    }
  }
  // Mixed has a zero row for each frame its entry's measure lacks.
  VynKinMeasureBase* mixed = Measure("Mixed");
  EXPECT_EQ(mixed->GetDependentFrames().size(), 3u);
}

TEST_F(KinOrg, JacobiansEqualCentralDifferences) {
  for (const char* name : kOrganisers) {
    ExpectFrameJacobiansEqualDifferences(name);
    ExpectSegmentJacobiansEqualDifferences(name);
  }
}

TEST_F(KinOrg, RatesEqualCentralDifferencesInTime) {
  for (const char* name : kOrganisers) ExpectRatesEqualDifferences(name, 0.3);
}

// One and Three both depend on Seg2.M1: one merged record whose rows are
// the transposed frame rows of the organiser; every velocity as before.
TEST_F(KinOrg, ForcesAtAFrameMergeAndLeaveVelocitiesAlone) {
  for (const char* name : {"All", "Nested"}) ExpectForcesAreTransposedRows(name, "Seg2.M1");
}

// The azimuth of a spherical measure is continued towards its approximate
// position: a value pushed through the organiser moves it by whole turns.
TEST_F(KinOrg, SetApproxPosReachesTheSelectedComponent) {
  auto* org = static_cast<VynKinMeasure*>(Measure("OverSph"));
  VynKinMeasureBase* sph = Measure("Sph");
  const auto before = MeasureValues(sph, 0);
  const double turns = 6.0 * 3.141592653589793;
  org->SetApproxPos(before[1] + turns, 1);
  ++VynMechObject::EvaluationCounter;
  sph->UpdatePos();
  const auto after = MeasureValues(sph, 0);
  EXPECT_NEAR(after[1], before[1] + turns, 1e-12);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[2], before[2]);
}

// An owner (a joint, a driver) that fills the entries itself.
class AOwnerFilledOrg : public VynKinMeasureOrg {
 public:
  AOwnerFilledOrg(VynFolder* owner, const char* name, VynKinMeasureBase* measure, bool claim)
      : VynKinMeasureOrg(owner, ACollectedStr(name),
                         AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand,
                                           AMemberAttributes::Normal)) {
    if (claim) AddKinMeasure(measure);
    // As if the model had assigned both: an organiser entry outside the
    // components and the index array.
    const int32_t one[] = {1, -2};
    GetMeasureOrganizer()->GetData()->SetDimensions(one);
    GetMeasureOrganizer()->GetData()->SetAt(9, 0);
    GetMeasureOrganizer()->SetCodeInitialisationKind(3);
    GetKinMeasureIndexArr()->SetCodeInitialisationKind(3);
  }
};

TEST_F(KinOrg, EntriesFilledByTheOwnerIgnoreMeasureOrganizer) {
  VynKinMeasureBase* three = Measure("Three");
  auto* owned = new AOwnerFilledOrg(&Main(), "Owned", three, true);
  owned->SetKinMeasureCount(2);
  owned->SetKinMeasure(three, 2, 0);
  owned->SetKinMeasure(three, 0, 1);
  EXPECT_EQ(loadtest::ThrownHeader([&] {
              owned->DoLoad_LookUpDependencies();
              owned->CollectKinMeasures();
            }),
            "");
  owned->ComputeDimension();
  owned->AfterLoad();
  owned->UpdatePos();
  const auto values = MeasureValues(three, 0);
  const double expected[2] = {values[2], values[0]};
  ExpectMatrixNear(MeasureValues(owned, 0).data(), expected, 2, 0.0, "owned");
  // Collected entries with an assigned index array are refused.
  auto* collected = new AOwnerFilledOrg(&Main(), "Collected", three, false);
  const std::string header = loadtest::ThrownHeader([&] { collected->DoLoad_LookUpDependencies(); });
  EXPECT_NE(header.find("'KinMeasureIndexArr' cannot be initialized without 'KinMeasureArr' also being set"),
            std::string::npos)
      << header;
}

// The value members Pos, Vel and Acc are the buffers the gathers write,
// for every entry count an owner sets in turn: growing and shrinking
// within the room the object keeps for small measures, past it and back.
TEST_F(KinOrg, ValueMembersShowWhatTheGathersWriteAsTheCountChanges) {
  VynKinMeasureBase* three = Measure("Three");
  VynKinMeasureBase* one = Measure("One");
  auto* owned = new AOwnerFilledOrg(&Main(), "Owned", three, true);
  owned->AddKinMeasure(one);
  EXPECT_EQ(loadtest::ThrownHeader([&] {
              owned->SetKinMeasureCount(1);
              owned->SetKinMeasure(three, 0, 0);
              owned->DoLoad_LookUpDependencies();
              owned->CollectKinMeasures();
            }),
            "");
  const char* const names[3] = {"Pos", "Vel", "Acc"};
  double t = 0.3;
  for (int count : {2, 5, 1, 12, 8, 3}) {
    SCOPED_TRACE(count);
    owned->SetKinMeasureCount(count);
    for (int i = 0; i < count; ++i) owned->SetKinMeasure(i % 4 == 3 ? one : three, i % 4 == 3 ? 0 : (i * 2) % 3, i);
    owned->ComputeDimension();
    owned->AfterLoad();
    ASSERT_EQ(owned->GetDim(), count);
    t += 0.1;
    MoveTo(t);
    for (int level = 0; level < 3; ++level) {
      SCOPED_TRACE(names[level]);
      ++VynMechObject::EvaluationCounter;
      owned->UpdateLevel(static_cast<EMechLevel>(level));
      const auto values = MeasureValues(owned, level);
      for (int i = 0; i < count; ++i) {
        VynKinMeasureBase* source = i % 4 == 3 ? one : three;
        EXPECT_EQ(values[i], MeasureValues(source, level)[i % 4 == 3 ? 0 : (i * 2) % 3]) << "entry " << i;
      }
      auto* member = static_cast<VynFloat*>(owned->FindMemberByName(ACollectedStr::Get(names[level])));
      ASSERT_NE(member, nullptr);
      ASSERT_EQ(member->GetData()->GetNumberOfElements(), count);
      const double* buffer = level == 0 ? owned->PosBuffer() : level == 1 ? owned->VelBuffer() : owned->AccBuffer();
      EXPECT_EQ(std::memcmp(member->GetData()->GetDoubleData(), buffer, count * sizeof(double)), 0);
      // Nothing stands still: the gather really wrote the member.
      EXPECT_NE(values[0], 0.0);
    }
  }
}

}  // namespace
