// The moments of a load: every value is computed at the first moment its
// inputs allow, moment by moment; and what may happen while a load runs.
// The global root carries a folder "MomentProbe" with one input per moment
// that watches the model at the end of each moment.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "VynScript/Parser/AData.h"
#include "VynStd/GlobalRoot.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynScript/ValueTestSupport.h"

namespace {

using loadtest::CaptureOutput;
using loadtest::ModelPath;
using loadtest::NumberAt;
using loadtest::ThrownHeader;
using M = AMemberAttributes;

// Checks when values are computed during a load and what code called from inside a running load
// may do. The fixture's app gets a global root holding a ProbeFolder, whose inputs feed the model
// and whose atEnd hook runs when the load validates a moment. Tests that need the hook set it
// first and then call Load, so their lambdas look at, or interfere with, a half-evaluated model.
// Loads and closes go through the same app_, and values_ counts the saves.
constexpr auto kFirst = M::Const;
constexpr auto kLast = M::RuntimeVar;

class ProbeFolder : public VynFolder {
 public:
  explicit ProbeFolder(VynFolder* owner) : VynFolder(owner, ACollectedStr("MomentProbe"), valuetest::Attrs(M::Const)) {
    SetRuntimeClass(VynFolder::RuntimeClass());
    // One input per moment from ConfigVar on, named and valued by its number: a moment numbered 5
    // gives V5 holding 50.
    for (TEvaluationMoment k = M::ConfigVar; k <= kLast; k = NextMoment(k)) {
      VynFloat* input = valuetest::MakeScalar(this, ("V" + std::to_string(k)).c_str(), k);
      input->GetData()->SetDouble(10.0 * k, 0);
    }
  }

  bool ValidateValuesOfMoment(TEvaluationMoment moment) override {
    VynFolder::ValidateValuesOfMoment(moment);
    // A test may leave the hook unset, and calling an empty std::function throws.
    if (atEnd) atEnd(moment);
    return true;
  }

  std::function<void(TEvaluationMoment)> atEnd;
};

class LoadMoments : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadtest::PrepareProcess(); }
  void SetUp() override { VynMainFolder::SetModifiedValuesFile(&values_); }
  // The registration is class-wide while values_ dies with the fixture, so it is withdrawn after
  // each test.
  void TearDown() override { VynMainFolder::SetModifiedValuesFile(nullptr); }

  std::string Load(const std::string& model) {
    std::string header;
    CaptureOutput([&] { header = ThrownHeader([&] { app_.LoadModel(nullptr, ModelPath(model), ""); }); });
    return header;
  }
  VynMainFolder& Main() { return app_.UpdMainFolder(); }

  // Must stay declared before app_: members are initialised in order, so a later probe_ would be
  // reset to null after the factory lambda had stored the pointer.
  ProbeFolder* probe_ = nullptr;
  loadtest::TestApp app_{[this] {
    auto root = std::make_unique<VynStdGlobalRoot>();
    probe_ = new ProbeFolder(root.get());
    return std::unique_ptr<VynFolder>(std::move(root));
  }};
  loadtest::CountingValuesFile values_;
};

TEST_F(LoadMoments, EveryValueIsComputedAtTheMomentOfItsInputs) {
  // At the end of each moment, the highest k whose c<k> is computed, and
  // whether every lower one is too.
  std::map<int32_t, std::string> seen;
  probe_->atEnd = [&](TEvaluationMoment moment) {
    std::string computed;
    for (int32_t k = kFirst; k <= kLast; ++k) {
      const VynValue* value = AsVynValue(Main().FindObject(("c" + std::to_string(k)).c_str()));
      // One character per c<k>: '1' when the object is found and evaluated, '0' otherwise.
      computed += value && value->IsEvaluated() ? '1' : '0';
    }
    seen[moment] = computed;
  };
  ASSERT_EQ(Load("moments.vyn"), "");
  for (TEvaluationMoment moment = kFirst; moment <= kLast; moment = NextMoment(moment)) {
    // For kFirst + 2 this is three ones, then zeros up to kLast. A moment whose hook never ran
    // reads as "" from the map and fails too.
    const std::string expected = std::string(moment - kFirst + 1, '1') + std::string(kLast - moment, '0');
    EXPECT_EQ(seen[moment], expected) << "moment " << moment;
  }
  EXPECT_EQ(NumberAt(Main(), "c2"), 1.0);
  for (int32_t k = M::ConfigVar; k <= kLast; ++k)
    EXPECT_EQ(NumberAt(Main(), ("c" + std::to_string(k)).c_str()), 10.0 * k + 1) << k;
}

TEST_F(LoadMoments, LoadStartedDuringALoadIsAnError) {
  std::string nested;
  probe_->atEnd = [&](TEvaluationMoment moment) {
    // ThrownHeader catches the error inside the hook; if it escaped, it would disturb the outer
    // load as well.
    if (moment == M::Const) nested = ThrownHeader([&] { app_.LoadModel(nullptr, ModelPath("system.vyn"), ""); });
  };
  ASSERT_EQ(Load("moments.vyn"), "");
  EXPECT_EQ(nested, "ERROR(SYS1) :   Model load  :  Unknown error\n  The model '" + ModelPath("system.vyn") +
                        "' cannot be loaded while another model is being loaded\n");
  EXPECT_EQ(Main().GetLoadState(), VynMainFolder::kLoaded);
  EXPECT_NE(Main().FindObject("c13"), nullptr);
}

TEST_F(LoadMoments, CloseDuringALoadOnTheSameThreadIsAnErrorNotAWait) {
  std::string nested;
  probe_->atEnd = [&](TEvaluationMoment moment) {
    // The load being closed is further up this very call stack, so waiting for it would never end.
    if (moment == M::DesignVar) nested = ThrownHeader([&] { app_.UnloadModel(nullptr); });
  };
  ASSERT_EQ(Load("moments.vyn"), "");
  EXPECT_EQ(nested,
            "ERROR(SYS1) :   Model load  :  Unknown error\n  The model cannot be closed while it is being loaded\n");
  EXPECT_EQ(Main().GetLoadState(), VynMainFolder::kLoaded);
}

TEST_F(LoadMoments, CloseWritesTheValuesFileWhenAValueWasSet) {
  ASSERT_EQ(Load("moments.vyn"), "");
  VynValue* value = AsVynValue(Main().FindObject("c5"));
  ASSERT_NE(value, nullptr);
  std::unique_ptr<AData> data = value->CloneData();
  data->SetDouble(7.0, 0);
  ASSERT_EQ(value->SetValue(data.get(), false), 0);
  CaptureOutput([&] { app_.UnloadModel(nullptr); });
  EXPECT_EQ(values_.saves, 1);
}

}  // namespace
