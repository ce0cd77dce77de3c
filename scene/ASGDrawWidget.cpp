/*
 * Builds the rotation and translation handles of script widgets and keeps them where the script's
 * values put them. CreateWidget makes the handles directly, or LazyBuild does so on demand with
 * all three axes. On a full update, or once a widget was moved, Update takes the script's target
 * into the handle and composes the node's matrix from the handle's and the node's own pose. Both
 * kinds end in UpdateDrawing, which holds back the material re-apply unless the update is full.
 */
#include "scene/ASGDrawWidget.h"

#include <algorithm>
#include <osg/MatrixTransform>

#include "VynScript/Parser/AData.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/DrawWidget.h"
#include "math/Rotation3x3.h"
#include "scene/ASGContainer.h"
#include "scene/ASGManipulators.h"

namespace asg {

namespace {

// The input has the scalar part first, osg::Quat has it last: {2, 0, 0, 0} becomes (0, 0, 0, 2)
// and, divided by its length, the identity. A zero quaternion is left as it is, to avoid dividing
// by zero.
osg::Quat QuatOf(const std::array<double, 4>& q) {
  osg::Quat r(q[1], q[2], q[3], q[0]);
  const double length = r.length();
  if (length > 0.0) r /= length;
  return r;
}

// The first n numbers of a value; false when it has fewer.
template <size_t n>
bool NumbersOf(const VynValue* value, std::array<double, n>& out) {
  const AData* data = value ? value->GetData() : nullptr;
  // Nothing is written on failure, so callers can preset out with a default and ignore the result.
  if (!data || data->GetNumberOfElements() < static_cast<int32_t>(n) || !data->GetDoubleData()) return false;
  std::copy_n(data->GetDoubleData(), n, out.begin());
  return true;
}

// The Euler parameters of a 3 x 3 matrix value; false when it has fewer
// than nine numbers.
bool EulerOfMatrix(const VynValue* matrix, std::array<double, 4>& euler) {
  std::array<double, 9> m;
  // On failure euler keeps the caller's value; ASGDrawWidgetLin::Update relies on this for its
  // identity rotation.
  if (!NumbersOf(matrix, m)) return false;
  euler = {1.0, 0.0, 0.0, 0.0};
  AMath::Amatrix2eulerpar(m.data(), euler.data());
  return true;
}

// The first three angles of a float, missing ones 0; false without any.
bool AnglesOf(const VynFloat* angles, std::array<double, 3>& out) {
  const AData* data = angles ? angles->GetData() : nullptr;
  const int32_t n = data && data->GetDoubleData() ? data->GetNumberOfElements() : 0;
  if (n < 1) return false;
  // One number {0.5} gives {0.5, 0, 0}; numbers after the third are ignored.
  out = {0.0, 0.0, 0.0};
  std::copy_n(data->GetDoubleData(), std::min(n, 3), out.begin());
  return true;
}

bool WidgetMoved(const ASGContainer* container) { return container && container->IsWidgetMoved(); }

void Finish(ASGCompositeObject& node) {
  ASGContainer* container = node.GetContainer();
  node.SetCurrentView(container ? container->GetCurrentView() : 1);
  if (container) {
    // A handle built late has no placement yet, and Update sets the matrix only on a full update
    // or after a move, so a full one is requested.
    container->SetFullUpdate(true);
    container->SetSceneChanged(true);
  }
  node.AttachPendingChildren();
}

}  // namespace

ASGDrawWidget::ASGDrawWidget(ASGContainer* container, ASGCompositeObject* parent, VynDrawWidgetBase* widget,
                             double largest, double smallest, bool creationFlag, bool groupFlag)
    : ASGDrawObject(container, parent, widget, creationFlag, groupFlag),
      scriptWidget_(widget),
      largest_(largest),
      smallest_(smallest) {}

ASGDrawWidget::~ASGDrawWidget() = default;

void ASGDrawWidget::ReapplyMaterial() {
  // A skipped re-apply leaves the base's noted change count alone, so the change stays pending and
  // a later full update catches up on it.
  if (!keepMaterial_) ASGDrawObject::ReapplyMaterial();
}

void ASGDrawWidget::UpdateDrawing(bool full, bool flag2, bool flag3) {
  // The base update calls the virtual ReapplyMaterial, which reads this flag. It is cleared
  // afterwards so that calls from elsewhere re-apply as usual.
  keepMaterial_ = !full;
  ASGDrawObject::Update(full, flag2, flag3);
  keepMaterial_ = false;
}

// ---- Rotation ----

ASGDrawWidgetRot::ASGDrawWidgetRot(ASGContainer* container, ASGCompositeObject* parent, VynDrawWidgetRot* widget,
                                   double largest, double smallest, bool creationFlag, bool groupFlag)
    : ASGDrawWidget(container, parent, widget, largest, smallest, creationFlag, groupFlag), rot_(widget) {}

ASGDrawWidgetRot::~ASGDrawWidgetRot() = default;

bool ASGDrawWidgetRot::CreateWidget(bool, const WidgetAxisList& axes, bool axisMode, int32_t kind1, int32_t kind2,
                                    int32_t kind3) {
  RotateWidgetConfig config;
  // A negative entry turns its axis off: {0, -1, 2} gives the first and third ring.
  for (int i = 0; i < 3; ++i) config.rings[i] = axes[i] >= 0;
  config.fourthRing = false;
  config.axisMode = axisMode;
  config.kinds = {kind1, kind2, kind3};
  widget_ = new ASGRotateWidget(GetContainer(), this, config, GetLargestSize(), GetSmallestSize());
  AddWidget(widget_);
  if (rot_) widget_->AddObserver(rot_);
  SetLazilyBuilt(true);
  return true;
}

bool ASGDrawWidgetRot::LazyBuild() {
  // Keeps a second call from building another handle over the first.
  if (widget_) return true;
  CreateWidget(GetViewState(GetContainer() ? GetContainer()->GetCurrentView() : 1).visible, {0, 1, 2}, false, 3, 3, 3);
  Finish(*this);
  return true;
}

void ASGDrawWidgetRot::Update(bool full, bool flag2, bool flag3) {
  if (widget_ && (full || WidgetMoved(GetContainer()))) {
    if (rot_) {
      SetOrientation(rot_->GetDefaultOrientation());
      SetPosition(rot_->GetDefaultPosition());
    }
    std::array<double, 3> relPos;
    // Without three numbers in relPos_ the handle keeps the position it has.
    if (NumbersOf(relPos_, relPos)) widget_->SetPosition(relPos);
    std::array<double, 4> euler;
    std::array<double, 3> angles;
    // The matrix goes first, and the angles count only when there is no matrix value at all. A
    // matrix with fewer than nine numbers leaves the rotation unchanged.
    if (rot_ && EulerOfMatrix(rot_->GetTargetMatrix(), euler))
      widget_->SetRotation(euler);
    else if (rot_ && !rot_->GetTargetMatrix() && AnglesOf(rot_->GetTargetFloat(), angles))
      widget_->SetAxisAngles(angles[0], angles[1], angles[2]);
    const std::array<double, 3> p = widget_->GetPosition();
    const std::array<double, 3> position = GetPosition();
    // Each postMult step applies after those before it: the handle turns about its own origin,
    // shifts by p, turns with the node and shifts to the node's position. With p {1, 0, 0}, a node
    // turned 90 degrees about z and position {0, 0, 5}, the origin goes to (1, 0, 0), (0, 1, 0)
    // and ends at (0, 1, 5).
    osg::Matrixd m = osg::Matrixd::rotate(QuatOf(widget_->GetRotation()));
    m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
    m.postMultRotate(QuatOf(GetOrientation()));
    m.postMultTranslate(osg::Vec3d(position[0], position[1], position[2]));
    GetTransform()->setMatrix(m);
  }
  UpdateDrawing(full, flag2, flag3);
}

// ---- Translation ----

ASGDrawWidgetLin::ASGDrawWidgetLin(ASGContainer* container, ASGCompositeObject* parent, VynDrawWidgetLin* widget,
                                   double largest, double smallest, bool creationFlag, bool groupFlag)
    : ASGDrawWidget(container, parent, widget, largest, smallest, creationFlag, groupFlag), lin_(widget) {}

ASGDrawWidgetLin::~ASGDrawWidgetLin() = default;

bool ASGDrawWidgetLin::CreateWidget(bool, const WidgetAxisList& axes) {
  const bool x = axes[0] >= 0, y = axes[1] >= 0, z = axes[2] >= 0;
  TranslateWidgetConfig config;
  // The combined parts need each of their axes: {0, -1, 2} gives x, z and the x-z part, but
  // neither the other pairs nor the one for all three.
  config.parts = {x, y, z, x && y, x && z, y && z, x && y && z};
  widget_ = new ASGTranslateWidget(GetContainer(), this, config, GetLargestSize(), GetSmallestSize());
  AddWidget(widget_);
  if (lin_) widget_->AddObserver(lin_);
  SetLazilyBuilt(true);
  return true;
}

bool ASGDrawWidgetLin::LazyBuild() {
  if (widget_) return true;
  CreateWidget(GetViewState(GetContainer() ? GetContainer()->GetCurrentView() : 1).visible, {0, 1, 2});
  Finish(*this);
  return true;
}

void ASGDrawWidgetLin::Update(bool full, bool flag2, bool flag3) {
  if (widget_ && (full || WidgetMoved(GetContainer()))) {
    // The matrix below uses R itself, not the handle's rotation, so without nine numbers in
    // relRotMat_ it starts from the identity.
    std::array<double, 4> R{1.0, 0.0, 0.0, 0.0};
    if (EulerOfMatrix(relRotMat_, R)) widget_->SetRotation(R);
    if (lin_) {
      SetOrientation(lin_->GetDefaultOrientation());
      SetPosition(lin_->GetDefaultPosition());
    }
    std::array<double, 3> target;
    // An unchanged point would only redraw the position vector as it is.
    if (lin_ && NumbersOf(lin_->GetTargetVector(), target) && target != widget_->GetPosition())
      widget_->SetPosition(target);
    const std::array<double, 3> p = widget_->GetPosition();
    std::array<double, 3> v{0.0, 0.0, 0.0};
    // Leaves v at zero when relPos_ lacks numbers. The offset enters only the matrix, so p {1, 2,
    // 3} and v {0, 0, 1} place the handle at {1, 2, 4} while its own position stays p, and
    // repeated updates do not add it up.
    NumbersOf(relPos_, v);
    const std::array<double, 3> position = GetPosition();
    osg::Matrixd m = osg::Matrixd::rotate(QuatOf(R));
    m.postMultTranslate(osg::Vec3d(p[0] + v[0], p[1] + v[1], p[2] + v[2]));
    m.postMultRotate(QuatOf(GetOrientation()));
    m.postMultTranslate(osg::Vec3d(position[0], position[1], position[2]));
    GetTransform()->setMatrix(m);
  }
  // Runs even when the handle is missing or did not move, since the drawing's look and the
  // children still need their update.
  UpdateDrawing(full, flag2, flag3);
}

}  // namespace asg
