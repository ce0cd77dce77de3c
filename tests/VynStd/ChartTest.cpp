// Charts over recorded study output: fixture models with the test time
// study are loaded and run, then the chart's update and layout run as the
// scene services would run them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/SceneNodes.h"
#include "VynStd/Chart.h"
#include "VynStd/OperationBase.h"
#include "VynStd/Study.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/ChartTestSupport.h"
#include "tests/VynStd/StudyTestClasses.h"

namespace {

using charttest::ChartTest;
using charttest::ValuesOf;

// A selection of the vector v without an index yields one curve for each of its three elements,
// all under the same name and told apart by elementIndex. With an index it yields a single curve
// whose name keeps the index.
TEST_F(ChartTest, VectorOutputGivesOneCurvePerElementOrOneCurveWithAnIndex) {
  LoadModel("chart/basic.vyn");
  Run("Study");
  ASSERT_EQ(Refresh(), "");
  VynChartSerie* a = Serie("A");
  ASSERT_TRUE(a->IsResolved());
  ASSERT_EQ(a->GetCurveCount(), 3);
  EXPECT_EQ(a->GetRowCount(), 5);
  // Element e of v is the time multiplied by factors[e]. The five recorded times run from 0 to 2
  // in steps of 0.5, so row 3 holds 1.5, 3 and -1.5 for the three elements.
  const double factors[3] = {1, 2, -1};
  for (int32_t e = 0; e < 3; ++e) {
    EXPECT_EQ(a->GetCurve(e).name, "Main.Study.Output.v");
    EXPECT_EQ(a->GetCurve(e).elementIndex, e);
    EXPECT_EQ(ColumnValues(a->GetCurve(e)),
              (std::vector<double>{0, 0.5 * factors[e], factors[e], 1.5 * factors[e], 2 * factors[e]}));
  }
  // The default abscissa is the study's time.
  EXPECT_EQ(VynChartSerie::TextOf(a->GetAbscissa()), std::string("Main.Study.Output.Abscissa.t"));
  EXPECT_EQ(ColumnValues(a->GetAbscissaColumn(0)), (std::vector<double>{0, 0.5, 1, 1.5, 2}));
  EXPECT_EQ(a->GetAbscissaCount(), 1);

  // The changed text is picked up by the next Refresh, which resolves the series again without
  // another run of the study. Element 1 has the factor 2, so the times 0 to 2 give 0, 1, 2, 3, 4.
  SetText(a->GetValue(), "Main.Study.Output.v[1]");
  ASSERT_EQ(Refresh(), "");
  ASSERT_EQ(a->GetCurveCount(), 1);
  EXPECT_EQ(a->GetCurve(0).name, "Main.Study.Output.v[1]");
  EXPECT_EQ(ColumnValues(a->GetCurve(0)), (std::vector<double>{0, 1, 2, 3, 4}));
}

// An empty value counts as nothing selected yet and not as a wrong selection: the series stays
// unresolved, as after a refusal, but no message is thrown.
TEST_F(ChartTest, EmptyValueLeavesTheSeriesUnresolvedWithoutMessage) {
  LoadModel("chart/basic.vyn");
  Run("Study");
  SetText(Serie("A")->GetValue(), "");
  EXPECT_EQ(Refresh(), "");
  EXPECT_FALSE(Serie("A")->IsResolved());
  EXPECT_FALSE(chart_->HasData());
}

TEST_F(ChartTest, SelectionsAreAcceptedOrRefusedWithTheirMessage) {
  LoadModel("chart/basic.vyn");
  Run("Study");
  // Other is run as well because the wildcard case and the last case of the table select output of
  // two studies.
  Run("Other");
  struct Case {
    const char* value;
    const char* abscissa;
    const char* abscissa2;
    const char* member;  // the member the message is about; null when accepted
    const char* reason;  // the reason, or for an accepted case the curve offset
  };
  const char* v = "Main.Study.Output.v";
  const char* nonNumeric = "Abscissa or value selection contains non-numeric or negative indices.";
  const char* bracketed = "Abscissa or value selection use indices that are not properly bracketed.";
  const char* absNone = "Abscissa selection gave no values. Only one single VynFloat is valid as abscissa.";
  const char* absMany = "Abscissa selection gave too many values. Only one single VynFloat can be selected.";
  // Some loosely written indices are accepted and carry the offset they must resolve to: [01] and
  // [1a] give 1, [1[2] gives 2, while [00] and [ 0] are refused. v has three elements, so 3 is the
  // first index out of range. In the last case the empty Abscissa is taken from Main.Study, and
  // the Abscissa2 from Main.Other conflicts with it.
  const Case cases[] = {
      {"Main.Study.Output.v[-1]", "", "", "Value", nonNumeric},
      {"Main.Study.Output.v[a]", "", "", "Value", nonNumeric},
      {"Main.Study.Output.v[00]", "", "", "Value", nonNumeric},
      {"Main.Study.Output.v[ 0]", "", "", "Value", nonNumeric},
      {"Main.Study.Output.v[1", "", "", "Value", bracketed},
      {"Main.Study.Output.v]", "", "", "Value", bracketed},
      {"Main.Study.Output.v[0]", "", "", nullptr, "0"},
      {"Main.Study.Output.v[01]", "", "", nullptr, "1"},
      {"Main.Study.Output.v[1a]", "", "", nullptr, "1"},
      {"Main.Study.Output.v[1[2]", "", "", nullptr, "2"},
      {"Main.Nothing", "", "", "Value", "Value selection gave no values."},
      {"Main.plain", "", "", "Value",
       "Value selection found a non-VynOutputFloatLink object. Only VynOutputFloatLink can be selected."},
      {"Main.*.Output.*", "", "", "Value",
       "Value selection found values from different output folder (i.e. different studies); this is illegal. All "
       "data in one data series must have the same abscissa values to form a proper selection. Use for instance two "
       "series."},
      {"Main.Study.Output.v[0][0]", "", "", "Value",
       "Value selection's indices does not match the dimensionality of a value found with the search criteria."},
      {"Main.Study.Output.v[3]", "", "", "Value",
       "An index in value selection outside the valid range for a value found with the search criteria."},
      {v, "Main.Nothing", "", "Abscissa", absNone},
      {v, "Main.Study.Output.*t*", "", "Abscissa", absMany},
      {v, "Main.Study.Output.v", "", "Abscissa",
       "Abscissa selection found multi-dimensional VynFloat, only a scalar is allowed. Use e.g. indices to make the "
       "search accurate."},
      {v, "Main.Study.Output.v[0][1]", "", "Abscissa", "Indices in selection does not match dimensions of the output."},
      {v, "", "Main.Nothing", "Abscissa2", absNone},
      {v, "", "Main.Study.Output.*t*", "Abscissa2", absMany},
      {v, "", "Main.plain", "Abscissa2",
       "Abscissa selection found one non-VynFloat object. Only an VynFloat can be selected."},
      {v, "", "Main.Other.Output.w", "Abscissa2",
       "The abscissa selection found values from different output folders (i.e. different studies) for the two "
       "abscissa; this is illegal. All data in one data series must have the same abscissa values to form a proper "
       "selection. Use for instance two series."},
  };
  VynChartSerie* a = Serie("A");
  for (const Case& c : cases) {
    // The cases share the assertions below, so the trace is what tells which selection failed.
    SCOPED_TRACE(std::string(c.value) + " | " + c.abscissa + " | " + c.abscissa2);
    // All three texts are set in each pass, the empty ones too: a successful Refresh writes the
    // abscissa it chose into the member, and that text would otherwise become input of the next
    // case.
    SetText(a->GetValue(), c.value);
    SetText(a->GetAbscissa(), c.abscissa);
    SetText(a->GetAbscissa2(), c.abscissa2);
    const std::string header = Refresh();
    // A null member marks an accepted case, whose reason holds digits for std::stoi instead of a
    // message. These cases follow refused ones on the same series, so they also show that a
    // refusal does not stick.
    if (!c.member) {
      EXPECT_EQ(header, "");
      ASSERT_EQ(a->GetCurveCount(), 1);
      EXPECT_EQ(a->GetCurve(0).offset, std::stoi(c.reason));
      continue;
    }
    EXPECT_NE(header.find(std::string("Invalid series selection  :  ") + c.reason), std::string::npos) << header;
    // The closing quote is part of the searched text; without it a message about Abscissa2 would
    // also pass for one about Abscissa.
    EXPECT_NE(header.find(std::string("'A.") + c.member + "'"), std::string::npos) << header;
    EXPECT_FALSE(a->IsResolved());
  }
}

// A first abscissa from another study is no error, unlike the second abscissa in the last case of
// the table above. Refresh replaces it with the time of the study the value comes from and writes
// the new path into the member.
TEST_F(ChartTest, AbscissaOfAnotherStudyIsReplacedByTheValuesOwn) {
  LoadModel("chart/basic.vyn");
  Run("Study");
  VynChartSerie* a = Serie("A");
  SetText(a->GetAbscissa(), "Main.Other.Output.w");
  ASSERT_EQ(Refresh(), "");
  EXPECT_EQ(VynChartSerie::TextOf(a->GetAbscissa()), std::string("Main.Study.Output.Abscissa.t"));
  // An indexed element of a vector can serve as abscissa.
  SetText(a->GetAbscissa(), "Main.Study.Output.v[1]");
  // This abscissa belongs to the value's own study and is therefore kept. Its rows are twice the
  // time.
  ASSERT_EQ(Refresh(), "");
  EXPECT_EQ(ColumnValues(a->GetAbscissaColumn(0)), (std::vector<double>{0, 1, 2, 3, 4}));
}

TEST_F(ChartTest, StudyWithTwoAbscissaeGivesTheSeriesASecondAbscissa) {
  LoadModel("chart/basic.vyn");
  // A study recording over a grid of 2 x 3 steps: t along the first
  // dimension, p along the second.
  const AMemberAttributes attributes(AMemberAttributes::Optional, AMemberAttributes::DesignVar,
                                     AMemberAttributes::Normal);
  constexpr int32_t kScalar[] = {-2};
  auto* study = NewMember<VynTimeStudy>(&Main(), ACollectedStr("Grid"), attributes);
  auto* p = NewMember<VynFloat>(study, ACollectedStr("p"), attributes, kScalar);
  auto* z = NewMember<VynFloat>(study, ACollectedStr("z"), attributes, kScalar);
  z->AddDependency(study->GetTime());
  VynOutputFolder* output = study->GetOutput();
  output->BuildOutputs();
  // p becomes the second abscissa after the time, so step count 0 belongs to t and step count 1 to
  // p. Both counts are set before AllocateSteps; 2 x 3 steps make six rows.
  output->GetAbscissa()->AddOutputFloat(p, nullptr);
  output->GetAbscissa()->SetStepCountAt(0, 2);
  output->GetAbscissa()->SetStepCountAt(1, 3);
  output->AllocateSteps();
  study->OpenOutput(nullptr);
  for (int32_t i = 0; i < 2; ++i)
    for (int32_t j = 0; j < 3; ++j) {
      // The values and both step indices are set before FinishStep records them. The row is 3 * i
      // + j: i = 1 and j = 2 give row 5 with t = 1, p = 20 and z = 102.
      study->GetTime()->GetData()->SetDouble(i, 0);
      p->GetData()->SetDouble(10 * j, 0);
      z->GetData()->SetDouble(100 * i + j, 0);
      study->SetStepIndex(0, i);
      study->SetStepIndex(1, j);
      study->FinishStep(false);
    }

  VynChartSerie* a = Serie("A");
  SetText(a->GetValue(), "Main.Grid.Output.z");
  ASSERT_EQ(Refresh(), "");
  ASSERT_EQ(a->GetAbscissaCount(), 2);
  EXPECT_EQ(VynChartSerie::TextOf(a->GetAbscissa2()), std::string("Main.Grid.Output.Abscissa.p"));
  // The second dimension runs fastest, so each t is repeated over three rows while p passes
  // through 0, 10 and 20.
  EXPECT_EQ(ColumnValues(a->GetAbscissaColumn(0)), (std::vector<double>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(ColumnValues(a->GetAbscissaColumn(1)), (std::vector<double>{0, 10, 20, 0, 10, 20}));
  EXPECT_EQ(ColumnValues(a->GetCurve(0)), (std::vector<double>{0, 1, 2, 100, 101, 102}));
  EXPECT_TRUE(chart_->Is3D());
  // Entry 1 is the largest p, 10 * 2, and entry 2 the largest curve value, 100 * 1 + 2.
  EXPECT_EQ(chart_->GetDataMax()[1], 20.0);
  EXPECT_EQ(chart_->GetDataMax()[2], 102.0);
}

}  // namespace
