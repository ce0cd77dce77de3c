// Cameras and scene settings made in code inside a frame whose pose the test
// writes: poses checked against OpenSceneGraph's look-at matrix and Eigen's
// quaternions, the view record field by field, view states, and the camera
// drawing's symbol.

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <array>
#include <cmath>
#include <osg/Matrixd>
#include <random>

#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/SceneNodes.h"
#include "VynScript/SceneView.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/CamRecorder.h"
#include "VynStd/Camera.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/ModelViewDefinition.h"
#include "VynStd/Scene.h"
#include "VynStd/StyleColour.h"
#include "math/Rotation3x3.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/StyleTestSupport.h"

namespace {

using M = AMemberAttributes;
const AMemberAttributes kAttributes(M::Optional, M::Const, M::Normal);

// Owner whose pose the test dictates. The getters hand out the object's own arrays, so a camera
// that reads through them sees the values of the latest Place without a further call.
class PosedFrame : public Vyn3DObject {
 public:
  PosedFrame(VynFolder* owner, const char* name) : Vyn3DObject(owner, ACollectedStr::Get(name), kAttributes) {
    // The test class has no runtime class of its own, so it presents itself as its base.
    SetRuntimeClass(Vyn3DObject::RuntimeClass());
  }
  const double* GetPosition() const override { return position; }
  const double* GetAxes() const override { return axes; }
  const double* GetEulerParameters() const override { return euler; }
  // q must be a unit quaternion, because toRotationMatrix does not normalise it. p and the columns
  // of the matrix are in model root coordinates.
  void Place(const Eigen::Quaterniond& q, const Eigen::Vector3d& p) {
    Eigen::Matrix3d R = q.toRotationMatrix();
    // The nine numbers are stored row by row, so the frame's axes are the columns. After 90
    // degrees about x, R(1,2) is -1 and lands in axes[5], the y component of the frame's z axis.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) axes[3 * i + j] = R(i, j);
    for (int i = 0; i < 3; ++i) position[i] = p[i];
    // Derived from the matrix just written, so that both descriptions of the rotation agree. The
    // sign may differ from q's, as q and -q are the same rotation.
    AMath::Amatrix2eulerpar(axes, euler);
  }
  double position[3] = {0, 0, 0};
  double axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Scalar part first: 1, 0, 0, 0 is the identity rotation and matches the identity matrix above.
  double euler[4] = {1, 0, 0, 0};
};

// T needs a constructor taking owner, name and attributes, and a static RuntimeClass(). The tests
// keep the returned pointer for use only and never delete it.
template <class T>
T* NewObj(VynFolder* owner, const char* name) {
  auto* object = new T(owner, ACollectedStr::Get(name), kAttributes);
  object->SetRuntimeClass(T::RuntimeClass());
  return object;
}

VynValue* Member(VynFolder* folder, const char* name) { return styletest::ValueAt(folder, name); }

// Fills the value from element 0 in list order and does not resize it, so the list must not be
// longer than the value. Elements past the end of the list keep what they held.
void SetNumbers(VynValue* value, std::initializer_list<double> numbers) {
  int k = 0;
  for (double v : numbers) value->GetData()->SetDouble(v, k++);
  value->SetCodeInitialisationKind(3);
}

void SetPoint(VynValue* value, const Eigen::Vector3d& p) { SetNumbers(value, {p[0], p[1], p[2]}); }

Eigen::Vector3f Centre(const ASG::ASGView& v) { return {v.centre[0], v.centre[1], v.centre[2]}; }
// Eigen's four-number constructor takes the scalar first, as the record stores it, although
// coeffs() returns x, y, z, w.
Eigen::Quaterniond Orientation(const ASG::ASGView& v) {
  return Eigen::Quaterniond(v.eulerParams[0], v.eulerParams[1], v.eulerParams[2], v.eulerParams[3]);
}

class Cameras : public styletest::StyleTest {
 protected:
  void SetUp() override { frame_ = new PosedFrame(model_.GetModelRoot(), "Frame"); }
  PosedFrame* frame_ = nullptr;
};

// Random eye, look-at and up points, in the frame or in the model root;
// OpenSceneGraph's view matrix holds the camera axes as its upper 3 x 3
// (row-vector convention) and Eigen turns them into the quaternion.
TEST_F(Cameras, LookAtPoseMatchesOsgLookAtAndEigenQuaternion) {
  // The fixed seed makes the points repeat from run to run. The quaternions further down come from
  // Eigen's Random, which draws from std::rand and not from this generator.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> uniform(-3.0, 3.0);
  auto point = [&] { return Eigen::Vector3d(uniform(random), uniform(random), uniform(random)); };
  // The frame is moved in both rounds, so the free camera also shows that a pose outside its own
  // owners has no influence on it.
  for (bool attached : {false, true}) {
    VynFolder* owner = attached ? static_cast<VynFolder*>(frame_) : model_.GetModelRoot();
    // One camera serves all 25 trials, so a pose left over from the previous trial would fail the
    // comparison.
    auto* camera = NewObj<VynCameraLookAt>(owner, attached ? "InFrame" : "InRoot");
    for (int trial = 0; trial < 25; ++trial) {
      const Eigen::Quaterniond q = Eigen::Quaterniond(Eigen::Vector4d::Random()).normalized();
      const Eigen::Vector3d p = point();
      frame_->Place(q, p);
      const Eigen::Vector3d eye = point(), centre = point(), up = point();
      SetPoint(Member(camera, "EyePoint"), eye);
      SetPoint(Member(camera, "LookAtPoint"), centre);
      SetPoint(Member(camera, "UpPoint"), up);
      // Has to come after the three points are set and before the view or the axes are read, since
      // the expected values belong to this trial's points.
      camera->UpdateCameraPose();
      ASG::ASGView view;
      camera->WriteView(view);

      const Eigen::Matrix3d R = attached ? q.toRotationMatrix() : Eigen::Matrix3d::Identity();
      const Eigen::Vector3d t = attached ? p : Eigen::Vector3d::Zero();
      // The camera's points are in its owner's coordinates. The up point is a position like the
      // other two, so it gets the translation as well as the rotation.
      const Eigen::Vector3d e = R * eye + t, c = R * centre + t, u = R * up + t;
      osg::Matrixd lookAt;
      // makeLookAt wants an up direction, not a point, hence the differences from the centre. With
      // centre (1,0,0) and up point (1,1,0) the direction is (0,1,0).
      lookAt.makeLookAt(osg::Vec3d(e[0], e[1], e[2]), osg::Vec3d(c[0], c[1], c[2]),
                        osg::Vec3d(u[0] - c[0], u[1] - c[1], u[2] - c[2]));
      Eigen::Matrix3d axes;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) axes(i, j) = lookAt(i, j);
      SCOPED_TRACE(testing::Message() << (attached ? "attached" : "free") << " trial " << trial);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(camera->GetAxes()[3 * i + j], axes(i, j), 1e-9);
      // The record holds floats, so its fields get wider tolerances than the camera's own doubles,
      // which are compared to 1e-9 and 1e-12.
      EXPECT_NEAR(view.eyeDistance, (e - c).norm(), 1e-5);
      // isApprox is relative to the size of the vectors and becomes too strict near the origin, so
      // centres within 1e-3 of it are accepted by the second condition.
      EXPECT_TRUE(Centre(view).isApprox(c.cast<float>(), 1e-5f) || (c.norm() < 1e-3));
      const Eigen::Quaterniond expected(axes);
      // q and -q describe the same rotation, so the absolute dot product has to be 1, whichever
      // sign the record holds.
      EXPECT_NEAR(std::abs(expected.dot(Orientation(view))), 1.0, 1e-6);
      // The eye is where the record's pose puts it.
      const Eigen::Vector3d eyeFromView =
          Centre(view).cast<double>() + view.eyeDistance * Orientation(view).toRotationMatrix().col(2);
      // Ties centre, distance and orientation together: column 2 is the camera's z axis, which
      // points from the look-at point back to the eye.
      EXPECT_LT((eyeFromView - e).norm(), 1e-4);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(camera->GetPosition()[i], e[i], 1e-12);
    }
  }
}

