// Drag widgets made in code with a fake manipulator and a fake operation
// host: what a drag writes into the target, when, and that each write-back
// runs the operation once; what the widget hands its scene node.

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <array>
#include <cmath>
#include <vector>

#include "VynScript/OperationHost.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/DrawWidget.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/OpGeneral.h"
#include "tests/VynStd/StyleTestSupport.h"

namespace {

using M = AMemberAttributes;
const AMemberAttributes kAttributes(M::Optional, M::Const, M::Normal);

// Makes a member of the given class under the owner and stamps it with that class's runtime class,
// so T has to provide RuntimeClass().
template <class T>
T* NewObj(VynFolder* owner, const char* name) {
  auto* object = new T(owner, ACollectedStr::Get(name), kAttributes);
  object->SetRuntimeClass(T::RuntimeClass());
  return object;
}

VynValue* Member(VynFolder* folder, const char* name) { return styletest::ValueAt(folder, name); }

void SetNumbers(VynValue* value, std::vector<double> numbers) {
  // One extent, the count of numbers, with -2 as the closing entry. The count alone decides
  // whether it is applied: nine numbers are taken for a matrix, so a vector of nine would keep the
  // extents it already had.
  const int32_t extents[] = {static_cast<int32_t>(numbers.size()), -2};
  // A 3 x 3 matrix keeps its two dimensions.
  if (numbers.size() != 9) value->GetData()->SetDimensions(extents);
  for (size_t k = 0; k < numbers.size(); ++k) value->GetData()->SetDouble(numbers[k], static_cast<int32_t>(k));
}

// Returns a copy, so a result taken before a drag does not change with it.
std::vector<double> Numbers(const VynValue* value) {
  const AData* data = value->GetData();
  return std::vector<double>(data->GetDoubleData(), data->GetDoubleData() + data->GetNumberOfElements());
}

// Writes the first pointer element in place. The cast is unchecked, so the value has to be a
// pointer member. A null object is allowed and leaves a pointer that counts as defined but leads
// nowhere.
void PointTo(VynValue* pointer, VynObject* object) {
  auto* elements = static_cast<TObjectPtrData*>(pointer->GetData()->GetElements());
  elements[0].object = object;
  pointer->SetCodeInitialisationKind(3);
}

// Sets the state and also marks the member as initialised, which fnparam::SetEnumValue is not
// relied on to do here. Use this where a test depends on the member being defined.
void Define(VynValue* value, int32_t state) {
  fnparam::SetEnumValue(value, state);
  value->SetCodeInitialisationKind(3);
}

// Stands in for the process-wide operation host while it lives, and counts the calls so that tests
// can tell how often a drag ran the operation.
class FakeHost : public AOperationHost {
 public:
  FakeHost() { SetOperationHost(this); }
  ~FakeHost() override { SetOperationHost(nullptr); }
  // The tests use 0 for an accepted selection and -1 for a refused one.
  int32_t SelectOperation(IOsmira::I2VynObject*) override {
    ++selections;
    return selectAnswer;
  }
  bool CanRunOperation() override { return canRun; }
  int32_t RunOperation() override {
    ++runs;
    return 1;
  }
  int32_t selectAnswer = 0;
  bool canRun = true;
  int selections = 0;
  int runs = 0;
};

// Plays both ends of a drag. The test sets the event, rotation, axis, angle and delta that the
// widget will read, and afterwards inspects the orientation, angles, position and consumed counts
// that the widget handed back.
class FakeManipulator : public asg::AWidgetManipulator {
 public:
  explicit FakeManipulator(TKind kind) : kind_(kind) {}
  TKind GetKind() const override { return kind_; }
  int32_t GetEventKind() const override { return event; }
  std::array<double, 4> GetDragRotation() const override { return rotation; }
  int32_t GetDragAxis() const override { return axis; }
  double GetDragAngle() const override { return angle; }
  std::array<double, 3> GetTranslationDelta() const override { return delta; }
  void SetOrientation(const std::array<double, 4>& e) override { orientation = e; }
  void SetAngles(const std::array<double, 3>& a) override { angles = a; }
  void SetPosition(const std::array<double, 3>& p) override { position = p; }
  // Counts the call but leaves the rotation field as it was, so notifying twice repeats the same
  // drag. The other two consume methods do likewise.
  void ConsumeRotation(const std::array<double, 4>&) override { ++consumed; }
  void ConsumeAxisAngle(int32_t, double) override { ++consumed; }
  void ConsumeTranslation(const std::array<double, 3>& d, bool) override {
    ++consumed;
    consumedDelta = d;
  }

