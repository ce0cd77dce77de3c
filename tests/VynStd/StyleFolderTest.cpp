// Style folders made in code: their members with defaults, the line and
// cap records, the range checks, the colour scale and the enumerations.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "VynScript/MemberCreation.h"
#include "VynScript/Parser/AData.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleEnum.h"
#include "VynStd/StyleFolder.h"
#include "VynStd/StyleNumeric.h"
#include "tests/VynStd/StyleTestSupport.h"

namespace {

using styletest::DescribeMembers;
using styletest::StyleTest;
using styletest::ThrownHeader;
using styletest::ValueAt;

class StyleFolders : public StyleTest {};

// The elements are given flat, row after row: extents {3, 3} go with nine numbers. The value is
// not marked as set by the model; tests that need that call SetByModel as well.
void SetFloats(VynValue* value, std::vector<int32_t> extents, std::vector<double> elements) {
  fnparam::SetFloats(*value->GetData(), std::move(extents), elements);
}

// ---- Members and defaults ----

struct MembersCase {
  // Serves as the object's name and as the label of a failure.
  const char* name;
  // A function pointer, so that one table can hold makers of different classes; MakeStyle<T>
  // returns each of them as a VynFolder.
  VynFolder* (*make)(VynFolder*, const char*);
  // One line per member with its name, type and data. A member that is itself a folder shows just
  // its class.
  const char* members;
};

template <class T>
VynFolder* MakeStyle(VynFolder* owner, const char* name) {
  return NewMember<T>({owner, name, AMemberAttributes::Optional, AMemberAttributes::Const});
}

// The whole description is compared as one text, so an added, renamed or moved member fails as
// surely as a changed default. Doubles appear with 17 significant digits, which is why 0.005 reads
// 0.0050000000000000001. The cap's Void style and zero sizes are the state before ValidateObject,
// which fills them in from the line.
TEST_F(StyleFolders, EachClassCreatesItsMembersInOrderWithTheirDefaults) {
  const MembersCase cases[] = {
      {"VynStyleDrawLine", &MakeStyle<VynStyleDrawLine>,
       "Style VynEnum Line3DStyleFull\nThickness VynFloat 1.0\nRGB VynFloat[3] {0.0, 0.0, 0.0}\n"},
      {"VynStyleDrawLineCap", &MakeStyle<VynStyleDrawLineCap>,
       "Style VynEnum Line3DCapStyleVoid\nRGB VynFloat[3] {0.0, 0.0, 0.0}\nThickness VynFloat 0.0\n"
       "Length VynFloat 0.0\n"},
      {"VynStyleDrawLineWithCaps", &MakeStyle<VynStyleDrawLineWithCaps>,
       "Style VynEnum Line3DStyleFull\nThickness VynFloat 0.0050000000000000001\nRGB VynFloat[3] {0.0, 0.0, 1.0}\n"
       "Start VynStyleDrawLineCap\nEnd VynStyleDrawLineCap\n"},
      {"VynStyleDrawLines", &MakeStyle<VynStyleDrawLines>,
       "Visible VynEnum On\nStyle VynEnum LineStyleNone\nRGB VynFloat[Undefined] \nThickness VynFloat[Undefined] \n"},
      {"VynStyleDrawMaterial1", &MakeStyle<VynStyleDrawMaterial1>,
       "EnableCreasing VynEnum Off\nCreasingAngle VynFloat 0.52400000000000002\nEnableWireframe VynEnum Off\n"
       "EnableSmoothing VynEnum On\nRGB VynFloat[3] {0.59999999999999998, 0.59999999999999998, 0.59999999999999998}\n"
       "DiffuseRGB VynFloat[3] {0.59999999999999998, 0.59999999999999998, 0.59999999999999998}\n"
       "SpecularRGB VynFloat[3] {1.0, 1.0, 1.0}\nEmissionRGB VynFloat[3] {0.0, 0.0, 0.0}\nShininess VynFloat "
       "0.69999999999999996\n"
       "Opacity VynFloat 1.0\n"},
      {"VynStyleDrawMaterialScale", &MakeStyle<VynStyleDrawMaterialScale>,
       "EnableCreasing VynEnum Off\nCreasingAngle VynFloat 0.52400000000000002\nEnableWireframe VynEnum Off\n"
       "EnableSmoothing VynEnum On\nParam VynFloat 0.0\nParamArray VynFloat[ ] \nRGBArray VynFloat[Undefined] \n"
       "OpacityArray VynFloat[ ] \n"},
      {"VynStyleDrawPointMarkers", &MakeStyle<VynStyleDrawPointMarkers>,
       "Visible VynEnum On\nStyle VynEnum PointStyleNone\nSize VynFloat[Undefined] \nSkipPoints VynInt[Undefined] \n"},
      {"VynStyleDrawSurfaces", &MakeStyle<VynStyleDrawSurfaces>, "RGB VynFloat[Undefined] \nVisible VynEnum Off\n"},
      {"VynStyleFont3DView", &MakeStyle<VynStyleFont3DView>,
       "RGB VynFloat[3] {0.0, 0.0, 0.0}\nFontName VynString \"Times New Roman\"\nHeight VynInt 50\n"
       "Width VynInt 50\nBold VynEnum Off\nItalic VynEnum Off\nBillBoardView VynEnum On\nModelSized VynEnum On\n"
       "ModelScaleHeight VynFloat 1.0\nModelScaleWidth VynFloat 1.0\nRotation VynFloat 0.0\nOverlay VynEnum Off\n"},
      {"VynStyleNumeric1f", &MakeStyle<VynStyleNumeric1f>,
       "Digits VynInt 8\nWidth VynInt 0\nStyle VynEnum CompactNumber\nFormatStr VynString \"\"\n"},
      {"VynStyleNumeric2", &MakeStyle<VynStyleNumeric2>,
       "Digits VynInt 8\nStyle VynInt 0\nScale VynEnum Off\nScaleVal VynFloat 1.0\n"},
  };
  for (const MembersCase& c : cases) {
    // All styles are made under the same root; the class name as object name keeps them apart.
    VynFolder* style = c.make(model_.GetModelRoot(), c.name);
    EXPECT_EQ(DescribeMembers(style), c.members) << c.name;
    // The description does not show the attributes, so they are checked here: a model may leave
    // out any of these members.
    for (const VynObject* member : style->GetMembers())
      EXPECT_EQ(member->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Optional) << c.name;
  }
}

// The moment differs from member to member within one folder. Param and Opacity may change during
// a run, the switch is a design variable, and the colour table is constant.
TEST_F(StyleFolders, MembersCarryTheirEvaluationMoments) {
  auto* scale = Make<VynStyleDrawMaterialScale>("Scale");
  EXPECT_EQ(ValueAt(scale, "EnableCreasing")->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::DesignVar);
  EXPECT_EQ(ValueAt(scale, "Param")->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::RuntimeVar);
  EXPECT_EQ(ValueAt(scale, "RGBArray")->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::Const);
  auto* material = Make<VynStyleDrawMaterial1>("Material");
  EXPECT_EQ(ValueAt(material, "Opacity")->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::RuntimeVar);
  // The four colours count as given by the system, not by the model.
  EXPECT_TRUE(ValueAt(material, "SpecularRGB")->IsInitialised());
  // Being initialised and being defined in the model are separate states. SpecularRGB is the first
  // without the second, while Shininess is not initialised although it holds 0.7.
  EXPECT_FALSE(ValueAt(material, "SpecularRGB")->IsDefinedInModel());
  EXPECT_FALSE(ValueAt(material, "Shininess")->IsInitialised());
  // This colour counts as initialised even though it has no elements yet.
  EXPECT_TRUE(ValueAt(Make<VynStyleDrawSurfaces>("Surfaces"), "RGB")->IsInitialised());
}

// ---- Lines and caps ----

TEST_F(StyleFolders, LineWithCapsAtItsDefaultsDrawsThinBlueWithClosedCaps) {
  // The caps start as Void, black and with zero sizes. The check turns them into style 1, the
  // line's blue, and a thickness and length of 0.01, twice the line's 0.005.
  auto* line = Make<VynStyleDrawLineWithCaps>("Line");
  // The records are read after this check, so a refusal ends the test here.
  ASSERT_EQ(ThrownHeader([&] { line->ValidateObject(); }), "");
  const ALineRecord& record = line->GetLineRecord();
  EXPECT_EQ(record.styleValue, 0);
  // With a single style the pointer leads to a field of the record itself. A memberwise copy of
  // the record would still point into the original.
  EXPECT_EQ(record.styleValues, &record.styleValue);
  EXPECT_EQ(*record.thickness, 0.005);
  // The record refers to the RGB value's own storage instead of a copy, so it is tied to the
  // lifetime of that data.
  EXPECT_EQ(record.colour, line->GetRGB()->GetData()->GetDoubleData());
  EXPECT_EQ((std::vector<double>(record.colour, record.colour + 3)), (std::vector<double>{0, 0, 1}));
  // These stop the test before the loop dereferences the two cap pointers.
  ASSERT_EQ(record.startCap, &line->GetStart()->GetCapRecord());
  ASSERT_EQ(record.endCap, &line->GetEnd()->GetCapRecord());
  for (const ALineCapRecord* cap : {record.startCap, record.endCap}) {
    ASSERT_EQ(cap->count, 1u);
    EXPECT_EQ(cap->styleValues[0], 1);  // Line3DCapStyleNone
    EXPECT_EQ((std::vector<double>(cap->colour, cap->colour + 3)), (std::vector<double>{0, 0, 1}));
    EXPECT_DOUBLE_EQ(*cap->thickness, 0.01);
    EXPECT_DOUBLE_EQ(*cap->length, 0.01);
  }
  // A second check gives the same records.
  line->ValidateObject();
  // A derived size must not build on its own earlier result: it stays 0.01 and does not grow to
  // 0.02.
  EXPECT_DOUBLE_EQ(*line->GetLineRecord().startCap->thickness, 0.01);
}

// Style and Length are marked as set by the model, Thickness is not. After the check the first two
// keep their values, and Thickness alone gets the derived 0.01.
TEST_F(StyleFolders, CapKeepsWhatTheModelSetAndRecordsEveryStyleElement) {
  auto* line = Make<VynStyleDrawLineWithCaps>("Line");
  VynStyleDrawLineCap* cap = line->GetEnd();
  const int32_t twoElements[] = {2, -2};
  // The style needs room for two elements before elements 0 and 1 can be set.
  cap->GetStyle()->GetData()->SetDimensions(twoElements);
  fnparam::SetEnumValue(cap->GetStyle(), 2, 0);  // Line3DCapStyleDisk
  fnparam::SetEnumValue(cap->GetStyle(), 5, 1);  // Line3DCapStyleArrow
  SetByModel(cap->GetStyle());
  cap->GetLength()->GetData()->SetDouble(0.3, 0);
  SetByModel(cap->GetLength());
  line->ValidateObject();
  const ALineCapRecord& record = cap->GetCapRecord();
  // The count follows the number of style elements. It is asserted because the next lines index
  // the style array up to 1.
  ASSERT_EQ(record.count, 2u);
  EXPECT_EQ(record.styleValues[0], 2);
  EXPECT_EQ(record.styleValues[1], 5);
  EXPECT_EQ(*record.length, 0.3);
  EXPECT_DOUBLE_EQ(*record.thickness, 0.01);
}

// Start and end differ in one point: the end's style is marked as set by the model. Starting
// moment Const must leave the start's style a single value and open the shape of the end's style.
TEST_F(StyleFolders, CapStyleSetByTheModelTakesTheModelsShape) {
  auto* line = Make<VynStyleDrawLineWithCaps>("Line");
  VynStyleDrawLineCap* start = line->GetStart();
  VynStyleDrawLineCap* end = line->GetEnd();
  // The mark has to be there before the moment starts, since that call decides by it.
  SetByModel(end->GetStyle());
  // A moment other than Const is answered with false.
  EXPECT_FALSE(start->OnEvaluationMomentStart(AMemberAttributes::DesignVar));
  EXPECT_TRUE(start->OnEvaluationMomentStart(AMemberAttributes::Const));
  EXPECT_TRUE(end->OnEvaluationMomentStart(AMemberAttributes::Const));
  EXPECT_EQ(fntest::Describe(*start->GetStyle()->GetData()), "VynEnum Line3DCapStyleVoid");
  const std::vector<int32_t> twoElements = {2};
  EXPECT_TRUE(end->GetStyle()->GetData()->GetDimensions()->Matches(twoElements));
  // Matching both one extent of 2 and no extent at all means that the shape is still open: the
  // model may give a list or a single value.
  EXPECT_TRUE(end->GetStyle()->GetData()->GetDimensions()->Matches({}));
}

// The cap is made directly under the model root instead of inside a line. The place in the message
// is blank because the object was made in code, not loaded from a model file.
TEST_F(StyleFolders, CapOutsideALineIsRefusedByTheOwnerCheck) {
  auto* cap = Make<VynStyleDrawLineCap>("Cap");
  EXPECT_EQ(ThrownHeader([&] { cap->ValidateObject(); }),
            "ERROR(OBJ4) :     :   'Cap'  :  Wrong owner class for 'VynStyleDrawLineCap'.  Accepted owner(s): "
            "VynStyleDrawLine or derived\n");
}

struct ThicknessCase {
  double thickness;
  bool refused;
};

// The range excludes zero but has no smallest step above it, so 1e-9 passes. NaN passes too: it is
// neither below nor equal to zero.
TEST_F(StyleFolders, LineThicknessMustBePositive) {
  const ThicknessCase cases[] = {{0.0, true}, {-1.0, true}, {1e-9, false}, {std::nan(""), false}};
  for (const ThicknessCase& c : cases) {
    // A new line for each case, so no thickness is left over from the case before.
    auto* line = Make<VynStyleDrawLine>("Line");
    line->GetThickness()->GetData()->SetDouble(c.thickness, 0);
    EXPECT_EQ(ThrownHeader([&] { line->ValidateObject(); }),
              c.refused ? "ERROR(OBJ5) :     :   'Thickness'  :  Numerical value of 'Thickness' is out of range :  "
                          "]0.0000e+00..Inf[\n"
                        : "")
        << c.thickness;
  }
}

TEST_F(StyleFolders, LinesAndMarkersCheckEveryElement) {
  auto* lines = Make<VynStyleDrawLines>("Lines");
  EXPECT_EQ(ThrownHeader([&] { lines->ValidateObject(); }), "");  // no elements
  // Just the middle element is out of range, so a check of the first or last element alone would
  // miss it.
  SetFloats(lines->GetThickness(), {3}, {0.1, 0.0, 0.2});
  EXPECT_EQ(
      ThrownHeader([&] { lines->ValidateObject(); }),
      "ERROR(OBJ5) :     :   'Thickness'  :  Numerical value of 'Thickness' is out of range :  ]0.0000e+00..Inf[\n");

  auto* markers = Make<VynStyleDrawPointMarkers>("Markers");
  // The sizes are valid here, which leaves SkipPoints as the one member under test. Its range
  // includes zero, unlike that of the sizes.
  SetFloats(markers->GetSize(), {2}, {0.1, 0.2});
  const int32_t one[] = {1, -2};
  markers->GetSkipPoints()->GetData()->SetDimensions(one);
  EXPECT_EQ(ThrownHeader([&] { markers->ValidateObject(); }), "");  // SkipPoints 0
  markers->GetSkipPoints()->GetData()->SetInt(-1, 0);
  EXPECT_EQ(ThrownHeader([&] { markers->ValidateObject(); }),
            "ERROR(OBJ6) :     :   'SkipPoints'  :  Numerical value of 'SkipPoints' is out of range :  [0..Inf[\n");
  // SkipPoints goes back to a valid number before a size is broken; otherwise its own refusal
  // could hide the one for Size.
  markers->GetSkipPoints()->GetData()->SetInt(3, 0);
  SetFloats(markers->GetSize(), {2}, {0.1, -0.2});
  EXPECT_EQ(ThrownHeader([&] { markers->ValidateObject(); }),
            "ERROR(OBJ5) :     :   'Size'  :  Numerical value of 'Size' is out of range :  ]0.0000e+00..Inf[\n");
}

// ---- Colour scale ----

TEST_F(StyleFolders, DefaultColourScaleInterpolatesBetweenItsColours) {
  auto* scale = Make<VynStyleDrawMaterialScale>("Scale");
  // The arrays are empty when the scale is made. Moment DesignVar leaves them so, and Const fills
  // in the default scale.
  EXPECT_FALSE(scale->OnEvaluationMomentStart(AMemberAttributes::DesignVar));
  EXPECT_TRUE(scale->OnEvaluationMomentStart(AMemberAttributes::Const));
  EXPECT_TRUE(scale->ValidateValuesOfMoment(AMemberAttributes::Const));
  // Both pointers are taken after the arrays have been filled, because filling them changes their
  // number of elements.
  const double* p = scale->GetParamArray()->GetData()->GetDoubleData();
  const double* c = scale->GetRGBArray()->GetData()->GetDoubleData();
  struct Case {
    double x;
    double rgb[3];
  };
  // 0.25 lies halfway between the parameters 0.167 and 0.333, whose colours are {0, 0, 1} and {0,
  // 1, 1}, so green is 0.083 / 0.166 = 0.5. Below the first parameter the first colour holds.
  // Above the last there is no such limit: at 2 red is 1 - 0.4 * 1.167 / 0.167, about -1.8, so a
  // result can leave [0, 1].
  const Case cases[] = {
      {0.25, {0, 0.5, 1}},
      {-1.0, {0, 0, 0.6}},
      {0.0, {0, 0, 0.6}},
      {1.0, {0.6, 0, 0}},
      {0.5, {0, 1, 0}},
      // Above the last parameter the last segment goes on.
      {2.0, {c[15] + (c[18] - c[15]) * (2.0 - p[5]) / (p[6] - p[5]), 0, 0}},
  };
  for (const Case& k : cases) {
    // No expected component comes near -9, so one that is not written fails.
    double out[3] = {-9, -9, -9};
    scale->InterpolateRGB(out, k.x);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], k.rgb[i], 1e-9) << "x " << k.x << " component " << i;
  }
}

