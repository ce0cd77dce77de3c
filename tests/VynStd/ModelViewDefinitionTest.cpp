// Model-view definitions in loaded models: the switch arrays' size checks
// and their order, the default of HideAllFirst, "Set View" handing the
// definition to the application's model-view entry with the main view, and
// the standard views' 100 draw-group slots.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VynScript/ObjectPtrValue.h"
#include "VynScript/SwitchValue.h"
#include "VynStd/GlobalRoot.h"
#include "VynStd/ModelViewDefinition.h"
#include "VynStd/ObjectLayer.h"
#include "VynStd/SystemValuesViews.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynScript/ObjectModelFakes.h"

namespace {

// There is no common load, since the tests need different models, some of which must fail.
class ModelViewLoad : public loadtest::ModelTest {};

TEST_F(ModelViewLoad, TooLongASwitchArrayStopsTheLoadWithTheFirstInCheckOrder) {
  const struct {
    const char* model;
    const char* member;
    const char* text;
  } cases[] = {
      {"views/size_select.vyn", "Select", "Size of Select VynSwitch is larger than the number of DrawGroups"},
      {"views/size_hide.vyn", "Hide", "Size of Hide VynSwitch is larger than the number of DrawGroups"},
      {"views/size_reset.vyn", "Reset", "Size of Reset VynSwitch is larger than the number of DrawGroups"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const std::string header = Load(c.model);
    // The header has to name the member as well as the message, so an error raised for another
    // switch array does not pass.
    EXPECT_NE(header.find(std::string("'View.") + c.member + "'"), std::string::npos) << header;
    // The separator before the text and the line break after it make this match the complete
    // message, not a part of a longer one.
    EXPECT_NE(header.find(std::string(":  ") + c.text + "\n"), std::string::npos) << header;
  }
}

// Records what "Set View" hands over.
class RecordingEntry : public AModelViewEntry {
 public:
  // The leading word records which of the two entry functions was called, so a definition sent to
  // the wrong one shows up in the comparison.
  void ApplyModelViewDefinition(VynModelViewDefinition& definition, int32_t view) override {
    calls.push_back("definition " + std::string(definition.GetName().Str()) + " " + std::to_string(view));
  }
  void ApplyProjectModelView(VynProjectModelViewDefinition& definition, int32_t view) override {
    calls.push_back("project " + std::string(definition.GetName().Str()) + " " + std::to_string(view));
  }
  std::vector<std::string> calls;
};

// Joins the state names with single spaces, adding the space only once there is text. Three
// switches give "On Off Off" and an empty array gives "", as expected for Reset below.
std::string SwitchText(const VynEnum* switches) {
  std::string out;
  for (int i = 0; i < switches->GetData()->GetNumberOfElements(); ++i)
    out += (out.empty() ? "" : " ") + std::string(switches->GetStateNameAt(i).Str());
  return out;
}

TEST_F(ModelViewLoad, DefinitionsLoadWithTheirDefaultsAndSetViewReachesTheMainView) {
  ASSERT_EQ(Load("views/views.vyn"), "") << output_;
  // The cast gives null both for a missing object and for one of another type, so the assertions
  // must come before the first use.
  auto* view = dynamic_cast<VynModelViewDefinition*>(Main().FindObject("View"));
  auto* project = dynamic_cast<VynProjectModelViewDefinition*>(Main().FindObject("ProjectView"));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(SwitchText(view->GetHideAllFirst()), "On");
  EXPECT_EQ(SwitchText(project->GetHideAllFirst()), "Off");
  // Three switches for three draw groups is the largest size that passes the check tested above.
  EXPECT_EQ(SwitchText(view->GetHide()), "On Off Off");
  EXPECT_EQ(SwitchText(view->GetReset()), "");
  EXPECT_EQ(view->GetDrawGroupSequence()->GetData()->GetNumberOfElements(), 3);
  // The third group is both objects minus the first layer's.
  VynObjectLayer* third = AsObjectLayer(view->GetDrawGroupSequence()->GetData()->At(2).object);
  ASSERT_NE(third, nullptr);
  const AObjectSet* objects = third->GetLayerObjects();
  ASSERT_NE(objects, nullptr);
  EXPECT_EQ(*objects, (AObjectSet{Main().FindObject("B")}));

  RecordingEntry entry;
  // The installed entry is a plain pointer to a local object. It has to be set back to null before
  // the test ends, or later code could call into a destroyed recorder.
  SetModelViewEntry(&entry);
  view->DoClassOperation(ACollectedStr("Set View"), nullptr, nullptr);
  project->DoClassOperation(ACollectedStr("Set View"), nullptr, nullptr);
  SetModelViewEntry(nullptr);
  // With no entry installed the operation must do nothing harmful. The list below holds only the
  // two earlier calls, in order, each with view number 2.
  view->DoClassOperation(ACollectedStr("Set View"), nullptr, nullptr);
  EXPECT_EQ(entry.calls, (std::vector<std::string>{"definition View 2", "project ProjectView 2"}));
}

// Uses no model file, so it prepares the process and builds its own roots. The roots object comes
// last because it points to the other two and must be destroyed first.
TEST(StandardViewSlots, AHundredLayersFitAndTheNextIsRefused) {
  loadtest::PrepareProcess();
  VynStdGlobalRoot root;
  VynFolder main(nullptr, ACollectedStr("Main"), objtest::Attrs());
  objtest::InstalledRoots roots(&main, &root);
  auto* view = objtest::Make<VynStandardModelViewDefinitionGlobals>(&root, "View");
  EXPECT_STREQ(view->GetViewName(), "StandardView");
  const AObjectPtrData* slots = view->GetDrawGroupSequence()->GetData();
  ASSERT_EQ(slots->GetNumberOfElements(), 100);
  // An unused slot holds the global None object, not a null pointer, so code that walks the slots
  // has to compare with None.
  EXPECT_EQ(slots->At(99).object, root.FindMember("None", 4));
  std::vector<VynObjectLayer*> layers;
  // Makes one layer more than there are slots; the layer with index 100 is the one to be refused.
  for (int i = 0; i < 101; ++i)
    layers.push_back(objtest::Make<VynObjectLayer>(&main, ("L" + std::to_string(i)).c_str()));
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(view->AddDrawGroup(layers[i])) << i;
  // A full list answers false and keeps its contents: the checks below still find layer 0 in the
  // first slot and layer 99 in the last.
  EXPECT_FALSE(view->AddDrawGroup(layers[100]));
  EXPECT_EQ(slots->At(0).object, layers[0]);
  EXPECT_EQ(slots->At(99).object, layers[99]);
  EXPECT_EQ(view->GetLayers().size(), 100u);
}

}  // namespace
