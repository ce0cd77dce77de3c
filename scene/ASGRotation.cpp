/*
 * Draws three angle wedges with their labels and poses them as one node. LazyBuild makes the
 * children once; SetAngles and SetVisible then only record what is wanted, and a full Update
 * carries it to the wedges and labels before it sets the node's matrix. The flag created_ guards
 * both ends: it stops a second build and keeps UpdateAngles from touching children that do not
 * exist yet.
 */
#include "scene/ASGRotation.h"

#include <cmath>
#include <osg/MatrixTransform>

#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveText.h"
#include "scene/ASGWidgetHandles.h"

namespace asg {

namespace {

osg::Quat QuatOf(const std::array<double, 4>& q) {
  // The input is (w, x, y, z) while osg::Quat takes (x, y, z, w). The result is scaled to unit
  // length, except for a zero input, which cannot be divided.
  osg::Quat r(q[1], q[2], q[3], q[0]);
  const double length = r.length();
  if (length > 0.0) r /= length;
  return r;
}

}  // namespace

ASGRotation::ASGRotation(ASGContainer* container, ASGCompositeObject* parent, const double colour[3], int32_t mode,
                         bool creationFlag, bool groupFlag)
    : ASGCompositeObject(container, parent, creationFlag, groupFlag),
      mode_(mode),
      colour_{colour[0], colour[1], colour[2]} {}

ASGRotation::~ASGRotation() = default;

bool ASGRotation::LazyBuild() {
  if (created_) return false;
  CreatePrimitives(GetViewState(detail::ShownView(GetContainer())).visible);
  detail::FinishLazyBuild(*this);
  return true;
}

void ASGRotation::CreatePrimitives(bool visible) {
  if (mode_ == 0) {
    ASGContainer* container = GetContainer();
    const double L = size_;
    // The wedge's own z axis turned onto x, -y and z.
    static constexpr std::array<double, 4> kTurns[3] = {{0.5, 0.5, 0.5, 0.5}, {-0.5, -0.5, -0.5, 0.5}, {1, 0, 0, 0}};
    // Each label sits a tenth of the radius outside its wedge: for size 2 at distance 2.2, with
    // characters 0.4 high.
    const double positions[3][3] = {{0, 0, -1.1 * L}, {0, 1.1 * L, 0}, {1.1 * L, 0, 0}};
    const char* texts[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
      auto* wedge = new ASGPrimitivePieSlice(container, this, colour_.data(), true);
      wedge->SetOrientation(kTurns[i][0], kTurns[i][1], kTurns[i][2], kTurns[i][3]);
      wedge->SetScale(L);
      wedges_[i] = detail::Adopt(*this, wedge, visible);
    }
    for (int i = 0; i < 3; ++i) {
      labels_[i] = detail::Adopt(
          *this,
          new ASGPrimitiveText(container, this, "arial.ttf", colour_.data(), 1.0, 128, L / 5, positions[i], 15, true,
                               true, texts[i], true, 1.0, false, false, 0.0, false),
          visible);
    }
  }
  // Set in every mode, so that a mode without children is not built again; UpdateAngles therefore
  // tests the mode as well.
  created_ = true;
}

void ASGRotation::SetAngles(const std::vector<double>& angles) { angles_ = angles; }

void ASGRotation::UpdateAngles() {
  if (!created_ || mode_ != 0) return;
  const uint32_t view = 1;
  for (int i = 0; i < 3; ++i) {
    // Wedge i (x, y, z) shows angle 2 - i; a shorter list leaves it at 0.
    const size_t index = static_cast<size_t>(2 - i);
    const double angle = index < angles_.size() ? angles_[index] : 0.0;
    wedges_[i]->SetAngle(angle);
    // With angles {0.3, 0, 1.2} the x wedge shows 1.2, the z wedge 0.3, and the y wedge hides with
    // its label. The sign does not matter.
    const bool shown = std::abs(angle) >= 0.001 && visible_;
    wedges_[i]->SetVisible(shown, view, 0);
    labels_[i]->SetVisible(shown, view, 0);
  }
}

void ASGRotation::SetVisible(bool visible, uint32_t view, uint32_t mode) {
  // A change for view 1 reaches the current view too while it follows.
  if (mode <= 1 && (view == 1 || view == detail::ShownView(GetContainer()))) {
    // The full update runs UpdateAngles again, which combines this flag with the angle test for
    // each wedge.
    visible_ = visible;
    if (created_ && GetContainer()) GetContainer()->SetFullUpdate(true);
  }
  ASGCompositeObject::SetVisible(visible, view, mode);
}

void ASGRotation::Update(bool full, bool flag2, bool flag3) {
  if (full) {
    UpdateAngles();
    const std::array<double, 3> po = GetPositionOffset();
    const std::array<double, 3> p = GetPosition();
    // OSG transforms row vectors, so the steps apply in the order written. With offset (1, 0, 0),
    // a quarter turn about z and position (0, 0, 5), the node's origin lands at (0, 1, 5).
    osg::Matrixd m = osg::Matrixd::rotate(QuatOf(GetOrientationOffset()));
    m.postMultTranslate(osg::Vec3d(po[0], po[1], po[2]));
    m.postMultRotate(QuatOf(GetOrientation()));
    m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
    GetTransform()->setMatrix(m);
  }
  ASGCompositeObject::Update(full, flag2, flag3);
}

}  // namespace asg
