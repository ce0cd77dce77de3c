// The application's scene services over loaded fixture models
// (models/services/): which steps refresh the nodes, the recorders'
// counters and pictures through a fake renderer, the drawing scale, the
// graph and its display-state history across loads, model views chosen by
// name, and the VRML scene file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/NodeVisitor>
#include <osgDB/ReadFile>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/FileValue.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/SceneView.h"
#include "VynScript/SettingsRoot.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/CamRecorder.h"
#include "VynStd/Camera.h"
#include "VynStd/DrawScene.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/ModelViewDefinition.h"
#include "VynStd/ModelViewRegistry.h"
#include "scene/ASGContainer.h"
#include "scene/ASGDrawObject.h"
#include "scene/CamRecorderRun.h"
#include "scene/RecorderRenderer.h"
#include "scene/SceneServices.h"
#include "scene/SceneSession.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/scene/SceneTestClasses.h"
#include "tests/scene/ServicesTestClasses.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

/// What the fake renderers of one test saw and how they answer.
struct Rendering {
  // What every FakeRenderer's Create answers; false plays a machine without a graphics context.
  bool createSucceeds = true;
  // What RenderImage answers: empty stands for a written picture, any other text for the error to
  // be reported.
  std::string failure;
  int creates = 0;
  int attaches = 0;
  /// "<file name's last component> <extension>" per picture.
  std::vector<std::string> pictures;
  /// The view-1 opacity of the watched node when each picture was taken.
  std::vector<double> watchedOpacity;
  // While null, no opacity is recorded. It points into the current graph, so a test that loads
  // again must set it anew.
  asg::ASGDrawObject* watched = nullptr;
};

class FakeRenderer : public asg::ARecorderRenderer {
 public:
  // The record belongs to the fixture and is only referred to here, so the counts of several
  // renderers add up in one place and can still be read when the renderers are gone.
  explicit FakeRenderer(Rendering& rendering) : rendering_(rendering) {}
  bool Create() override {
    ++rendering_.creates;
    return rendering_.createSucceeds;
  }
  void AttachScene(asg::ASGContainer* container) override {
    ++rendering_.attaches;
    EXPECT_NE(container, nullptr);
    // EXPECT_NE lets the test run on after a failure, so the null case has to leave before the
    // container is used.
    if (!container) return;
    EXPECT_TRUE(container->IsGraphBuilt());
    // As the offscreen renderer does: the graph's nodes get their drawables.
    container->EnsureRootNode();
  }
  std::string RenderImage(ASG::ASGView&, const std::string& fileName, const std::string& extension) override {
    rendering_.pictures.push_back(std::filesystem::path(fileName).filename().string() + " " + extension);
    if (rendering_.watched)
      rendering_.watchedOpacity.push_back(rendering_.watched->GetViewState(1).material.GetOpacity());
    return rendering_.failure;
  }

 private:
  Rendering& rendering_;
};

class SceneServices : public loadtest::ModelTest {
 protected:
  // Runs once before the first test of the suite, so each model is loaded with the test classes
  // registered and the scene services installed.
  static void SetUpTestSuite() {
    scenetest::RegisterTestClasses();
    scenetest::RegisterServicesTestClasses();
    loadtest::PrepareProcess();
    asg::InstallSceneServices();
  }
  void SetUp() override {
    // The factory captures this fixture, so it must not stay installed beyond the test: the one it
    // replaces is kept in previous_, and TearDown puts that back. It ignores the image format;
    // tests that need the format or the moment of creation install a factory of their own over
    // this one.
    previous_ = asg::SetRecorderRendererFactory([this](const asg::RecorderImageFormat&, asg::ASGContainer*) {
      return std::make_unique<FakeRenderer>(rendering_);
    });
  }
  void TearDown() override { asg::SetRecorderRendererFactory(std::move(previous_)); }