// ParamArray alone comes from the model, so it keeps its 3 values while RGBArray gets the default
// 7 rows of 3, that is 21 elements. The test then repairs one array at a time and follows the
// refusals in their order.
TEST_F(StyleFolders, ColourScaleKeepsModelArraysAndChecksTheirRows) {
  auto* scale = Make<VynStyleDrawMaterialScale>("Scale");
  SetFloats(scale->GetParamArray(), {3}, {0, 0.5, 1});
  // Without this mark the start of Const would be free to replace the three values by the default
  // scale.
  SetByModel(scale->GetParamArray());
  scale->OnEvaluationMomentStart(AMemberAttributes::Const);
  EXPECT_EQ(scale->GetParamArray()->GetData()->GetNumberOfElements(), 3);
  EXPECT_EQ(scale->GetRGBArray()->GetData()->GetNumberOfElements(), 21);
  // OpacityArray does not fit three parameters either, but the colours are checked first.
  EXPECT_EQ(ThrownHeader([&] { scale->ValidateValuesOfMoment(AMemberAttributes::Const); }),
            "ERROR(OBJ1) :     :   'RGBArray'  :  RGBArray must hold the same number of RGB colors as there are "
            "parameter values in ParamArray.\n");
  // Three rows now match the three parameters, and the check gets as far as the opacities.
  SetFloats(scale->GetRGBArray(), {3, 3}, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1});
  EXPECT_EQ(ThrownHeader([&] { scale->ValidateValuesOfMoment(AMemberAttributes::Const); }),
            "ERROR(OBJ1) :     :   'OpacityArray'  :  OpacityArray must hold the same number of opacity values "
            "as there are parameter values in ParamArray.\n");
  SetFloats(scale->GetOpacityArray(), {3}, {1, 1, 1});
  EXPECT_EQ(ThrownHeader([&] { scale->ValidateValuesOfMoment(AMemberAttributes::Const); }), "");
  double out[3];
  // 0.75 is halfway between 0.5 and 1, where the grey rises from 0.5 to 1, hence 0.75.
  scale->InterpolateRGB(out, 0.75);
  EXPECT_NEAR(out[0], 0.75, 1e-12);
}

