// What loading a muscle or a ligament reports: the one-dimension rule, a
// missing or repeated model, a three-element model shared by two muscles,
// too few via points.
#include <gtest/gtest.h>

#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

class MuscleLoad : public modellibtest::ModelLibModelTest {};

TEST_F(MuscleLoad, MessagesOfTheSetUp) {
  const struct {
    const char* model;
    const char* text;
    bool stops;
  } cases[] = {
      {"muscle/muscle_dim2.vyn", "Only a single 1-dimensional kinematic measure is allowed inside a muscle (YET)",
       true},
      // The member expectation stops the load before the model search.
      {"muscle/muscle_no_model.vyn",
       "Members of class 'VynMuscleModel' or derived are expected in 'VynMuscleViaPoint' :  0 found, 1 expected.",
       true},
      {"muscle/muscle_two_models.vyn",
       "More than one muscle model inside a muscle -  the one declared first will be used by default", false},
      {"muscle/muscle_3e_shared.vyn",
       "Two muscles use the same muscle model. This is not allowed for VynMuscleModel3E, yet!", true},
      {"muscle/muscle_one_frame.vyn",
       "Members of class 'VynRefFrame' or derived are expected in 'VynMuscleViaPoint' :  1 found, 2..Inf expected.",
       true},
      // The wrapping line the muscle builds refuses to run without an obstacle.
      {"muscle/shortest_path_no_surface.vyn",
       "There must be a least one surface to wrap about defined in this object. Alternatively, use VynKinPLine for "
       "defining a polyline without wrapping capailities.",
       true},
      {"muscle/ligament_two_models.vyn",
       "WARNING - More than one ligament model inside a ligament -  the one declared first will be used by default",
       false},
      {"muscle/ligament_no_model.vyn",
       "A ligament model (VynLigamentModel) or a reference to one must be declared in this object", true},
      {"muscle/ligament_dim2.vyn",
       "Only a single 1-dimensional kinematic measure is allowed inside a ligament (YET !!!!)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const std::string header = Load(c.model);
    EXPECT_EQ(header.empty(), !c.stops) << header;
    EXPECT_NE((output_ + header).find(c.text), std::string::npos) << output_ << header;
  }
}

TEST_F(MuscleLoad, FirstModelIsUsed) {
  ASSERT_EQ(Load("muscle/muscle_two_models.vyn"), "") << output_;
  auto* muscle = dynamic_cast<VynMuscle*>(Main().FindObject("Main.V"));
  ASSERT_NE(muscle, nullptr);
  EXPECT_EQ(muscle->GetModel(), Main().FindObject("Main.V.First"));
  ASSERT_EQ(Load("muscle/ligament_two_models.vyn"), "") << output_;
  auto* ligament = dynamic_cast<VynLigament*>(Main().FindObject("Main.L"));
  ASSERT_NE(ligament, nullptr);
  EXPECT_EQ(ligament->GetModel(), Main().FindObject("Main.L.First"));
  // Written once per load.
  const std::string line = "More than one ligament model";
  EXPECT_NE(output_.find(line), std::string::npos) << output_;
  EXPECT_EQ(output_.find(line), output_.rfind(line)) << output_;
}

// A plain model may serve several muscles; a three-element one may not
// (above). The arm shares its plain model between two muscles.
TEST_F(MuscleLoad, PlainModelSharedByTwoMuscles) {
  ASSERT_EQ(Load("muscle/muscle_arm.vyn"), "") << output_;
  auto* biceps = dynamic_cast<VynMuscle*>(Main().FindObject("Main.Biceps"));
  auto* brachialis = dynamic_cast<VynMuscle*>(Main().FindObject("Main.Brachialis"));
  ASSERT_TRUE(biceps && brachialis);
  EXPECT_EQ(biceps->GetModel(), brachialis->GetModel());
  EXPECT_EQ(biceps->GetModel(), Main().FindObject("Main.Plain"));
}

}  // namespace