TEST_F(Cameras, LookAtWithoutViewDirectionKeepsItsPoseAndSaysSoOnce) {
  auto* camera = NewObj<VynCameraLookAt>(model_.GetModelRoot(), "Cam");
  SetPoint(Member(camera, "EyePoint"), {0, 0, 5});
  SetPoint(Member(camera, "LookAtPoint"), {0, 0, 0});
  SetPoint(Member(camera, "UpPoint"), {0, 1, 0});
  camera->UpdateCameraPose();
  EXPECT_DOUBLE_EQ(camera->GetEyeDistance(), 5.0);
  // The indices 0, 4 and 8 are the diagonal, so this expects the identity: an eye on +z with up
  // along y needs no rotation.
  for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(camera->GetAxes()[k], k % 4 == 0 ? 1.0 : 0.0);
  EXPECT_DOUBLE_EQ(camera->GetEulerParameters()[0], 1.0);

  // The look-at point stays at the origin. In the first case the line of sight has length zero; in
  // the second (0,0,5) and (0,0,2) are parallel, their cross product is zero and no sideways axis
  // exists.
  const struct {
    const char* name;
    Eigen::Vector3d eye, up;
  } broken[] = {{"eye on the look-at point", {0, 0, 0}, {0, 1, 0}}, {"up on the line of sight", {0, 0, 5}, {0, 0, 2}}};
  for (const auto& c : broken) {
    SCOPED_TRACE(c.name);
    SetPoint(Member(camera, "EyePoint"), c.eye);
    SetPoint(Member(camera, "UpPoint"), c.up);
    // Both updates fail inside one capture, so a message per failure would be counted twice below.
    const std::string printed = loadtest::CaptureOutput([&] {
      camera->UpdateCameraPose();
      camera->UpdateCameraPose();
    });
    // The expected values are those of the valid pose set before: distance 5 and no rotation.
    // Normalising a zero vector would show up as NaN in the centre.
    ASG::ASGView view;
    camera->WriteView(view);
    for (float f : view.centre) EXPECT_TRUE(std::isfinite(f));
    EXPECT_EQ(view.eyeDistance, 5.0f);
    EXPECT_EQ(view.eulerParams[0], 1.0f);
    const char* text = "keeps its previous pose";
    size_t count = 0;
    for (size_t at = printed.find(text); at != std::string::npos; at = printed.find(text, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << printed;
    // rfind with start 0 can match only at the very beginning, so this tests that the output
    // starts with the error header.
    EXPECT_EQ(printed.rfind("ERROR(", 0), 0u) << printed;
    // A valid pose again re-arms the message.
    SetPoint(Member(camera, "EyePoint"), {0, 0, 5});
    SetPoint(Member(camera, "UpPoint"), {0, 1, 0});
    camera->UpdateCameraPose();
  }
}

TEST_F(Cameras, PlainCameraLooksAlongTheNegativeZOfItsOwner) {
  auto* free = NewObj<VynCamera>(model_.GetModelRoot(), "Free");
  SetNumbers(Member(free, "FocalDist"), {2.5});
  ASG::ASGView view;
  // The pose comes from the owner, and WriteView is enough here without a call to
  // UpdateCameraPose. The centre lies FocalDist along -z: 0 - 2.5 = -2.5.
  free->WriteView(view);
  EXPECT_EQ(Centre(view), Eigen::Vector3f(0, 0, -2.5f));
  EXPECT_EQ(Orientation(view).coeffs(), Eigen::Quaterniond::Identity().coeffs());
  EXPECT_EQ(view.eyeDistance, 2.5f);

  // 90 degrees about x: the frame's z axis is the global -y axis, so the
  // camera looks along +y.
  frame_->Place(Eigen::Quaterniond(Eigen::AngleAxisd(M_PI / 2, Eigen::Vector3d::UnitX())), {1, 2, 3});
  auto* held = NewObj<VynCamera>(frame_, "Held");
  SetNumbers(Member(held, "FocalDist"), {2.0});
  held->WriteView(view);
  // The frame's z axis is (0,-1,0), so the centre is (1,2,3) - 2 * (0,-1,0) = (1,4,3).
  EXPECT_TRUE(Centre(view).isApprox(Eigen::Vector3f(1, 4, 3), 1e-6f)) << Centre(view).transpose();
  // Euler parameters hold the half angle: 90 degrees gives the cosine and sine of 45 degrees.
  EXPECT_NEAR(view.eulerParams[0], std::cos(M_PI / 4), 1e-7);
  EXPECT_NEAR(view.eulerParams[1], std::sin(M_PI / 4), 1e-7);
  // Compares pointers, not numbers: the held camera returns its owner's array itself.
  EXPECT_EQ(held->GetPosition(), frame_->position);
}

TEST_F(Cameras, ModelViewCameraPutsItsEyeLookAtDistAlongZ) {
  auto* camera = NewObj<VynCameraModelView>(model_.GetModelRoot(), "Cam");
  // Pos is the point looked at, not the eye. With no rotation and LookAtDist 4 the eye is (1, 2, 3
  // + 4), while the view's centre stays at Pos.
  SetNumbers(Member(camera, "Pos"), {1, 2, 3});
  SetNumbers(Member(camera, "EulerPar"), {1, 0, 0, 0});
  SetNumbers(Member(camera, "LookAtDist"), {4});
  camera->UpdateCameraPose();
  EXPECT_EQ((std::array<double, 3>{camera->GetPosition()[0], camera->GetPosition()[1], camera->GetPosition()[2]}),
            (std::array<double, 3>{1, 2, 7}));
  ASG::ASGView view;
  camera->WriteView(view);
  EXPECT_EQ(Centre(view), Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(view.eyeDistance, 4.0f);

  // Inside a 3-D object the view pose is the viewer's: nothing written.
  auto* held = NewObj<VynCameraModelView>(frame_, "Held");
  SetNumbers(Member(held, "Pos"), {1, 2, 3});
  ASG::ASGView untouched;
  // A marker value no pose here would produce, so any write to the centre is noticed. The distance
  // check relies on the record starting at 0.
  untouched.centre[0] = 42.0f;
  held->WriteViewPose(untouched);
  EXPECT_EQ(untouched.centre[0], 42.0f);
  EXPECT_EQ(untouched.eyeDistance, 0.0f);
}

TEST_F(Cameras, WriteViewFillsProjectionAndBackground) {
  auto* camera = NewObj<VynCamera>(model_.GetModelRoot(), "Cam");
  SetNumbers(Member(camera, "FocalDist"), {3});
  SetNumbers(Member(camera, "FocalHeight"), {0.5});
  SetNumbers(Member(camera, "Near"), {0.25});
  SetNumbers(Member(camera, "Far"), {50});
  fnparam::SetSwitchOn(Member(camera, "Perspective"));
  camera->AfterLoad();
  ASG::ASGView view;
  // Cleared first, so that the 1 expected below can only come from the camera's switch.
  view.perspective = 0;
  camera->WriteView(view);
  EXPECT_EQ(view.nearPlane, 0.25f);
  EXPECT_EQ(view.farPlane, 50.0f);
  EXPECT_EQ(view.focalDistance, 3.0f);
  EXPECT_EQ(view.focalHeight, 0.5f);
  EXPECT_EQ(view.perspective, 1);
  // No scene and no camera settings: the settings' default colour.
  EXPECT_EQ((std::array<float, 3>{view.background[0], view.background[1], view.background[2]}),
            (std::array<float, 3>{0.9f, 0.9f, 0.94f}));

  auto* scene = NewObj<VynScene>(camera, "Scene");
  static_cast<VynRGB*>(Member(scene, "BackgroundColor"))->SetColour(0.1, 0.2, 0.3);
  // Run again because the scene was added after the first call; the chosen scene is asked for only
  // afterwards.
  camera->AfterLoad();
  EXPECT_EQ(camera->GetChosenScene(), scene);
  camera->WriteView(view);
  EXPECT_EQ((std::array<float, 3>{view.background[0], view.background[1], view.background[2]}),
            (std::array<float, 3>{0.1f, 0.2f, 0.3f}));

  // Read back into a second camera: the same projection.
  auto* other = NewObj<VynCamera>(model_.GetModelRoot(), "Other");
  // This camera's own members were never set, so the values it writes next must have come through
  // the record.
  other->ReadViewProjection(view);
  ASG::ASGView again;
  again.perspective = 0;
  other->WriteViewProjection(again);
  EXPECT_EQ(again.focalHeight, 0.5f);
  EXPECT_EQ(again.perspective, 1);
}

// Registers itself while it lives and unregisters in the destructor, so no pointer to a dead local
// remains. Counting starts at 3 because 1 and 2 are the indices expected for the model state and
// the user state.
class CountingStates : public ASceneViewStates {
 public:
  CountingStates() { SetSceneViewStates(this); }
  ~CountingStates() override { SetSceneViewStates(nullptr); }
  int32_t TakeViewState() override { return next++; }
  int32_t next = 3;
};

// Registered for its lifetime in the same way. It logs name and view index, such as "Def@3", so a
// test can check what was applied, to which view and how often.
class RecordingEntry : public AModelViewEntry {
 public:
  RecordingEntry() { SetModelViewEntry(this); }
  ~RecordingEntry() override { SetModelViewEntry(nullptr); }
  void ApplyModelViewDefinition(VynModelViewDefinition& definition, int32_t view) override {
    applied.push_back(std::string(definition.GetName().CStr()) + "@" + std::to_string(view));
  }
  void ApplyProjectModelView(VynProjectModelViewDefinition&, int32_t) override {}
  std::vector<std::string> applied;
};

// The value must hold object pointers, as the cast is unchecked. The size is set before the
// elements are fetched, so that the pointer refers to the resized array. An empty list gives
// extent 0 and writes nothing.
void PointTo(VynValue* pointers, std::vector<VynObject*> objects) {
  const int32_t extents[] = {static_cast<int32_t>(objects.size()), -2};
  pointers->GetData()->SetDimensions(extents);
  auto* elements = static_cast<TObjectPtrData*>(pointers->GetData()->GetElements());
  for (size_t i = 0; i < objects.size(); ++i) elements[i].object = objects[i];
}

TEST_F(Cameras, ViewIndexIsComputedOnce) {
  CountingStates states;
  RecordingEntry entry;
  auto* definition = NewObj<VynModelViewDefinition>(model_.GetModelRoot(), "Def");
  const struct {
    const char* name;
    bool userState;
    std::vector<VynObject*> definitions;
    int32_t index;
    std::vector<std::string> applied;
  } cases[] = {
      {"model state", false, {}, 1, {}},
      {"user state", true, {}, 2, {}},
      {"own state, definition applied", false, {static_cast<VynObject*>(definition)}, 3, {"Def@3"}},
      {"own state, other element applies nothing", false, {static_cast<VynObject*>(frame_)}, 4, {}},
  };
  // The rows depend on their order: the last two take 3 and then 4 from the same counter. Each row
  // gets a new camera because a camera keeps its first index.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    entry.applied.clear();
    auto* camera = NewObj<VynCamera>(model_.GetModelRoot(), c.name);
    if (c.userState) fnparam::SetSwitchOn(Member(camera, "RenderUserInterfaceViewState"));
    PointTo(Member(camera, "ModelViewDefinitions"), c.definitions);
    EXPECT_EQ(camera->GetViewIndex(), c.index);
    // Changing the switch or asking again changes nothing.
    fnparam::SetEnumValue(Member(camera, "RenderUserInterfaceViewState"), c.userState ? 0 : 1);
    EXPECT_EQ(camera->GetViewIndex(), c.index);
    // Checked after both calls, so applying the definition a second time would appear as a second
    // entry.
    EXPECT_EQ(entry.applied, c.applied);
  }
  // Two of the four cameras took a state, 3 and 4. The other two, and the repeated calls, took
  // none.
  EXPECT_EQ(states.next, 5);
}

TEST_F(Cameras, SceneViewerWritesOverlaysByMode) {
  auto* viewer = NewObj<VynSceneViewer>(model_.GetModelRoot(), "Viewer");
  // ShowTrackBall is left at its default, which the trackball columns of the table depend on.
  fnparam::SetSwitchOn(Member(viewer, "ShowFocalPlane"));
  const struct {
    int32_t mode;
    uint8_t trackballA, trackballB, focalPlane;
  } cases[] = {{1, 0, 1, 0}, {2, 1, 1, 1}, {3, 0, 0, 1}, {4, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASG::ASGView view;
    // 7 is neither 0 nor 1, so a flag the viewer leaves alone would fail the comparison.
    view.trackballA = view.trackballB = view.focalPlane = 7;
    viewer->WriteView(view, c.mode);
    EXPECT_EQ(view.trackballA, c.trackballA);
    EXPECT_EQ(view.trackballB, c.trackballB);
    EXPECT_EQ(view.focalPlane, c.focalPlane);
    EXPECT_EQ(view.orthoEyeDistanceAdd, 1000.0f);
    EXPECT_EQ(view.globalFrame, 0);
  }
  // Focal plane Off: a flag set earlier stays; trackball Off clears both.
  fnparam::SetEnumValue(Member(viewer, "ShowFocalPlane"), 0);
  fnparam::SetEnumValue(Member(viewer, "ShowTrackBall"), 0);
  fnparam::SetSwitchOn(Member(viewer, "ShowRefFrame"));
  ASG::ASGView view;
  view.focalPlane = 1;
  view.trackballB = 1;
  viewer->WriteView(view, 1);
  // With the switch on, mode 1 wrote 0 here, as the first row of the table shows; with it off the
  // field is not written at all.
  EXPECT_EQ(view.focalPlane, 1);
  EXPECT_EQ(view.trackballB, 0);
  EXPECT_EQ(view.globalFrame, 1);
}

TEST_F(Cameras, SettingsFoldersHoldTheirDefaults) {
  auto* forces = NewObj<VynSceneForceDrawing>(model_.GetModelRoot(), "Forces");
  const struct {
    const char* name;
    std::vector<double> value;
  } defaults[] = {{"ShowTotalForces", {1}},
                  {"ShowComponentForces", {0}},
                  {"ForceScale", {0.001}},
                  {"ComponentScale", {0.2}},
                  {"MomentToForceScale", {0.1}},
                  {"MaximumForceLength", {0.25}},
                  {"MinimumForceLength", {0.2}},
                  {"ReactionForceColor", {0.8, 0.3, 0.3}},
                  {"AppliedForceColor", {0.3, 0.8, 0.3}}};
  for (const auto& d : defaults) {
    SCOPED_TRACE(d.name);
    const VynValue* value = Member(forces, d.name);
    ASSERT_NE(value, nullptr);
    std::vector<double> got;
    // Switches are recognised by a single value of at most 1 and a name starting with S, and are
    // read as enum values; the rest are read as doubles. ShowTotalForces takes the first way,
    // ForceScale the second. A new row has to fit this rule.
    for (int k = 0; k < value->GetData()->GetNumberOfElements(); ++k)
      got.push_back(d.value.size() == 1 && d.value[0] <= 1 && (d.name[0] == 'S')
                        ? fnparam::EnumValueOf(value, k)
                        : value->GetData()->GetDoubleData()[k]);
    // Comparing whole vectors also checks the number of elements, such as three for a colour.
    EXPECT_EQ(got, d.value);
  }
}

TEST_F(Cameras, CameraSymbolAspectIsHeightOverFocalDistance) {
  auto* camera = NewObj<VynCamera>(model_.GetModelRoot(), "Cam");
  // Created inside the camera, whose members the aspect is taken from.
  auto* drawing = NewObj<VynDrawCamera>(camera, "Drawing");
  const struct {
    double focalDist, focalHeight, aspect;
  } cases[] = {{4, 2, 0.5}, {0, 2, 1.0}, {-1, 2, 1.0}, {NAN, 2, 1.0}, {INFINITY, 2, 1.0}};
  // Only the first row divides: 2 / 4 = 0.5. A zero, negative, NaN or infinite distance gives 1
  // instead; dividing by infinity would otherwise give an aspect of 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focalDist);
    SetNumbers(Member(camera, "FocalDist"), {c.focalDist});
    SetNumbers(Member(camera, "FocalHeight"), {c.focalHeight});
    EXPECT_EQ(drawing->GetSymbolAspect(), c.aspect);
  }
  EXPECT_EQ(drawing->GetDefaultOrientation(), (std::array<double, 4>{1, 0, 0, 0}));
  EXPECT_EQ(styletest::ValueAt(drawing, "Face")->GetData()->GetDoubleData()[0], -2.0);
}

}  // namespace