  // A manipulator is in mid-drag unless the test says otherwise, so a bare Notify acts as one drag
  // step.
  int32_t event = kDragged;
  std::array<double, 4> rotation{1, 0, 0, 0};
  int32_t axis = 0;
  double angle = 0.0;
  std::array<double, 3> delta{0, 0, 0};
  // Starts as all zeros, which is no rotation at all, so a unit quaternion found here must have
  // been written by the widget.
  std::array<double, 4> orientation{0, 0, 0, 0};
  std::array<double, 3> angles{0, 0, 0};
  std::array<double, 3> position{0, 0, 0};
  int consumed = 0;
  std::array<double, 3> consumedDelta{0, 0, 0};

 private:
  TKind kind_;
};

constexpr int32_t kOff = 0, kOnOK = 3, kOnMouseDrag = 1001, kOnMouseRelease = 1002;

class Widgets : public styletest::StyleTest {
 protected:
  // The operation is made anew for each test, as is the host, so run counts start from zero.
  void SetUp() override { operation_ = NewObj<VynOperationDummy>(model_.GetModelRoot(), "Op"); }
  // Makes a widget under the model root with its target and, unless told otherwise, the fixture's
  // operation already connected. By default it writes back at every drag step.
  template <class W>
  W* NewWidget(const char* name, VynValue* target, int32_t updateEvent = kOnMouseDrag, bool withOperation = true) {
    auto* widget = NewObj<W>(model_.GetModelRoot(), name);
    PointTo(Member(widget, "Target"), target);
    if (withOperation) PointTo(Member(widget, "Operation"), operation_);
    fnparam::SetEnumValue(Member(widget, "UpdateEvent"), updateEvent);
    return widget;
  }
  FakeHost host_;
  VynOperation* operation_ = nullptr;
};

TEST_F(Widgets, RotationDragTurnsTheMatrixOnTheRight) {
  // The cosine and sine of 45 degrees, half of the 90 degree turn, as a quaternion needs them.
  const double s = std::sqrt(0.5);
  const Eigen::Matrix3d turned = Eigen::AngleAxisd(0.7, Eigen::Vector3d(1, 2, -1).normalized()).toRotationMatrix();
  // From the identity, multiplying on the left or on the right gives the same matrix. The turned
  // start is the case that tells the two orders apart.
  const struct {
    const char* name;
    Eigen::Matrix3d start;
  } cases[] = {{"identity", Eigen::Matrix3d::Identity()}, {"turned target", turned}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* target = NewObj<VynMat33>(model_.GetModelRoot(), c.name);
    std::vector<double> start;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) start.push_back(c.start(i, j));
    SetNumbers(target, start);
    auto* widget = NewWidget<VynDrawWidgetRot>("W", target);
    FakeManipulator manipulator(asg::AWidgetManipulator::kRotate);
    manipulator.rotation = {s, s, 0, 0};  // 90 degrees about x
    // The host serves both cases, so runs are counted from here; the manipulator is new in each
    // pass and its own count starts at zero.
    const int runs = host_.runs;
    widget->Notify(&manipulator);
    // The drag stands on the right of the start matrix: a turn about the target's own x axis, not
    // the fixed one.
    const Eigen::Matrix3d expected = c.start * Eigen::AngleAxisd(M_PI / 2, Eigen::Vector3d::UnitX()).toRotationMatrix();
    const std::vector<double> written = Numbers(target);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(written[3 * i + j], expected(i, j), 1e-12);
    // Eigen's constructor takes the scalar part first, the same order as the manipulator's array.
    const Eigen::Quaterniond q(manipulator.orientation[0], manipulator.orientation[1], manipulator.orientation[2],
                               manipulator.orientation[3]);
    // The absolute value accepts a quaternion or its negative, which are the same rotation; 1 then
    // means full agreement.
    EXPECT_NEAR(std::abs(q.dot(Eigen::Quaterniond(expected))), 1.0, 1e-12);
    EXPECT_EQ(host_.runs, runs + 1);
    EXPECT_EQ(manipulator.consumed, 1);
  }
}

TEST_F(Widgets, AngleDragAddsToTheDraggedAxisElement) {
  auto* target = NewObj<VynVector>(model_.GetModelRoot(), "Angles");
  SetNumbers(target, {0.5, 1.0, 1.5});
  auto* widget = NewWidget<VynDrawWidgetRot>("W", target);
  Define(Member(widget, "Axis1"), 0);
  FakeManipulator manipulator(asg::AWidgetManipulator::kRotate);
  // Dragged axes count from 1, so axis 2 is element 1 and 1.0 + 0.1 gives 1.1, with its neighbours
  // untouched.
  manipulator.axis = 2;
  manipulator.angle = 0.1;
  widget->Notify(&manipulator);
  EXPECT_EQ(Numbers(target), (std::vector<double>{0.5, 1.1, 1.5}));
  EXPECT_EQ(manipulator.angles, (std::array<double, 3>{0.5, 1.1, 1.5}));
  EXPECT_EQ(host_.runs, 1);

  // Axis 0 (no ring dragged) and an axis past the target's elements name no
  // element: nothing is written, the operation does not run and nothing is
  // handed back.
  for (int32_t axis : {0, 4}) {
    manipulator.axis = axis;
    // Noted before the call, because the earlier drag has already been counted.
    const int consumed = manipulator.consumed;
    widget->Notify(&manipulator);
    EXPECT_EQ(Numbers(target), (std::vector<double>{0.5, 1.1, 1.5}));
    EXPECT_EQ(host_.runs, 1) << axis;
    EXPECT_EQ(manipulator.consumed, consumed) << axis;
  }
}