  std::string LoadServices(const std::string& model) { return Load("services/" + model); }
  template <class T = VynObject>
  T* Object(const char* path) {
    // Null also when the object exists but is of another class than T, so tests can check class
    // and presence at once.
    return dynamic_cast<T*>(Main().FindObject(path));
  }
  // The node is asked for afresh on each call because it belongs to the current graph. Before the
  // graph is built, or after a new load, a node from an earlier call must not be used.
  asg::ASGDrawObject* NodeOf(const char* path) {
    auto* folder = Object<VynFolder>(path);
    return folder ? dynamic_cast<asg::ASGDrawObject*>(folder->GetSceneNode()) : nullptr;
  }
  static int Count(const VynIntVar* value) { return fnparam::IntOf(value, -1); }
  static void SetCount(VynIntVar* value, int count) { value->GetData()->SetInt(count, 0); }
  /// Runs body and answers what it printed.
  std::string Step() {
    return loadtest::CaptureOutput([this] { app_.UpdateScene(); });
  }
  static size_t Occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    // The search goes on one character after each hit, so overlapping hits count as well: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
  }

  // GoogleTest makes a new fixture for each test, so the counts start at zero there; within one
  // test they run on across loads and steps.
  Rendering rendering_;
  asg::RecorderRendererFactory previous_;
};

TEST_F(SceneServices, NodesAreRefreshedOnlyForViewersOrTriggeringRecorders) {
  const struct {
    const char* model;
    int viewers;
    bool refreshed;
  } cases[] = {
      {"plain.vyn", 0, false},     // no recorder, no viewer
      {"quiet.vyn", 0, false},     // a recorder that does not trigger
      {"plain.vyn", 1, true},      // a viewer
      {"recorders.vyn", 0, true},  // triggering recorders
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model << " viewers " << c.viewers);
    ASSERT_EQ(LoadServices(c.model), "") << output_;
    // Asking for the graph builds it, which has to come first: NodeOf finds the node of a drawing
    // only in a built graph.
    ASSERT_NE(app_.GetModelViewGraph(), nullptr);
    asg::ASGDrawObject* node = NodeOf("F.D");
    ASSERT_NE(node, nullptr);
    // The opacity is changed in the model after the graph was built, so the node still holds 1.0.
    // It can get the 0.4 only if the step refreshes it, which makes the opacity the mark of a
    // refresh.
    Object<VynDrawObject>("F.D")->GetOpacity()->GetData()->SetDouble(0.4, 0);
    // The camera's pose is evaluated every step, refresh or not.
    auto* camera = Object<VynCameraLookAt>("Cam");
    Object<VynValue>("Cam.EyePoint")->GetData()->SetDouble(7.0, 2);
    // The viewers are there for just this one step and are taken away again, so the next case
    // starts with none.
    for (int i = 0; i < c.viewers; ++i) app_.AddSceneViewer();
    Step();
    for (int i = 0; i < c.viewers; ++i) app_.RemoveSceneViewer();
    EXPECT_EQ(node->GetViewState(1).material.GetOpacity(), c.refreshed ? 0.4 : 1.0);
    // Checked for all four cases, so the 7.0 must arrive even where the node kept its old opacity.
    ASSERT_NE(camera->GetPosition(), nullptr);
    EXPECT_EQ(camera->GetPosition()[2], 7.0);
    EXPECT_EQ(app_.GetContainer()->GetCurrentView(), 2u);
  }
}

TEST_F(SceneServices, RecorderCountersFollowTrigAndResetTrig) {
  const struct {
    const char* recorder;
    int preset;
    int afterFirst;
    int afterSecond;
  } cases[] = {
      {"Cam.Shots", 0, 1, 2},   // Trig On: one picture a step
      {"Cam.Resets", 5, 1, 1},  // ResetTrig and Trig On: back to 0, then 1
      {"Cam.Clears", 5, 0, 0},  // ResetTrig On, Trig Off: only back to 0
      {"Cam.Idle", 5, 5, 5},    // neither
  };
  ASSERT_EQ(LoadServices("recorders.vyn"), "") << output_;
  // A preset of 5 tells a reset from plain counting: "Cam.Resets" must go from 5 to 0 and then 1,
  // where counting alone would give 6. For "Cam.Idle" any change at all would show.
  for (const auto& c : cases) SetCount(Object<VynCamRecorder>(c.recorder)->GetCounter(), c.preset);
  const std::string first = Step();
  for (const auto& c : cases)
    EXPECT_EQ(Count(Object<VynCamRecorder>(c.recorder)->GetCounter()), c.afterFirst) << c.recorder;
  // In the second step "Cam.Resets" goes from 1 back to 0 and up to 1 again, while "Cam.Shots",
  // which is not reset, reaches 2.
  Step();
  for (const auto& c : cases)
    EXPECT_EQ(Count(Object<VynCamRecorder>(c.recorder)->GetCounter()), c.afterSecond) << c.recorder;
  // One renderer per triggering recorder, made once; pictures in recorder
  // order, the extension from the name's last component.
  EXPECT_EQ(rendering_.creates, 2);
  // Two steps but two renderers: those of "Cam.Shots" and "Cam.Resets" are kept for the second
  // step, and the recorders with Trig off never get one.
  EXPECT_EQ(rendering_.attaches, 2);
  // The file name "reset" has no dot, so the whole name serves as its extension.
  EXPECT_EQ(rendering_.pictures, (std::vector<std::string>{"on.png png", "reset reset", "on.png png", "reset reset"}));
  EXPECT_EQ(first.find("ERROR"), std::string::npos) << first;
}

