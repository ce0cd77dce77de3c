// The global layers after a model load: each kind holds the model's objects
// of its classes, in the order of the tree walk, and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "VynScript/ObjectPtrValue.h"
#include "VynScript/VynMainFolder.h"
#include "VynStd/SystemValuesViews.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

class GlobalLayersLoad : public modellibtest::ModelLibModelTest {
 protected:
  // The complete names of a global layer's Objects, in order.
  std::string Layer(const char* name) {
    auto* layer = dynamic_cast<VynObjectLayerGlobals*>(
        app_.GetGlobalRoot()->FindObject((std::string("System.StandardViews.Layers.") + name).c_str()));
    if (layer == nullptr) return "no layer";
    std::string out;
    const AObjectPtrData* data = layer->GetObjects()->GetData();
    for (int i = 0; i < data->GetNumberOfElements(); ++i)
      out += (out.empty() ? "" : " ") + std::string(data->At(i).object->GetName().Str());
    return out;
  }
};

TEST_F(GlobalLayersLoad, EachKindHoldsTheObjectsOfItsClasses) {
  ASSERT_EQ(Load("layers/global_layers.vyn"), "") << output_;
  const struct {
    const char* layer;
    const char* objects;
  } cases[] = {
      {"OLGMuscles", "M1 M2"}, {"OLGSegments", "Thigh Shank"},
      {"OLGLigaments", "Lig"}, {"OLGForcesApplied", "Pull Push Twist"},
      {"OLGForces", "Pull"},   {"OLGForcesReaction", "Hold"},
      {"OLGBones", ""},        {"OLGMusclesNodes", ""},
      {"OLGJoints", ""},       {"OLGKinematicsDriversMotion", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Layer(c.layer), c.objects) << c.layer;
}

TEST_F(GlobalLayersLoad, ANewLoadReplacesThePreviousObjects) {
  ASSERT_EQ(Load("layers/global_layers.vyn"), "") << output_;
  ASSERT_EQ(Load("force3d.vyn"), "") << output_;
  EXPECT_EQ(Layer("OLGMuscles"), "");
  EXPECT_EQ(Layer("OLGForcesApplied"), "Local Global Twist TwistLocal");
}

}  // namespace