// No moment has been started, so the arrays have no elements. The result must still be written,
// which the start value -1 makes visible.
TEST_F(StyleFolders, EmptyColourScaleGivesBlack) {
  auto* scale = Make<VynStyleDrawMaterialScale>("Scale");
  double out[3] = {-1, -1, -1};
  scale->InterpolateRGB(out, 0.5);
  EXPECT_EQ((std::vector<double>(out, out + 3)), (std::vector<double>{0, 0, 0}));
}

// ---- Enumerations ----

struct EnumCase {
  // Labels failures only; the objects themselves are all named "E".
  const char* name;
  VynEnum* (*make)(VynFolder*);
  // The names as GetStateListText joins them; the first one is also the expected start value.
  const char* states;
};

template <class T>
VynEnum* MakeEnum(VynFolder* owner) {
  return new T(owner, ACollectedStr::Get("E"),
               AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal));
}

TEST_F(StyleFolders, EnumerationsHoldTheirFirstStateAndListTheGlobalStates) {
  const EnumCase cases[] = {
      {"float", &MakeEnum<VynEnumFloatNumberStyle>, "DecimalNumber, ScientificNumber, CompactNumber"},
      {"cap", &MakeEnum<VynEnumLine3DCapStyle>,
       "Line3DCapStyleVoid, Line3DCapStyleNone, Line3DCapStyleDisk, Line3DCapStyleCylinder, "
       "Line3DCapStyleEllipsoid, Line3DCapStyleArrow"},
      {"line3d", &MakeEnum<VynEnumLine3DStyle>, "Line3DStyleFull"},
      {"line", &MakeEnum<VynEnumLineStyle>, "LineStyleNone, LineStyleFull, LineStyleHidden"},
      {"marker", &MakeEnum<VynEnumPointMarkerStyle>,
       "PointStyleNone, PointStyleBox, PointStyleSphere, PointStyleStar, PointStyleCross, PointStyleCross2"},
  };
  for (const EnumCase& c : cases) {
    VynEnum* value = c.make(model_.GetModelRoot());
    std::string states;
    value->GetStateListText(states);
    EXPECT_EQ(states, c.states) << c.name;
    EXPECT_EQ(value->GetData()->GetNumberOfElements(), 1) << c.name;
    // The first name is cut from the list at the comma. "Line3DStyleFull" has none: find then
    // gives npos, and substr takes the whole text.
    EXPECT_EQ(std::string(value->GetStateName().CStr()),
              std::string(c.states).substr(0, std::string(c.states).find(',')))
        << c.name;
    // Positions and values agree in every style list.
    int32_t position = 0;
    // The state list ends with a null pointer. Values count up from 0 without gaps, so a state's
    // value can serve as its position in the list.
    for (VynEnumState* const* state = value->GetStates(); *state; ++state) EXPECT_EQ((*state)->GetValue(), position++);
  }
}

}  // namespace
