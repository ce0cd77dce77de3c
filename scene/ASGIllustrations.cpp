// Frames, vectors and arrows drawn with solids and line strips.
#include "scene/ASGIllustrations.h"

#include <cmath>
#include <cstring>
#include <osg/MatrixTransform>

#include "scene/ASGContainer.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/PlacedTransform.h"
#include "scene/PoseMatrix.h"
#include "scene/SceneGeometry.h"

namespace asg {

namespace {

uint32_t ShownView(const ASGContainer* container) { return container ? container->GetCurrentView() : 1; }

// Rotation by the node's orientation, then translation by its position.
void PlaceNode(ASGCompositeObject& node) {
  double m[16];
  detail::TurnMoveMatrix(node.GetOrientation(), node.GetPosition(), m);
  node.GetTransform()->setMatrix(osg::Matrixd(m));
}

// What every illustration does once its children are made.
void FinishLazyBuild(ASGCompositeObject& node) {
  ASGContainer* container = node.GetContainer();
  node.SetCurrentView(ShownView(container));
  if (container) {
    container->SetFullUpdate(true);
    container->SetSceneChanged(true);
  }
  node.AttachPendingChildren();
}

template <class Child>
Child* Adopt(ASGCompositeObject& node, Child* child, bool visible) {
  node.AddChild(child);
  child->SetVisible(visible, 1, 0);
  return child;
}

// An arrow's solid: laid out anew at every step of a force drawing, it draws
// with the matrix it keeps.
template <class Solid>
Solid* Piece(ASGCompositeObject& node, bool visible) {
  auto* solid = new Solid(node.GetContainer(), &node, true);
  solid->DrawKeptMatrix(node.GetGroup());
  return Adopt(node, solid, visible);
}

// Turns primitives' own axes onto one direction; the turn is found once
// for primitives sharing their own axis.
class ATurnOnto {
 public:
  explicit ATurnOnto(const std::array<double, 3>& d) : d_(d) {}
  void operator()(ASGPrimitive& primitive) {
    const std::array<double, 3> own = primitive.GetDirection();
    if (!made_ || own != own_) {
      RotationBetween(q_, own[0], own[1], own[2], d_[0], d_[1], d_[2]);
      own_ = own;
      made_ = true;
    }
    primitive.SetOrientation(q_[0], q_[1], q_[2], q_[3]);
  }