TEST_F(SceneServices, ARendererThatCannotBeMadeIsReportedOnceAndTheCounterStays) {
  rendering_.createSucceeds = false;
  ASSERT_EQ(LoadServices("recorders.vyn"), "") << output_;
  // The output of both steps is joined, so a message repeated in the second step would raise the
  // count.
  std::string printed = Step();
  printed += Step();
  // Two messages in two steps means one for each of the two triggering recorders; reporting at
  // every step would give four.
  EXPECT_EQ(Occurrences(printed, "Framebuffer Object graphics context could not be created."), 2u) << printed;
  EXPECT_NE(printed.find("'Shots'"), std::string::npos) << printed;
  EXPECT_EQ(rendering_.creates, 2) << "one attempt per recorder and load";
  // Without a renderer no picture was attempted, so the counter stays at 0. This differs from a
  // picture that fails to be written, which is counted.
  EXPECT_EQ(Count(Object<VynCamRecorder>("Cam.Shots")->GetCounter()), 0);
  EXPECT_EQ(Count(Object<VynCamRecorder>("Cam.Resets")->GetCounter()), 0);
  // A new load tries again.
  ASSERT_EQ(LoadServices("recorders.vyn"), "") << output_;
  Step();
  // The two failed attempts of the first load and two more after the second: a failure is
  // remembered for one load only.
  EXPECT_EQ(rendering_.creates, 4);
}

TEST_F(SceneServices, AnImageThatCannotBeWrittenIsReportedAndCounted) {
  rendering_.failure = "Failed to save image data to file.";
  ASSERT_EQ(LoadServices("recorders.vyn"), "") << output_;
  const std::string printed = Step();
  // Both triggering recorders fail in the one step, hence two messages.
  EXPECT_EQ(Occurrences(printed, "Failed to save image data to file."), 2u) << printed;
  EXPECT_NE(printed.find("on.png"), std::string::npos) << printed;
  // The attempt counts although nothing was written, so the counter moves on to the next picture
  // all the same.
  EXPECT_EQ(Count(Object<VynCamRecorder>("Cam.Shots")->GetCounter()), 1);
}

// The vertices of every geometry below a node, each geometry once however
// many geodes share it.
class VertexCounter : public osg::NodeVisitor {
 public:
  // This mode also visits children that a switch or a level of detail leaves out at the moment, so
  // the count does not depend on what is being shown.
  VertexCounter() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
  void apply(osg::Geode& geode) override {
    for (unsigned k = 0; k < geode.getNumDrawables(); ++k) {
      const osg::Geometry* g = geode.getDrawable(k)->asGeometry();
      // asGeometry answers null for other kinds of drawable, and insert reports true only the
      // first time a geometry is met. A geometry with 12 vertices shared by two geodes thus adds
      // 12, not 24.
      if (g && g->getVertexArray() && seen_.insert(g).second) vertices += g->getVertexArray()->getNumElements();
    }
    traverse(geode);
  }
  // The sum runs on over every accept call, so each count needs a new visitor.
  unsigned vertices = 0;

 private:
  // The addresses serve only to recognise a geometry again; the visitor does not keep the
  // geometries alive.
  std::set<const osg::Geometry*> seen_;
};