TEST_F(Widgets, TranslationIsTurnedByRelRotMat) {
  auto* target = NewObj<VynVec3>(model_.GetModelRoot(), "Point");
  SetNumbers(target, {1, 1, 1});
  auto* quarterZ = NewObj<VynMat33>(model_.GetModelRoot(), "QuarterZ");
  // Row by row, a quarter turn about z: it takes the drag (1, 0, 0) to (0, 1, 0), so the point (1,
  // 1, 1) moves to (1, 2, 1) rather than (2, 1, 1).
  SetNumbers(quarterZ, {0, -1, 0, 1, 0, 0, 0, 0, 1});
  const struct {
    const char* name;
    VynObject* relRotMat;  // null: not defined
    bool defineEmpty;
    std::array<double, 3> expected;
  } cases[] = {
      {"no RelRotMat", nullptr, false, {2, 1, 1}},
      {"90 degrees about z", quarterZ, false, {1, 2, 1}},
      {"defined, pointing nowhere", nullptr, true, {2, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share the target, so the result of the one before has to be undone.
    SetNumbers(target, {1, 1, 1});
    auto* widget = NewWidget<VynDrawWidgetLin>(c.name, target);
    // Passing null here still marks RelRotMat as defined. That is the third case, which must
    // behave as if there were no matrix.
    if (c.relRotMat || c.defineEmpty) PointTo(Member(widget, "RelRotMat"), c.relRotMat);
    FakeManipulator manipulator(asg::AWidgetManipulator::kTranslate);
    manipulator.delta = {1, 0, 0};
    widget->Notify(&manipulator);
    const std::vector<double> got = Numbers(target);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-12);
    // Compared exactly: the widget is placed at the very numbers written to the target.
    EXPECT_EQ(manipulator.position, (std::array<double, 3>{got[0], got[1], got[2]}));
    EXPECT_EQ(manipulator.consumed, 1);
    // The drag is handed back as it was measured, in the widget's own turned
    // frame; handing back the turned one would leave a rest that the next
    // step writes again.
    EXPECT_EQ(manipulator.consumedDelta, (std::array<double, 3>{1, 0, 0}));
  }
}

// Which events write back, per UpdateEvent; a press only arms.
TEST_F(Widgets, UpdateEventChoosesWhenToWriteBack) {
  // The last two columns are the write-backs expected from two drag steps and from one release.
  // With kOnMouseDrag the release adds none, and with kOnMouseRelease the drag steps add none.
  const struct {
    int32_t updateEvent;
    int drag, release;
  } cases[] = {{kOff, 0, 0}, {kOnOK, 0, 0}, {kOnMouseDrag, 2, 0}, {kOnMouseRelease, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.updateEvent);
    auto* target = NewObj<VynVec3>(model_.GetModelRoot(), "T");
    SetNumbers(target, {0, 0, 0});
    auto* widget = NewWidget<VynDrawWidgetLin>("W", target, c.updateEvent);
    FakeManipulator manipulator(asg::AWidgetManipulator::kTranslate);
    manipulator.delta = {1, 0, 0};
    const int runs = host_.runs;
    manipulator.event = asg::AWidgetManipulator::kPressed;
    widget->Notify(&manipulator);
    // A press arms the widget whatever UpdateEvent says, even when it is off.
    EXPECT_TRUE(widget->IsArmed());
    manipulator.event = asg::AWidgetManipulator::kDragged;
    widget->Notify(&manipulator);
    widget->Notify(&manipulator);
    // Each write adds 1 to the first element, as the fake's delta stays at 1, so the value is also
    // the number of writes.
    EXPECT_EQ(Numbers(target)[0], c.drag);
    manipulator.event = asg::AWidgetManipulator::kReleased;
    widget->Notify(&manipulator);
    EXPECT_EQ(Numbers(target)[0], c.drag + c.release);
    EXPECT_EQ(host_.runs - runs, c.drag + c.release);
    // The release disarms the widget in all four settings, including those that write nothing.
    EXPECT_FALSE(widget->IsArmed());
    // A manipulator of the other kind is not this widget's.
    FakeManipulator rotate(asg::AWidgetManipulator::kRotate);
    // This manipulator is in mid-drag by default, so its kind is the one reason for the widget to
    // ignore it.
    widget->Notify(&rotate);
    EXPECT_EQ(host_.runs - runs, c.drag + c.release);
  }
}

TEST_F(Widgets, NoOperationOrRefusedSelectionWritesNothing) {
  auto* target = NewObj<VynVec3>(model_.GetModelRoot(), "T");
  SetNumbers(target, {0, 0, 0});
  // The Operation pointer is left unset. Without an operation to run, the target is not changed
  // either.
  auto* without = NewWidget<VynDrawWidgetLin>("Without", target, kOnMouseDrag, false);
  FakeManipulator manipulator(asg::AWidgetManipulator::kTranslate);
  manipulator.delta = {1, 0, 0};
  for (int32_t event : {1, 3, 2}) {
    manipulator.event = event;
    without->Notify(&manipulator);
  }
  host_.selectAnswer = -1;
  // This widget has an operation and writes on drags, so the refused selection alone holds it
  // back. Both widgets share the target and the manipulator, and the checks below cover them
  // together.
  auto* refused = NewWidget<VynDrawWidgetLin>("Refused", target);
  manipulator.event = asg::AWidgetManipulator::kDragged;
  refused->Notify(&manipulator);
  EXPECT_EQ(Numbers(target), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(host_.runs, 0);
  EXPECT_EQ(manipulator.consumed, 0);
}

TEST_F(Widgets, NodeSetupCarriesAxesOrientationAndOffsets) {
  auto* matrix = NewObj<VynMat33>(model_.GetModelRoot(), "Matrix");
  // A quarter turn about x, whose quaternion has the square root of 0.5 as scalar and x part. The
  // orientation checks below expect just that.
  SetNumbers(matrix, {1, 0, 0, 0, 0, -1, 0, 1, 0});
  auto* rot = NewWidget<VynDrawWidgetRot>("Rot", matrix);
  // Turns off the element at index 1. In the setup an enabled axis appears as its own index and a
  // disabled one as -1, hence 0, -1, 2.
  fnparam::SetEnumValue(Member(rot, "AxisOnOff"), 0, 1);
  asg::AWidgetNodeSetup setup = rot->GetNodeSetup();
  EXPECT_TRUE(setup.rotation);
  EXPECT_EQ(setup.enabledAxes, (std::array<int32_t, 3>{0, -1, 2}));
  EXPECT_FALSE(setup.independentAxes);
  // 3 is the code of an axis whose member was not defined. With Axis1 and Axis2 defined further
  // down, the third keeps it.
  EXPECT_EQ(setup.axisCodes, (std::array<int32_t, 3>{3, 3, 3}));
  ASSERT_TRUE(setup.hasOrientation);
  EXPECT_NEAR(setup.orientation[0], std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(setup.orientation[1], std::sqrt(0.5), 1e-12);
  EXPECT_FALSE(setup.hidden);

  auto* angles = NewObj<VynVector>(model_.GetModelRoot(), "Angles");
  // Two angles for three axes: the setup fills the missing third with 0.
  SetNumbers(angles, {0.25, 0.5});
  auto* independent = NewWidget<VynDrawWidgetRot>("Independent", angles);
  Define(Member(independent, "Axis1"), 2);
  Define(Member(independent, "Axis2"), 0);
  fnparam::SetEnumValue(Member(independent, "Visible"), 0);
  setup = independent->GetNodeSetup();
  EXPECT_TRUE(setup.independentAxes);
  EXPECT_EQ(setup.axisCodes, (std::array<int32_t, 3>{2, 0, 3}));
  EXPECT_TRUE(setup.hasAngles);
  EXPECT_EQ(setup.angles, (std::array<double, 3>{0.25, 0.5, 0}));
  EXPECT_TRUE(setup.hidden);

  auto* point = NewObj<VynVec3>(model_.GetModelRoot(), "Point");
  SetNumbers(point, {1, 2, 3});
  auto* lin = NewWidget<VynDrawWidgetLin>("Lin", point);
  PointTo(Member(lin, "RelRotMat"), matrix);
  // The same point serves as target and as RelPos. The setup copies its numbers into position but
  // passes the offset as the object itself, which is why the last checks compare pointers.
  PointTo(Member(lin, "RelPos"), point);
  setup = lin->GetNodeSetup();
  EXPECT_FALSE(setup.rotation);
  EXPECT_EQ(setup.position, (std::array<double, 3>{1, 2, 3}));
  EXPECT_TRUE(setup.setOffset && setup.offset == matrix);
  EXPECT_TRUE(setup.setPositionOffset && setup.positionOffset == point);
}

}  // namespace
