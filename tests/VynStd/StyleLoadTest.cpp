// The declarable styles and the style enumerations in models loaded by the
// load pipeline: defaults at moment Const, the row check, model values.

#include <gtest/gtest.h>

#include "VynStd/StyleFolder.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

class StyleLoad : public loadtest::ModelTest {};

// Nothing here starts a moment by hand: the load itself has to fill the scale's arrays, which are
// empty when the object is created.
TEST_F(StyleLoad, DeclaredScaleGetsTheDefaultScaleAndMaterialKeepsModelColours) {
  ASSERT_EQ(Load("style_scale.vyn"), "") << output_;
  // Data prints every double exactly (17 significant digits).
  EXPECT_EQ(DataAt("Scale.ParamArray"),
            "VynFloat[7] {0.0, 0.16700000000000001, 0.33300000000000002, 0.5, 0.66700000000000004, "
            "0.83299999999999996, 1.0}");
  EXPECT_EQ(DataAt("Scale.RGBArray"),
            "VynFloat[7][3] {{0.0, 0.0, 0.59999999999999998}, {0.0, 0.0, 1.0}, {0.0, 1.0, 1.0}, {0.0, 1.0, 0.0}, "
            "{1.0, 1.0, 0.0}, {1.0, 0.0, 0.0}, {0.59999999999999998, 0.0, 0.0}}");
  EXPECT_EQ(DataAt("Scale.OpacityArray"), "VynFloat[7] {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0}");
  auto* scale = dynamic_cast<VynStyleDrawMaterialScale*>(Main().FindObject("Scale"));
  ASSERT_NE(scale, nullptr);
  double rgb[3];
  // The parameter comes from the loaded model, so this joins the loaded number with the default
  // table. Green is 0.5 at 0.25, for example, halfway between its values 0 and 1.
  scale->InterpolateRGB(rgb, loadtest::NumberAt(Main(), "Scale.Param"));
  EXPECT_NEAR(rgb[1], 0.5, 1e-9);
  EXPECT_EQ(DataAt("Material.RGB"), "VynFloat[3] {1.0, 0.0, 0.0}");
  // The model's red stays in RGB; DiffuseRGB keeps its default grey and does not follow it.
  EXPECT_EQ(DataAt("Material.DiffuseRGB"),
            "VynFloat[3] {0.59999999999999998, 0.59999999999999998, 0.59999999999999998}");
  EXPECT_EQ(DataAt("Material.Opacity"), "VynFloat 0.5");
  EXPECT_EQ(DataAt("Line"), "VynEnum LineStyleHidden");
  EXPECT_EQ(DataAt("Number"), "VynEnum ScientificNumber");
  EXPECT_EQ(DataAt("Marker"), "VynEnum PointStyleCross2");
}

// A loaded object is reported with model file, line and full path 'Scale.RGBArray', where a folder
// made in code shows a blank place and the bare member name.
TEST_F(StyleLoad, ScaleWithFewerParametersThanColoursIsRefused) {
  EXPECT_EQ(Load("style_scale_rows.vyn"),
            "ERROR(OBJ1) :   " + loadtest::ModelPath("style_scale_rows.vyn") +
                "(3)  :   'Scale.RGBArray'  :  RGBArray must hold the same number of RGB colors as there are "
                "parameter values in ParamArray.\n");
}

}  // namespace