 private:
  std::array<double, 3> d_;
  std::array<double, 3> own_{};
  double q_[4] = {1, 0, 0, 0};
  bool made_ = false;
};

}  // namespace

// ---- Reference frame ----

ASGRefFrame::ASGRefFrame(ASGContainer* container, ASGCompositeObject* parent, const double colour[3], bool creationFlag,
                         bool groupFlag)
    : ASGCompositeObject(container, parent, creationFlag, groupFlag), colour_{colour[0], colour[1], colour[2]} {
  SetFrameNode(true);
}

bool ASGRefFrame::LazyBuild() {
  CreatePrimitives(GetViewState(ShownView(GetContainer())).visible);
  FinishLazyBuild(*this);
  return true;
}

void ASGRefFrame::CreatePrimitives(bool visible) {
  const double L = length_;
  const double t = thickness_;
  // Euler parameters (w, x, y, z) turning the primitives' Z onto X, Y, Z,
  // and onto -X, -Y, -Z for the cones at the origin.
  static constexpr double kOnto[3][4] = {{0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
  static constexpr double kOntoNegative[3][4] = {{0, -1, 0, 1}, {1, 1, 0, 0}, {0, 1, 0, 0}};
  ASGContainer* container = GetContainer();
  for (int axis = 0; axis < 3; ++axis) {
    auto at = [axis](double distance) {
      std::array<double, 3> p{0, 0, 0};
      p[axis] = distance;
      return p;
    };
    const double* q = kOnto[axis];
    const double* back = kOntoNegative[axis];
    auto* cylinder = Adopt(*this, new ASGPrimitiveCylinder(container, this, true), visible);
    cylinder->SetRadius(t);
    cylinder->SetHeight(0.832 * L);
    cylinder->SetOrientation(q[0], q[1], q[2], q[3]);
    auto p = at(0.416 * L + 6 * t);
    cylinder->SetPosition(p[0], p[1], p[2]);
    axes_[axis] = cylinder;

    auto* head = Adopt(*this, new ASGPrimitiveCone(container, this, true), visible);
    head->SetRadius(5 * t);
    head->SetHeight(15 * t);
    head->SetOrientation(q[0], q[1], q[2], q[3]);
    p = at(0.832 * L + 6 * t + 3.75 * t);
    head->SetPosition(p[0], p[1], p[2]);
    heads_[axis] = head;

    auto* origin = Adopt(*this, new ASGPrimitiveCone(container, this, true), visible);
    origin->SetRadius(t);
    origin->SetHeight(6 * t);
    origin->SetOrientation(back[0], back[1], back[2], back[3]);
    p = at(4.5 * t);
    origin->SetPosition(p[0], p[1], p[2]);
    origins_[axis] = origin;
  }
  SetColor(colour_.data(), 1.0, 1);
  SetTransparency(0.5, 1, 0);
  created_ = true;
}

void ASGRefFrame::Update(bool full, bool flag2, bool flag3) {
  if (full) PlaceNode(*this);
  ASGCompositeObject::Update(full, flag2, flag3);
}

// ---- Vector ----

ASGVector::ASGVector(ASGContainer* container, ASGCompositeObject* parent, const double colour[3], int32_t width,
                     bool creationFlag, bool groupFlag)
    : ASGCompositeObject(container, parent, creationFlag, groupFlag),
      colour_{colour[0], colour[1], colour[2]},
      width_(width) {
  SetFrameNode(true);
}

bool ASGVector::LazyBuild() {
  CreatePrimitives(GetViewState(ShownView(GetContainer())).visible);
  FinishLazyBuild(*this);
  return true;
}

void ASGVector::CreatePrimitives(bool visible) {
  ASGContainer* container = GetContainer();
  line_ = Adopt(*this, new ASGPLine2D(container, this, true), visible);
  cone_ = Adopt(*this, new ASGPrimitiveCone(container, this, true), visible);
  cone_->SetRadius(0.02 * width_);
  cone_->SetHeight(0.04 * width_);
  SetColor(colour_.data(), 1.0, 1);
  SetTransparency(0.5, 1, 0);
  created_ = true;
  UpdateGeometry();
}

void ASGVector::SetVector(double x, double y, double z) {
  vector_ = {x, y, z};
  changed_ = true;
}

void ASGVector::UpdateGeometry() {
  if (!created_) return;
  const double w = width_;
  line_->ClearPoints();
  line_->AddPoint({0, 0, 0}, w, colour_);
  line_->AddPoint(vector_, w, colour_);
  line_->SetDirty(true);
  const double length = Length(vector_.data());
  if (!(length > 0.0)) {
    cone_->SetVisibleInAllViews(false);
    return;
  }
  cone_->CopyVisibility(GetViewStateMap());
  // The cone's apex, three quarters of its height ahead of its centre, sits
  // on the vector's end.
  const double back = 0.75 * 0.04 * w / length;
  cone_->SetPosition(vector_[0] * (1 - back), vector_[1] * (1 - back), vector_[2] * (1 - back));
  ATurnOnto({vector_[0] / length, vector_[1] / length, vector_[2] / length})(*cone_);
  cone_->SetDirty(true);
}

void ASGVector::Update(bool full, bool flag2, bool flag3) {
  if (full || changed_) {
    if (changed_) {
      UpdateGeometry();
      changed_ = false;
    }
    PlaceNode(*this);
  }
  ASGCompositeObject::Update(full, flag2, flag3);
}

// ---- Arrow ----

ASGArrow::ASGArrow(ASGContainer* container, ASGCompositeObject* parent, const double colour[3], int32_t style,
                   int32_t tipFlag, bool creationFlag, bool groupFlag)
    : ASGCompositeObject(container, parent, creationFlag, groupFlag),
      style_(style),
      tipFlag_(tipFlag),
      colour_{colour[0], colour[1], colour[2]} {
  ReplaceTransform(new APlacedTransform(&place_.orientation, &place_.position));
}

ASGArrow::~ASGArrow() {
  // A graph held elsewhere may keep the transform: it draws where the arrow
  // was placed last.
  if (auto* placed = dynamic_cast<APlacedTransform*>(GetTransform())) placed->KeepOwnCopy();
}

void ASGArrow::FinishDeferredWork() {
  ASGCompositeObject::FinishDeferredWork();
  if (auto* placed = dynamic_cast<APlacedTransform*>(GetTransform())) placed->WriteOwnMatrix();
}

bool ASGArrow::LazyBuild() {
  if (created_) return false;
  CreatePrimitives(GetViewState(ShownView(GetContainer())).visible);
  FinishLazyBuild(*this);
  return true;
}

void ASGArrow::CreatePrimitives(bool visible) {
  ASGContainer* container = GetContainer();
  if (style_ <= 2) {
    shaft_ = Piece<ASGPrimitiveCylinder>(*this, visible);
    line_ = Adopt(*this, new ASGPLine2D(container, this, true), visible);
    line_->SetLineSmooth(true);
  }
  if (tipFlag_ != 0) tip_ = Piece<ASGPrimitiveCone>(*this, visible);
  if (style_ == 1 || style_ == 2) head_ = Piece<ASGPrimitiveCone>(*this, visible);
  if (style_ == 2) secondHead_ = Piece<ASGPrimitiveCone>(*this, visible);
  SetColor(colour_.data(), 1.0, 1);
  if (tip_) tip_->SetColor(tipColour_.data(), 1.0, 1);
  created_ = true;
}

void ASGArrow::PrefetchRefresh() const {
  __builtin_prefetch(this, 1);
  __builtin_prefetch(&length_, 1);
  __builtin_prefetch(&laid_, 1);
  __builtin_prefetch(&place_.orientation, 1);
  __builtin_prefetch(&shaft_, 1);
}

void ASGArrow::PrefetchPieces() const {
  for (const ASGPrimitiveRound* piece :
       {static_cast<const ASGPrimitiveRound*>(shaft_), static_cast<const ASGPrimitiveRound*>(head_),
        static_cast<const ASGPrimitiveRound*>(secondHead_), static_cast<const ASGPrimitiveRound*>(tip_)})
    if (piece) piece->PrefetchLayOut();
  if (line_) line_->PrefetchRefill();
}

void ASGArrow::ApplyTipColor() {
  if (tip_) tip_->SetColor(tipColour_.data(), 1.0, 1);
}

void ASGArrow::UpdateGeometry() {
  const ALayout layout{length_, lineLength_, thickness_, lineWidth_, direction_};
  if (laidOut_ && layout == laid_) return;
  // The solids follow from the length, thickness and direction alone: an
  // arrow clamped to the view keeps them while its line grows. Bit for bit,
  // as their own setters compare.
  const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  const bool reshaped = !laidOut_ || !same(length_, laid_.length) || !same(thickness_, laid_.thickness) ||
                        !same(direction_, laid_.direction);
  // Children made after a layout have not had it.
  laidOut_ = created_;
  laid_ = layout;
  childrenCurrent_ = false;
  const double H = length_;
  const double T = thickness_;
  const std::array<double, 3>& d = direction_;
  // Cylinders and cones stand along their own z: one turn for all pieces.
  std::array<double, 4> turn{};
  bool turned = false;
  // A piece is written whole, without reading what it held, and posed here
  // as its update would pose it, its matrix owed until it is read or drawn:
  // a force drawing lays out hundreds of arrows a step, and writing each
  // piece's matrix cost two cache lines more of each. One that kept the
  // shape laid out last and still holds its pose is left alone; one
  // changed from outside since is put back.
  const auto layOut = [&](ASGPrimitiveRound* piece, double radius, double height, double centre) {
    if (!piece || (!reshaped && piece->HoldsItsPose())) return;
    if (!turned) {
      RotationBetween(turn.data(), 0, 0, 1, d[0], d[1], d[2]);
      turned = true;
    }
    if (piece->LayOutOwingMatrix(radius, height, turn, {d[0] * centre, d[1] * centre, d[2] * centre}))
      groupMarked_ = true;
    else
      piece->SetDirty(true);
  };
  // Each head shortens the shaft; with several, the last one decides.
  struct Cone {
    ASGPrimitiveCone* cone;
    double height, radius, centre, shaft;
  };
  const Cone cones[3] = {{tip_, 1.5 * T, 0.5 * T, H - 0.75 * 1.49 * T, H - 1.49 * T},
                         {head_, 3 * T, T, H - 0.75 * 3 * T, H - 3 * T},
                         {secondHead_, 3 * T, T, H - 2.25 * T - 2 * T, H - 5 * T}};
  double shaftHeight = H;
  for (const Cone& c : cones) {
    if (!c.cone) continue;
    shaftHeight = c.shaft;
    layOut(c.cone, c.radius, c.height, c.centre);
  }
  layOut(shaft_, 0.5 * T, shaftHeight, 0.5 * shaftHeight);
  if (line_) {
    const std::array<double, 3> end{lineLength_ * d[0], lineLength_ * d[1], lineLength_ * d[2]};
    if (line_->GetPointCount() != 2) {
      line_->ClearPoints();
      line_->AddPoint({0, 0, 0}, lineWidth_, colour_);
      line_->AddPoint(end, lineWidth_, colour_);
    } else if (line_->GetStrokeCount() != lineStroke_ || lineWidth_ != lineStrokeWidth_) {
      line_->SetPoint(0, {0, 0, 0}, lineWidth_, colour_);
      line_->SetPoint(1, end, lineWidth_, colour_);
    } else {
      // Both points still have the width and colour set here last.
      line_->MovePoint(0, {0, 0, 0});
      line_->MovePoint(1, end);
    }
    lineStroke_ = line_->GetStrokeCount();
    lineStrokeWidth_ = lineWidth_;
    line_->SetDirty(true);
  }
}

void ASGArrow::Update(bool full, bool flag2, bool flag3) {
  const ASGContainer* container = GetContainer();
  if (full || (GetScaleWithView() && container && container->IsViewportUpdate())) {
    groupMarked_ = false;
    UpdateGeometry();
    const APlace place{GetPosition(), GetOrientation()};
    if (!placed_ || !(place == place_)) {
      // The transform draws with the place: moved, its bound is found again.
      // A piece posed just now marked the group's bound stale, and a bound
      // found for the transform finds the group's first, so the transform's
      // is stale already: marking it again read a line more of each arrow.
      place_ = place;
      placed_ = true;
      if (!groupMarked_) GetTransform()->dirtyBound();
    }
  }
  if (full && ChildrenCurrent()) {
    ForgetSpheresInFullUpdate();
    return;
  }
  if (GetChildCount() != 0 && SolidsCurrent()) {
    // The solids' updates would change nothing: the layout posed them.
    ForgetSpheresInFullUpdate();
    if (line_) line_->Update(full, flag2, flag3);
  } else {
    ASGCompositeObject::Update(full, flag2, flag3);
  }
  if (full && created_) {
    childrenCurrent_ = true;
    if (line_) walkedLineOpacity_ = line_->GetAppliedState().material.GetOpacity();
  }
}

bool ASGArrow::ChildrenCurrent() const {
  // A NaN never compares equal: such a line is walked again.
  return childrenCurrent_ && SolidsCurrent() &&
         (!line_ || (!line_->IsDirty() && line_->GetAppliedState().material.GetOpacity() == walkedLineOpacity_));
}

bool ASGArrow::SolidsCurrent() const {
  if (!created_) return false;
  // Only the pieces made here: a child added since (the spheres that show
  // the bounds) has not been walked.
  size_t pieces = line_ ? 1 : 0;
  for (const ASGPrimitiveRound* solid :
       {static_cast<const ASGPrimitiveRound*>(shaft_), static_cast<const ASGPrimitiveRound*>(head_),
        static_cast<const ASGPrimitiveRound*>(secondHead_), static_cast<const ASGPrimitiveRound*>(tip_)}) {
    if (!solid) continue;
    if (!solid->HoldsItsPose()) return false;
    ++pieces;
  }
  return GetChildCount() == pieces;
}

void ASGArrow::SetSphereSize(double size) {
  ASGCompositeObject::SetSphereSize(size);
  // The line takes its bound again at its next full update.
  childrenCurrent_ = false;
}

}  // namespace asg
