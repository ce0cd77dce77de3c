// The load checks of recorders, cameras and rotation widgets on small
// models: which stop the load, which are printed, and their texts.

#include <gtest/gtest.h>

#include <string>

#include "VynScript/VynMainFolder.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

class CameraLoad : public loadtest::ModelTest {};

// Text of the message the load threw ("" when it succeeded) or printed.
TEST_F(CameraLoad, RecorderChecksAtConst) {
  const struct {
    const char* model;
    const char* thrown;   // in the thrown header, "" for a load that succeeds
    const char* printed;  // in what the load printed, "" for nothing expected
    int antiAlias;        // the value after the load, -1 when it failed
  } cases[] = {
      {"cameras/aa_low.vyn", "", "AntiAlias support values in the range 0-16. Antialias value set to 0", 0},
      {"cameras/aa_high.vyn", "", "AntiAlias support values in the range 0-16. Antialias value set to 16", 16},
      {"cameras/aa_bounds.vyn", "", "", 0},
      {"cameras/width_zero.vyn", "'Rec.pxWidth'  :  Numerical value of 'pxWidth' is out of range :  ]0..Inf[", "", -1},
      {"cameras/height_zero.vyn", "'Rec.pxHeight'  :  Numerical value of 'pxHeight' is out of range :  ]0..Inf[", "",
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const std::string header = Load(c.model);
    if (*c.thrown) {
      EXPECT_NE(header.find(c.thrown), std::string::npos) << header;
      EXPECT_EQ(header.rfind("ERROR(", 0), 0u) << header;
      continue;
    }
    ASSERT_EQ(header, "");
    if (*c.printed) {
      EXPECT_NE(output_.find(std::string("'Rec.AntiAlias'  :  ") + c.printed), std::string::npos) << output_;
      EXPECT_NE(output_.find("WARNING("), std::string::npos) << output_;
    } else {
      EXPECT_EQ(output_.find("AntiAlias"), std::string::npos) << output_;
    }
    EXPECT_EQ(DataAt("Cam.Rec.AntiAlias"), "VynInt " + std::to_string(c.antiAlias));
  }
}

TEST_F(CameraLoad, FocalDistAtZeroIsPrintedByTheLookingCamerasOnly) {
  const struct {
    const char* model;
    bool printed;
  } cases[] = {{"cameras/focal_VynCamera.vyn", true},
               {"cameras/focal_VynCameraLookAt.vyn", true},
               {"cameras/focal_VynCameraModelView.vyn", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    ASSERT_EQ(Load(c.model), "");
    const size_t at = output_.find("'Cam.FocalDist'");
    EXPECT_EQ(at != std::string::npos, c.printed) << output_;
    // Printed as an error (type 4), and the load went on.
    if (c.printed) EXPECT_EQ(output_.compare(output_.rfind('\n', at) + 1, 6, "ERROR("), 0) << output_;
  }
}

TEST_F(CameraLoad, ModelViewDefinitionsTurnTheUserViewStateOff) {
  ASSERT_EQ(Load("cameras/render_user.vyn"), "");
  EXPECT_NE(output_.find("'Cam.RenderUserInterfaceViewState'  :  Using ModelViewDefinitions is only supported when "
                         "RenderUserInterfaceViewState is set to Off. RenderUserInterfaceViewState changed to Off for "
                         "rendering."),
            std::string::npos)
      << output_;
  EXPECT_EQ(DataAt("Cam.RenderUserInterfaceViewState"), "VynEnum Off");
}

TEST_F(CameraLoad, ACameraHoldsOneScene) {
  const std::string header = Load("cameras/two_scenes.vyn");
  EXPECT_NE(header.find("'Cam'"), std::string::npos) << header;
  EXPECT_EQ(header.rfind("ERROR(", 0), 0u) << header;
}

TEST_F(CameraLoad, RotationWidgetChecksAtDesignVar) {
  const struct {
    const char* model;
    const char* about;
    const char* text;
  } cases[] = {
      {"cameras/rot_no_axis.vyn", "'W.Target'",
       "When Target is an VynFloat, at least Axis1 is required to be specified."},
      {"cameras/rot_axis3.vyn", "'W.Target'",
       "When Axis3 is specified, the Target VynFloat must have at least 3 values."},
      {"cameras/rot_axis2_alone.vyn", "'W.Axis2'",
       "Definition of Axis2 requires that Axis1 is also defined for the VynDrawWidgetRot"},
      {"cameras/rot_fixed.vyn", "'W.Target'", "VynDrawWidgetRot has a non-editable WidgetTarget."},
      // The switch vector keeps its three elements: the assignment itself
      // refuses two, before the widget's length check could.
      {"cameras/rot_onoff.vyn", "Operator '='",
       "Illegal operation for given argument types  :  'VynEnum[3]' '=' 'VynEnum[2]'"},
      {"cameras/rot_ok.vyn", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const std::string header = Load(c.model);
    if (!*c.text) {
      EXPECT_EQ(header, "");
      continue;
    }
    EXPECT_NE(header.find(std::string(c.about) + "  :  " + c.text), std::string::npos) << header;
  }
}

}  // namespace