TEST_F(SceneServices, ANodeFileRecorderWritesTheGraphWhereANodeWriterTakesTheFile) {
  const std::string folder = testing::TempDir() + "scene_services_node_file";
  std::filesystem::create_directories(folder);
  const struct {
    const char* file;
    bool nodeFile;
    bool graphWritten;
    std::vector<std::string> pictures;
  } cases[] = {
      {"graph.osgt", true, true, {}},
      // No node writer takes a picture's name: the picture is taken instead.
      {"still.png", true, false, {"still.png png"}},
      // Off, as after construction: a picture even for a node file's name.
      {"plain.osgt", false, false, {"plain.osgt osgt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(LoadServices("stl_scene.vyn"), "") << output_;
    // The record is shared by all cases, so pictures of the case before would otherwise be
    // compared with this one's.
    rendering_.pictures.clear();
    auto* shots = Object<VynCamRecorder>("Cam.Shots");
    // Each load makes a new recorder, so the setting from the case before must not show here.
    EXPECT_FALSE(shots->IsNodeFile());
    shots->SetNodeFile(c.nodeFile);
    const std::string path = folder + "/" + c.file;
    // A file left by an earlier run would pass for one written by this step, or spoil the cases
    // that expect none.
    std::filesystem::remove(path);
    static_cast<VynFile*>(shots->GetFileName())->SetFileName(path);
    const std::string printed = Step();
    EXPECT_EQ(printed.find("ERROR"), std::string::npos) << printed;
    // The counter goes up by one whichever way is taken, for a graph file as for a picture.
    EXPECT_EQ(Count(shots->GetCounter()), 1);
    EXPECT_EQ(rendering_.pictures, c.pictures);
    // The fake renderer writes nothing, so a file at this path can only come from the node writer.
    EXPECT_EQ(std::filesystem::exists(path), c.graphWritten);
    if (c.graphWritten) {
      // OpenSceneGraph's own reader finds both drawings' triangles: the
      // tetrahedron's 12 corners and the facet's 3.
      osg::ref_ptr<osg::Node> read = osgDB::readRefNodeFile(path);
      ASSERT_NE(read, nullptr);
      VertexCounter counter;
      read->accept(counter);
      EXPECT_EQ(counter.vertices, 15u);
    }
  }
}

// On a reload the container outlives the old graph: the first triggered step
// must build the new one, or the renderer shows an empty scene.
TEST_F(SceneServices, TheFirstPictureShowsTheRefreshedScene) {
  for (const char* load : {"first load", "reload"}) {
    SCOPED_TRACE(load);
    ASSERT_EQ(LoadServices("recorders.vyn"), "") << output_;
    ASSERT_FALSE(app_.IsModelViewGraphCreated()) << "no graph before it is needed";
    // Set before any graph exists, so the value must get into the node when the step builds and
    // refreshes it.
    Object<VynDrawObject>("F.D")->GetOpacity()->GetData()->SetDouble(0.25, 0);
    // The graph is made by the first triggered step; watch the node then.
    rendering_.watchedOpacity.clear();
    // The factory is called in the middle of the step, when the graph has been made but no picture
    // taken yet: the one moment at which the new node can be found and watched. Looking it up
    // before the step would find nothing. What this call returns is dropped, as TearDown restores
    // previous_ anyway.
    asg::SetRecorderRendererFactory([this](const asg::RecorderImageFormat&, asg::ASGContainer*) {
      rendering_.watched = NodeOf("F.D");
      return std::make_unique<FakeRenderer>(rendering_);
    });
    const std::string printed = Step();
    EXPECT_EQ(printed.find("Failure"), std::string::npos) << printed;
    EXPECT_TRUE(app_.IsModelViewGraphCreated());
    ASSERT_FALSE(rendering_.watchedOpacity.empty());
    // Only the first picture counts: a node still at its default opacity would give 1.0 here, even
    // if later pictures were right.
    EXPECT_EQ(rendering_.watchedOpacity[0], 0.25);
  }
}

TEST_F(SceneServices, DrawingScaleIsTheLargestSizeOrOne) {
  const struct {
    const char* model;
    double scale;
  } cases[] = {
      {"sizes.vyn", 2.0},
      {"sizes_nonpositive.vyn", 1.0},
      {"no3d.vyn", 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    ASSERT_EQ(LoadServices(c.model), "") << output_;
    EXPECT_EQ(app_.GetDrawingScale(), c.scale);
    // The same scale must also be reachable through the static function of the 3D objects. The
    // cases go from 2.0 to 1.0, so a value left from the model before would show.
    EXPECT_EQ(Vyn3DObject::GetModelDrawSize(), c.scale);
    // The cast passes over objects of other classes; in a model without sized frames the loop
    // checks nothing.
    for (Vyn3DObject* object : app_.Get3DObjects())
      if (auto* sized = dynamic_cast<VynTestSizedFrame*>(object))
        EXPECT_EQ(sized->applied, 1) << sized->GetName().Str();
  }
}

TEST_F(SceneServices, TheGraphIsBuiltOnceAndItsHistoryKeptForTheSameFile) {
  // The container exists before any model and outlives them all. The pointer is kept to show that
  // later loads fill this same container and do not make a new one.
  asg::ASGContainer* before = app_.GetModelViewGraph();
  ASSERT_NE(before, nullptr);
  EXPECT_FALSE(before->IsGraphBuilt()) << "nothing loaded: an empty container";
  EXPECT_FALSE(app_.IsModelViewGraphCreated());

  ASSERT_EQ(LoadServices("views.vyn"), "") << output_;
  asg::ASGContainer* container = app_.GetModelViewGraph();
  ASSERT_EQ(container, before);
  asg::ASGCompositeObject* root = container->GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(app_.IsModelViewGraphCreated());
  EXPECT_EQ(app_.GetModelViewGraph()->GetRoot(), root) << "built once";
  EXPECT_EQ(container->GetCurrentView(), 2u);
  EXPECT_FALSE(container->IsSameModel());
  ASSERT_EQ(container->GetDisplayStateHistory().size(), 1u);
  // Adds a second entry to the history, so that keeping it (2) can be told from starting over (1).
  container->PushDisplayState();

  const struct {
    const char* model;
    bool same;
    size_t history;
  } loads[] = {{"views.vyn", true, 2}, {"plain.vyn", false, 1}, {"plain.vyn", true, 1}};
  // Each row is compared with the load just before it: "views.vyn" again keeps both entries,
  // "plain.vyn" starts over with one, and loading it once more keeps that one, as nothing was
  // pushed meanwhile.
  for (const auto& load : loads) {
    SCOPED_TRACE(load.model);
    ASSERT_EQ(LoadServices(load.model), "") << output_;
    // These two checks must come before the next GetModelViewGraph, which builds the graph again.
    EXPECT_FALSE(app_.IsModelViewGraphCreated()) << "released with the old model";
    EXPECT_FALSE(container->IsGraphBuilt());
    ASSERT_EQ(app_.GetModelViewGraph(), container);
    EXPECT_TRUE(container->IsGraphBuilt());
    EXPECT_EQ(container->IsSameModel(), load.same);
    EXPECT_EQ(container->GetDisplayStateHistory().size(), load.history);
  }
}

TEST_F(SceneServices, AModelViewChosenBeforeTheGraphIsAppliedByNameLater) {
  ASSERT_EQ(LoadServices("views.vyn"), "") << output_;
  auto* hide = Object<VynModelViewDefinition>("HideD");
  ASSERT_NE(hide, nullptr);
  app_.SetModelView(hide);
  EXPECT_EQ(app_.GetContainer(), nullptr) << "choosing a view builds nothing";
  EXPECT_EQ(app_.GetModelViewRegistry().GetCurrent(), hide);
  EXPECT_EQ(app_.GetModelViewRegistry().GetCurrentName(), "Main.HideD");
  ASSERT_NE(app_.GetModelViewGraph(), nullptr);
  // The definition hides the drawing in view 2, the current one, and nowhere else: view 1 still
  // shows it, and another drawing keeps its visibility in view 2.
  EXPECT_FALSE(NodeOf("F.D")->GetViewState(2).visible);
  EXPECT_TRUE(NodeOf("F.D")->GetViewState(1).visible);
  EXPECT_TRUE(NodeOf("F.V1")->GetViewState(2).visible);

  // A reload finds the definition again by its name.
  ASSERT_EQ(LoadServices("views.vyn"), "") << output_;
  // hide belongs to the model that was replaced, so only its address is compared and nothing is
  // read through it.
  EXPECT_NE(app_.GetModelViewRegistry().GetCurrent(), hide);
  ASSERT_NE(app_.GetModelViewGraph(), nullptr);
  EXPECT_EQ(app_.GetModelViewRegistry().GetCurrent(), Object<VynModelViewDefinition>("HideD"));
  EXPECT_FALSE(NodeOf("F.D")->GetViewState(2).visible);

  // The standard views of the global root, with and without "Global.".
  const ModelViewRegistry::Entry* global = nullptr;
  // The loop does not stop at a hit, so the last entry that belongs to the global root is the one
  // used.
  for (const ModelViewRegistry::Entry& entry : app_.GetModelViewRegistry().GetTree())
    if (entry.definition->GetRoot() == app_.GetGlobalRoot()) global = &entry;
  ASSERT_NE(global, nullptr);
  const std::string name = GetCompleteName(global->definition);
  // rfind from position 0 can match only at the start, so this checks the prefix; the substr(7)
  // below then cuts off exactly the seven characters of "Global.".
  ASSERT_EQ(name.rfind("Global.", 0), 0u) << name;
  const struct {
    std::string name;
    bool found;
  } names[] = {{name, true}, {name.substr(7), true}, {"Global.NoSuchView", false}, {"Main.F.D", false}};
  // An unknown name, or one of an object that is not a view such as "Main.F.D", answers false and
  // clears the current definition, yet the name is kept as given. Names are not completed either:
  // the short form stays short in GetCurrentName.
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ(app_.SetCurrentModelViewByName(n.name), n.found);
    EXPECT_EQ(app_.GetModelViewRegistry().GetCurrent(), n.found ? global->definition : nullptr);
    EXPECT_EQ(app_.GetModelViewRegistry().GetCurrentName(), n.name);
  }
}

TEST_F(SceneServices, TheVrmlSceneFileFramesTheDrawingsNodes) {
  ASSERT_EQ(LoadServices("views.vyn"), "") << output_;
  const std::string folder = testing::TempDir() + "scene_services_vrml";
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/scene.wrl";
  EXPECT_TRUE(app_.ExportVRML(file));
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // These drawings have no triangles, so each node leaves only its comment line, and the whole
  // frame of the file can be compared literally.
  EXPECT_EQ(text.str(), "#VRML V2.0 utf8\nGroup {\nchildren [\n# Main.F.V1\n# Main.G.V2\n] }\n");

  const std::string unwritable = folder + "/no/such/folder/scene.wrl";
  // Starts as true, so the false checked below must come from the export itself.
  bool written = true;
  const std::string printed = loadtest::CaptureOutput([&] { written = app_.ExportVRML(unwritable); });
  EXPECT_FALSE(written);
  EXPECT_NE(printed.find("ERROR"), std::string::npos) << printed;
  // The message has to name the path, so that the user can tell which file failed.
  EXPECT_NE(printed.find(unwritable), std::string::npos) << printed;
  EXPECT_FALSE(std::filesystem::exists(unwritable));
}

TEST_F(SceneServices, CameraSettingsHoldTheirDefaults) {
  auto* camera =
      dynamic_cast<VynSettingsCamera*>(app_.GetSettingsRoot()->FindMemberByName(ACollectedStr::Get("Camera")));
  ASSERT_NE(camera, nullptr);
  const struct {
    const char* member;
    const char* className;
    std::vector<double> value;
  } defaults[] = {{"BackgroundColor", "VynRGB", {0.9, 0.9, 0.94}}, {"AntiAlias", "VynIntVar", {4}}};
  for (const auto& d : defaults) {
    SCOPED_TRACE(d.member);
    const VynValue* value = AsVynValue(camera->FindMemberByName(ACollectedStr::Get(d.member)));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetRuntimeClass()->ClassName, d.className);
    const AMemberAttributes& attributes = value->GetMemberAttributes();
    EXPECT_EQ(attributes.GetInitialisation(), AMemberAttributes::Obligatory);
    EXPECT_EQ(attributes.GetEvalMoment(), AMemberAttributes::Const);
    EXPECT_EQ(attributes.GetAppearance(), AMemberAttributes::Normal);
    std::vector<double> got;
    // The expected class decides how the value is read: an integer gives a list of one number,
    // anything else all its floating-point numbers. Both can then be compared with the table in
    // the same way.
    if (std::string(d.className) == "VynIntVar") {
      got.push_back(fnparam::IntOf(value, -1));
    } else {
      const std::span<const double> numbers = fnparam::FloatsOf(value);
      got.assign(numbers.begin(), numbers.end());
    }
    EXPECT_EQ(got, d.value);
  }
}

// A camera without a scene of its own shows the settings' background, and a
// recorder's renderer gets the settings' samples unless the recorder gives
// its own.
TEST_F(SceneServices, CameraSettingsReachTheRecordersPictures) {
  auto* camera =
      dynamic_cast<VynSettingsCamera*>(app_.GetSettingsRoot()->FindMemberByName(ACollectedStr::Get("Camera")));
  ASSERT_NE(camera, nullptr);
  const struct {
    std::vector<double> background;
    int antiAlias;
  } cases[] = {{{0.9, 0.9, 0.94}, 4}, {{0.25, 0.5, 0.75}, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.antiAlias);
    // Set before the load, because the settings root is not part of the model and the camera and
    // the recorders look there for values they lack.
    for (int k = 0; k < 3; ++k) camera->GetBackgroundColor()->GetData()->SetDouble(c.background[k], k);
    camera->GetAntiAlias()->GetData()->SetInt(c.antiAlias, 0);
    std::vector<int> samples;
    // The factory notes the sample count each renderer is asked for. It refers to this round's
    // samples, so it is good for this round only; the next round, or TearDown, replaces it.
    asg::SetRecorderRendererFactory([&](const asg::RecorderImageFormat& format, asg::ASGContainer*) {
      samples.push_back(format.samples);
      return std::make_unique<FakeRenderer>(rendering_);
    });
    ASSERT_EQ(LoadServices("recorders.vyn"), "") << output_;
    ASG::ASGView view;
    Object<VynCamera>("Cam")->WriteView(view);
    // The view holds floats, so the expected value is narrowed as well: 0.9 as a float differs
    // from 0.9 as a double, and a direct comparison would fail.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(view.background[k], static_cast<float>(c.background[k])) << k;
    EXPECT_EQ(Count(Object<VynCamRecorder>("Cam.Shots")->GetAntiAlias()), c.antiAlias);
    const std::string printed = Step();
    // Two entries, one for each triggering recorder, both with the settings' value.
    EXPECT_EQ(samples, std::vector<int>(2, c.antiAlias)) << printed;
  }
}

// The scene file of drawings with triangles is export/scene.wrl, which
// check_export.py imports with VTK and compares with VTK's reading of the
// two STL files.
TEST_F(SceneServices, TheVrmlSceneFileHoldsTheDrawingsTriangles) {
  ASSERT_EQ(LoadServices("stl_scene.vyn"), "") << output_;
  ASSERT_NE(app_.GetModelViewGraph(), nullptr);
  const std::string file = testing::TempDir() + "scene_services_stl.wrl";
  std::string printed;
  // Starts as false, the reverse of the test with the unwritable path, so that true must come from
  // the call.
  bool written = false;
  printed = loadtest::CaptureOutput([&] { written = app_.ExportVRML(file); });
  EXPECT_TRUE(written);
  EXPECT_EQ(printed, "");
  // The whole text is compared, so a change in number format or spacing fails here too, and the
  // reference file must then be written anew.
  EXPECT_EQ(osmira::test::ReadFile(file),
            osmira::test::ReadFile(osmira::test::SourcePath("tests/scene") + "/export/scene.wrl"));
}

TEST(SceneServicesText, ImageExtensionIsTakenFromTheLastComponent) {
  const struct {
    const char* file;
    const char* extension;
  } cases[] = {{"/a/b/pic.png", "png"}, {"/a/b.c/pic", "pic"}, {"pic.tar.JPG", "JPG"},
               {"/a/.png", ""},         {"noext", "noext"},    {"/a/b/", ""}};
  // Only dots in the last component count: "/a/b.c/pic" gives "pic", and of "pic.tar.JPG" the part
  // after the last dot remains, its case kept. A name that only begins with a dot gives nothing,
  // and neither does a path ending in a slash, whose last component is empty.
  for (const auto& c : cases) EXPECT_EQ(asg::ImageExtensionOf(c.file), c.extension) << c.file;
}

}  // namespace
