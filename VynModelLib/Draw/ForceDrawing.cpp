// The scene nodes of forces, contact lines and overlay pictures.
#include "VynModelLib/Draw/ForceDrawing.h"

#include <cmath>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynDrawForce.h"
#include "VynModelLib/VynDrawOverlayImage.h"
#include "VynModelLib/VynForce.h"
#include "VynModelLib/VynForceSurfaceContact.h"
#include "VynModelLib/VynReacForce.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleColour.h"
#include "base/LogSystem.h"
#include "scene/ASGContainer.h"
#include "scene/ASGIllustrations.h"
#include "scene/ASGPrimitivePoints.h"
#include "scene/ASGPrimitiveText.h"

namespace asg {

namespace {

// Compared with the scaled length for forces but with the bare magnitude for moments. At a scale
// of 0.0001 a force of 0.5 gives 0.00005 and is hidden, while a moment of 0.5 still shows.
constexpr double kHideBelow = 1e-4;
constexpr std::array<double, 3> kTotalColour{0.1, 0.1, 0.1};
constexpr std::array<double, 3> kReactionTip{0.8, 0.3, 0.3};
constexpr std::array<double, 3> kAppliedTip{0.3, 0.8, 0.3};
// Seven colours by component index; PaletteColor wraps around, so component 7 is red again.
constexpr std::array<std::array<double, 3>, 7> kPalette{{
    {1, 0, 0},
    {0, 1, 0},
    {0, 0, 1},
    {1, 1, 0},
    {0, 1, 1},
    {1, 0, 1},
    {0.7, 0.7, 0.7},
}};

// Without a container, view 1 stands in, the same view number the SetVisible calls here pass.
uint32_t ShownView(const ASGContainer* container) { return container ? container->GetCurrentView() : 1; }

// What every node here does once it made its children on first show.
void FinishLazyBuild(ASGCompositeObject& node) {
  // The view is set first so that the new children know it. The full update is needed because
  // creation gives the children no lengths, directions or positions: those are set in Update, and
  // without it the new pieces would wait for the next unrelated update.
  ASGContainer* container = node.GetContainer();
  node.SetCurrentView(ShownView(container));
  if (container) {
    container->SetFullUpdate(true);
    container->SetSceneChanged(true);
  }
  node.AttachPendingChildren();
}

// A null switch counts as off.
bool IsOn(const VynSwitchVar* value) { return value && value->IsOn(); }

// False for a null member as well as for one the model leaves unassigned; in both cases
// ReadSettings keeps the value of the view.
bool Assigned(const VynObject* member) { return member && member->IsDefinedInModel(); }

double Value(const VynValue* member, double fallback) { return fnparam::FloatOf(member, fallback); }

// A member with fewer than three numbers yields the whole fallback, not a mix of both; numbers
// after the third are ignored.
std::array<double, 3> Colour(const VynValue* member, const std::array<double, 3>& fallback) {
  const std::span<const double> v = fnparam::FloatsOf(member);
  if (v.size() < 3) return fallback;
  return {v[0], v[1], v[2]};
}

// A null vector has norm 0. RefreshArrow relies on this: such an arrow takes the hiding branch and
// its missing components are not read.
double Norm(const double* v) { return v ? std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) : 0.0; }

// Gives a pointer into the value's own storage, not a copy. Null means no value, no data or no
// double data, and callers test for it.
const double* DoublesOf(const VynValue* value) {
  if (!value || !value->GetData()) return nullptr;
  return value->GetData()->GetDoubleData();
}

// What the node's own record of the view says, else whether anything below
// shows: a node's pieces may be hidden on their own, and asking them all
// walks every primitive below at every step.
bool AskedVisible(ASGCompositeObject& node, uint32_t view) {
  // A record for the view decides alone, even if it says visible while the pieces below are
  // hidden. IsVisible, the costly walk, runs just when the view has no record.
  return node.HasViewState(view) ? node.GetViewState(view).visible : node.IsVisible(view);
}

}  // namespace

// ---- Force ----

ASGDrawForceBase::ASGDrawForceBase(ASGContainer* container, ASGCompositeObject* parent, VynForceBase* force,
                                   VynDrawForce* drawing, bool creationFlag, bool groupFlag)
    : ASGLazyDrawNode(container, parent, drawing, creationFlag, groupFlag, false), force_(force), drawing_(drawing) {
  // The position in frames_ becomes the frame index handed to the child nodes, which use it to
  // address the force's per-frame arrays. The order must therefore stay that of
  // GetDependentFrames().
  if (force_)
    for (VynRefFrame* frame : force_->GetDependentFrames())
      if (frame) frames_.push_back(frame);
}

ASGDrawForceBase::~ASGDrawForceBase() = default;

// Starts from the view's parameters and lets the drawing replace them one by one, so a model that
// assigns just ForceScale keeps the view's limits and colours. The first initialiser fills
// ASettings by position; its order has to match the struct's declaration.
ASGDrawForceBase::ASettings ASGDrawForceBase::ReadSettings(const ViewParameters& view, const VynDrawForce* drawing) {
  ASettings s{view.mode1 != 0, view.mode2 != 0, view.sizes[0], view.sizes[1],
              view.sizes[3],   view.sizes[4],   view.colour1,  view.colour2};
  if (!drawing) return s;
  // An assigned switch wins in both directions: it can turn the total off where the view shows it.
  // Testing IsOn alone could not tell "off" from "not assigned".
  if (Assigned(drawing->GetShowTotalForces())) s.showTotal = IsOn(drawing->GetShowTotalForces());
  if (Assigned(drawing->GetShowComponentForces())) s.showComponents = IsOn(drawing->GetShowComponentForces());
  // The current setting is also the fallback, so an assigned member that holds no number leaves
  // the view's value in place.
  if (Assigned(drawing->GetForceScale())) s.forceScale = Value(drawing->GetForceScale(), s.forceScale);
  if (Assigned(drawing->GetComponentScale())) s.componentScale = Value(drawing->GetComponentScale(), s.componentScale);
  if (Assigned(drawing->GetMaximumForceLength())) s.maximum = Value(drawing->GetMaximumForceLength(), s.maximum);
  if (Assigned(drawing->GetMinimumForceLength())) s.minimum = Value(drawing->GetMinimumForceLength(), s.minimum);
  if (Assigned(drawing->GetReactionForceColor()))
    s.reactionColour = Colour(drawing->GetReactionForceColor(), s.reactionColour);
  if (Assigned(drawing->GetAppliedForceColor()))
    s.appliedColour = Colour(drawing->GetAppliedForceColor(), s.appliedColour);
  return s;
}

// Computes the forces at the frames in place, into the arrays the components point to. It does
// nothing unless there are frames, Jacobians and storage for the frame forces, and unless the
// force counts as many frames as this node collected; the arrays then keep what they held.
void ASGDrawForceBase::BringUpFrameForces() {
  // The frame forces are otherwise computed only when an output reads them.
  if (force_ && !frames_.empty() && force_->GetFrameJacobians() && DoublesOf(force_->GetFrameForces()) &&
      static_cast<size_t>(force_->GetFrameCount()) == frames_.size())
    force_->ComputeForceAndMoment();
}

void ASGDrawForceBase::CreatePrimitives(bool visible) {
  // Made during a full update (the model switched the drawing on), the
  // arrows show this step's forces, which the update did not bring up.
  BringUpFrameForces();
  ASGContainer* container = GetContainer();
  // One child per frame. The children build their own total and component nodes later, in their
  // LazyBuild.
  for (size_t i = 0; i < frames_.size(); ++i) {
    auto* node = new ASGDrawRefFrameForce(container, this, force_, this, frames_[i], static_cast<int32_t>(i),
                                          GetCreationFlag(), true);
    AddChild(node);
    node->SetVisible(visible, 1, 0);
    frameNodes_.push_back(node);
  }
  // Set before Refresh, since Update takes its short path, without forces or settings, as long as
  // this flag is off.
  SetLazilyBuilt(true);
  Refresh();
}

// Prepares what the arrows below read, in this order: forces first, then the settings, then the
// base update that reaches the children. Moving the base call up would draw the arrows with the
// previous step's values.
void ASGDrawForceBase::Update(bool full, bool flag2, bool flag3) {
  // A drawing never shown has no arrows, and the forces and settings serve
  // nothing else: most joints' reaction drawings stay switched off.
  if (!IsLazilyBuilt()) {
    ASGLazyDrawNode::Update(full, flag2, flag3);
    return;
  }
  // A viewport update changes just how arrows are scaled, so the forces are not computed again for
  // it.
  if (full) BringUpFrameForces();
  // Every arrow below refreshes with the same settings, and reading them
  // (a dozen members, each asked whether the model assigns it) cost more
  // than laying an arrow out. They are held for this refresh only, so a
  // change between refreshes shows at the next one.
  const ASGContainer* container = GetContainer();
  // Neither a full nor a viewport update: the components refresh no arrow then, so no settings are
  // read or held.
  if (!container || !(full || container->IsViewportUpdate())) {
    ASGLazyDrawNode::Update(full, flag2, flag3);
    return;
  }
  settings_ = ReadSettings(container->GetViewParameters(), drawing_);
  // Without a drawing object the arrows scale with the view, the same default the component uses
  // when nothing is held.
  scaleToView_ = drawing_ ? IsOn(drawing_->GetScaleToView()) : true;
  // Raises the flag for the lifetime of the local object and lowers it on every way out, including
  // an exception. It must stay in scope around the base update below; copying is barred because a
  // copy's destructor would lower the flag too early.
  struct AHold {
    bool& held;
    explicit AHold(bool& flag) : held(flag) { held = true; }
    ~AHold() { held = false; }
    AHold(const AHold&) = delete;
    AHold& operator=(const AHold&) = delete;
  } hold(settingsHeld_);
  ASGLazyDrawNode::Update(full, flag2, flag3);
}

// ---- One frame of a force ----

ASGDrawRefFrameForce::ASGDrawRefFrameForce(ASGContainer* container, ASGCompositeObject* parent, VynForceBase* force,
                                           ASGDrawForceBase* base, VynRefFrame* frame, int32_t index, bool creationFlag,
                                           bool groupFlag)
    : ASGCompositeObject(container, parent, creationFlag, groupFlag),
      force_(force),
      base_(base),
      frame_(frame),
      index_(index) {}

ASGDrawRefFrameForce::~ASGDrawRefFrameForce() = default;

// Keeps the node's own on/off flag beside the per-view records. Modes 2 and above leave the flag
// alone, though they still reach the base class.
void ASGDrawRefFrameForce::SetVisible(bool visible, uint32_t view, uint32_t mode) {
  if (mode < 2) visible_ = visible;
  // The components work out in their Update whether they show, so a switch after the build asks
  // for a full update. Before the build there is nothing to refresh.
  if (IsLazilyBuilt())
    if (ASGContainer* container = GetContainer()) container->SetFullUpdate(true);
  ASGCompositeObject::SetVisible(visible, view, mode);
}

// Answers true on the call that made the children and false afterwards, so repeated calls are
// harmless.
bool ASGDrawRefFrameForce::LazyBuild() {
  if (IsLazilyBuilt()) return false;
  CreatePrimitives(IsVisible(ShownView(GetContainer())));
  FinishLazyBuild(*this);
  return true;
}

// Makes the total first and then one node per dimension of the force. With GetDim() = 3, k runs
// -1, 0, 1, 2 and gives four nodes; without a force just the total is made.
void ASGDrawRefFrameForce::CreatePrimitives(bool visible) {
  ASGContainer* container = GetContainer();
  const int32_t n = force_ ? force_->GetDim() : 0;
  for (int32_t k = -1; k < n; ++k) {
    const bool isComponent = k >= 0;
    // The total passes index 0 instead of -1, because the index later addresses the Jacobian array
    // and must not be negative.
    auto* node = new ASGDrawForceComponent(container, this, force_, this, isComponent ? k : 0, isComponent,
                                           GetCreationFlag(), true);
    AddChild(node);
    node->SetVisible(visible, 1, 0);
    components_.push_back(node);
  }
  SetLazilyBuilt(true);
}

// ---- The arrows of one total or component ----

std::array<double, 3> ASGDrawForceComponent::PaletteColor(int32_t k) {
  // The second modulo keeps the index in 0..6 for negative k as well: k = 9 gives 2 (blue), and k
  // = -1 gives (-1 + 7) % 7 = 6 (grey).
  return kPalette[static_cast<size_t>(((k % 7) + 7) % 7)];
}

ASGDrawForceComponent::ASGDrawForceComponent(ASGContainer* container, ASGCompositeObject* parent, VynForceBase* force,
                                             ASGDrawRefFrameForce* frameNode, int32_t index, bool isComponent,
                                             bool creationFlag, bool groupFlag)
    : ASGCompositeObject(container, parent, creationFlag, groupFlag),
      frameNode_(frameNode),
      isComponent_(isComponent),
      force_(force),
      arrowColour_(isComponent ? PaletteColor(index) : kTotalColour),
      index_(index) {
  // Fixes the kind once, as Update needs it at every refresh. A force of neither kind leaves both
  // flags off, and Update then does not touch its tip colour.
  if (force_ && force_->IsKindOf(VynReacForce::RuntimeClass())) {
    isReaction_ = true;
    tipColour_ = kReactionTip;
  } else if (force_ && force_->IsKindOf(VynAppliedForce::RuntimeClass())) {
    isApplied_ = true;
    tipColour_ = kAppliedTip;
  }
}

ASGDrawForceComponent::~ASGDrawForceComponent() = default;

bool ASGDrawForceComponent::LazyBuild() {
  if (IsLazilyBuilt()) return false;
  CreatePrimitives(IsVisible(ShownView(GetContainer())));
  FinishLazyBuild(*this);
  return true;
}

// Finds where this node's vectors lie in the force's arrays and makes its two arrows. The pointers
// are kept and read again at each refresh, so new results appear without another lookup; in return
// the arrays must stay at the same address while the node is in use.
void ASGDrawForceComponent::CreatePrimitives(bool visible) {
  ASGContainer* container = GetContainer();
  const int32_t i = frameNode_ ? frameNode_->GetFrameIndex() : 0;
  if (force_) {
    const int32_t n = force_->GetDim();
    // Six doubles per component, three of force and then three of moment, grouped by frame. For
    // frame 1, index 2 and n = 3 the offset is (1 * 3 + 2) * 6 = 30: force at 30 to 32, moment at
    // 33 to 35. If the index is outside the dimension the pointers are not set and the arrows
    // hide.
    if (const double* J = force_->GetFrameJacobians(); J && index_ < n) {
      componentForce_ = J + (static_cast<size_t>(i) * n + index_) * 6;
      componentMoment_ = componentForce_ + 3;
    }
    // The totals hold three doubles per frame, so frame 1 starts at 3.
    if (const double* F = DoublesOf(force_->GetFrameForces())) totalForce_ = F + 3 * i;
    if (const double* M = DoublesOf(force_->GetFrameMoments())) totalMoment_ = M + 3 * i;
  }
  // Makes one arrow, complete with its pieces, and adds it as a child. The tip colour is set
  // before LazyBuild so that the pieces are made with it.
  const auto makeArrow = [&](int32_t style) {
    auto* arrow = new ASGForceArrow(container, this, arrowColour_.data(), style, 1, GetCreationFlag(), true);
    // At least one arrow now depends on the view, so the container is told to take viewport
    // changes into account.
    if (container) container->SetViewportDependent(true);
    arrow->SetScaleWithView(true);
    arrow->SetTipColor(tipColour_[0], tipColour_[1], tipColour_[2]);
    AddChild(arrow);
    arrow->SetVisible(visible, 1, 0);
    arrow->LazyBuild();
    return arrow;
  };
  forceArrow_ = makeArrow(1);
  momentArrow_ = makeArrow(2);
  SetLazilyBuilt(true);
}

// Hides an arrow too small to see, or else lays it out from v. An arrow hidden here is marked in
// its state, so that it comes back by itself when the vector grows again; one hidden by other
// means is not marked and stays hidden. The slot number which is 0 for the force arrow and 1 for
// the moment arrow.
void ASGDrawForceComponent::RefreshArrow(ASGArrow* arrow, AArrowState& state, size_t which, const double* v,
                                         double scale, bool unscaledTest, bool toView, double lmin, double lmax,
                                         uint32_t view) {
  const double norm = Norm(v);
  const double L = norm * scale;
  // Shortcut for an arrow already found hidden: same view and same edit count mean nobody has
  // touched its record since. A count of 0 marks an empty slot and is not taken as a match.
  if ((unscaledTest ? norm : L) <= kHideBelow) {
    // Every write of a record counts in the records' changes.
    if (hiddenEdits_[which] != 0 && hiddenEdits_[which] == arrow->GetRecordEdits() && hiddenView_[which] == view)
      return;
    // The slot is emptied first and filled again just when the arrow is hidden and has a record
    // for this view. A shrinking arrow is hidden in one refresh, its count is stored in the next,
    // and from then on the test above returns early.
    hiddenEdits_[which] = 0;
    const bool recorded = arrow->HasViewState(view);
    if (AskedVisible(*arrow, view)) {
      state.remembered = true;
      state.hidden = true;
      arrow->SetVisible(false, 1, 0);
    } else if (recorded) {
      hiddenEdits_[which] = arrow->GetRecordEdits();
      hiddenView_[which] = view;
    }
    return;
  }
  arrow->PrefetchPieces();
  // While its node is switched off the arrow waits hidden; the node's
  // return shows it again.
  if (state.hidden && visible_) {
    // Both conditions matter: without state.hidden an arrow switched off elsewhere would reappear,
    // and without visible_ arrows of a switched-off node would. The mark stays set until the node
    // is on again.
    arrow->SetVisible(state.remembered, 1, 0);
    state.hidden = false;
  }
  // Limits apply just when scaling with the view. With lmax = 0.2 and lmin = 0.04, a length of 0.5
  // is drawn as 0.2, one of 0.01 as 0.04, and one of 0.1 unchanged.
  double drawn = L;
  if (toView) drawn = L > lmax ? lmax : (L < lmin ? lmin : L);
  arrow->SetLength(drawn);
  // Scaled with the view, all arrows share one thickness, 0.006 for lmax = 0.2; otherwise it is 3
  // % of the arrow's own length.
  arrow->SetThickness(0.03 * (toView ? lmax : L));
  // Takes the length before the limits, unlike SetLength above.
  arrow->SetLineLength(L);
  // A zero norm does not get this far, as either test above hides it, so the division yields a
  // unit vector.
  arrow->SetDirection(v[0] / norm, v[1] / norm, v[2] / norm);
  // Without a frame or a position the arrow stays where it was.
  if (const VynRefFrame* frame = frameNode_ ? frameNode_->GetFrame() : nullptr)
    if (const double* p = frame->GetPosition()) arrow->SetPosition({p[0], p[1], p[2]});
}

bool ASGDrawForceComponent::ShownIn(uint32_t view) {
  // Every write of a record counts in the records' changes.
  if (shownHeld_ && shownView_ == view && shownEdits_ == GetRecordEdits()) return shownVisible_;
  // Only an answer that comes from a record is held, because the edit count tells when it goes
  // stale. Without a record, IsVisible is asked each time.
  const ViewState* record = PeekViewState(view);
  shownHeld_ = record != nullptr;
  if (!record) return IsVisible(view);
  shownVisible_ = record->visible;
  shownView_ = view;
  shownEdits_ = GetRecordEdits();
  return shownVisible_;
}

// Decides whether the node shows, then sizes its arrows, then updates the children. Settings come
// from the base node while it holds them; in an update that reaches this node on its own, held is
// null and they are read here.
void ASGDrawForceComponent::Update(bool full, bool flag2, bool flag3) {
  ASGContainer* container = GetContainer();
  const ASGDrawForceBase* base = frameNode_ ? frameNode_->GetBase() : nullptr;
  const VynDrawForce* drawing = base ? base->GetForceDrawing() : nullptr;
  const ASGDrawForceBase::ASettings* held = base ? base->GetHeldSettings() : nullptr;
  const bool toView = held ? base->GetHeldScaleToView() : drawing ? IsOn(drawing->GetScaleToView()) : true;
  // When the drawing does not scale with the view, lengths and thickness do not depend on it, so a
  // viewport update is no reason to refresh.
  const bool refresh = full || (toView && container && container->IsViewportUpdate());
  if (forceArrow_ && momentArrow_ && refresh && container) {
    forceArrow_->PrefetchRefresh();
    momentArrow_->PrefetchRefresh();
    const ViewParameters& view = container->GetViewParameters();
    const ASGDrawForceBase::ASettings s = held ? *held : ASGDrawForceBase::ReadSettings(view, drawing);

    if (isReaction_ || isApplied_) {
      const std::array<double, 3>& tip = isReaction_ ? s.reactionColour : s.appliedColour;
      // Colours are compared first so that the pieces are recoloured just on a change.
      // ApplyTipColor is needed here because, unlike in makeArrow, the pieces already exist.
      if (tip != tipColour_) {
        tipColour_ = tip;
        for (ASGArrow* arrow : {forceArrow_, momentArrow_}) {
          arrow->SetTipColor(tip[0], tip[1], tip[2]);
          arrow->ApplyTipColor();
        }
      }
    }

    const uint32_t shown = ShownView(container);
    // Needs both the setting for this kind of arrow and the frame node's own flag.
    const bool want = (isComponent_ ? s.showComponents : s.showTotal) && frameNode_ && frameNode_->GetVisibleFlag();
    // Written before the RefreshArrow calls, which read it to decide whether a hidden arrow may
    // return.
    visible_ = want;
    // Skipped when nothing changes, since a needless write would raise the edit count and spoil
    // the held answer. It comes before the arrows so that RefreshArrow has the last word on those
    // too small to show.
    if (want != ShownIn(shown)) SetVisible(want, 1, 0);

    // The minimum is a fraction of the maximum, not a length. A view scale of 2, a maximum of 0.1
    // and a minimum of 0.2 give lmax = 0.2 and lmin = 0.04.
    const double V = view.GetViewScale();
    const double lmax = V * s.maximum;
    const double lmin = V * s.maximum * s.minimum;
    const double scale = isComponent_ ? s.componentScale : s.forceScale;
    // The flag after scale picks the hiding test: scaled length for the force arrow, bare
    // magnitude for the moment arrow.
    RefreshArrow(forceArrow_, forceState_, 0, isComponent_ ? componentForce_ : totalForce_, scale, false, toView, lmin,
                 lmax, shown);
    RefreshArrow(momentArrow_, momentState_, 1, isComponent_ ? componentMoment_ : totalMoment_, scale, true, toView,
                 lmin, lmax, shown);
  }
  // Last, so that the arrows lay themselves out with the lengths, directions and positions just
  // set.
  ASGCompositeObject::Update(full, flag2, flag3);
}

// ---- A force arrow ----

void ASGForceArrow::Update(bool full, bool flag2, bool flag3) {
  // A full update lays the arrow out for what its owner set last: one done
  // later does all that the skipped ones would have. The first one is never
  // put off: it gives the pieces their storage, which a refresh that shows
  // the arrow later should not have to allocate.
  if (updated_ && DefersUpdate(full, flag2, flag3)) return;
  ASGArrow::Update(full, flag2, flag3);
  // A partial update does not count as the first one; the next full update still runs at once.
  if (full) updated_ = true;
}

void ASGForceArrow::CreatePrimitives(bool visible) {
  ASGArrow::CreatePrimitives(visible);
  // Made hidden, the arrow has its pieces all the same and may wait.
  SetLazilyBuilt(true);
}

// ---- Contact lines ----

ASGDrawForceSurface::ASGDrawForceSurface(ASGContainer* container, ASGCompositeObject* parent,
                                         VynForceSurfaceContact* contact, VynDrawForceSurface* drawing,
                                         bool creationFlag, bool groupFlag)
    : ASGDrawObject(container, parent, drawing, creationFlag, groupFlag), drawing_(drawing), contact_(contact) {}

ASGDrawForceSurface::~ASGDrawForceSurface() = default;

void ASGDrawForceSurface::CreatePrimitives(bool visible) {
  // Set before the test below, so a drawing without a contact counts as built and is not tried
  // again.
  SetLazilyBuilt(true);
  if (!contact_) return;
  ASGContainer* container = GetContainer();
  const double unit[3] = {1, 1, 1};
  const auto lines = [&](const std::array<double, 3>& c) {
    // Made without lists; Update hands them over at the first full update.
    auto* p = new ASGPrimitiveNormalGeometry(container, this, nullptr, nullptr, nullptr, unit, c.data(), true);
    AddChild(p);
    p->SetVisible(visible, 1, 0);
    return p;
  };
  const auto points = [&](const std::array<double, 3>& c) {
    auto* p = new ASGPrimitivePointCloudGeometry(container, this, nullptr, nullptr, unit, c.data(), true);
    AddChild(p);
    p->SetVisible(visible, 1, 0);
    return p;
  };
  const std::array<double, 3> c1 = drawing_ ? drawing_->GetSurf1RGB() : std::array<double, 3>{0, 0, 0};
  masterLines_ = lines(c1);
  masterPoints_ = points(c1);
  // Which primitives exist is settled here, once. Those not made stay null, and Update tests every
  // pointer before use.
  if (!IsOn(contact_->GetSingleSidedOnOff())) {
    const std::array<double, 3> c2 = drawing_ ? drawing_->GetSurf2RGB() : std::array<double, 3>{1, 1, 1};
    slaveLines_ = lines(c2);
    slavePoints_ = points(c2);
    if (drawing_ && IsOn(drawing_->GetSlaveMasterConnectorLine()))
      slaveMaster_ = lines(drawing_->GetSlaveMasterConnectorRGB());
  }
  if (drawing_ && IsOn(drawing_->GetMasterSlaveConnectorLine()))
    masterSlave_ = lines(drawing_->GetMasterSlaveConnectorRGB());
}

// Hands the contact's lists and the drawing's colours over anew at each full update, so changes in
// either show without rebuilding the primitives.
void ASGDrawForceSurface::Update(bool full, bool flag2, bool flag3) {
  if (full) {
    const auto colour = [](ASGPrimitive* p, const std::array<double, 3>& c) { p->SetColor(c.data(), 1.0, 1); };
    if (contact_) {
      const std::array<double, 3> c1 = drawing_ ? drawing_->GetSurf1RGB() : std::array<double, 3>{0, 0, 0};
      const std::array<double, 3> c2 = drawing_ ? drawing_->GetSurf2RGB() : std::array<double, 3>{1, 1, 1};
      if (masterLines_) {
        masterLines_->SetLineLists(contact_->GetMasterPoints(), contact_->GetMasterVectors(),
                                   contact_->GetMasterValues());
        colour(masterLines_, c1);
      }
      if (masterPoints_) {
        masterPoints_->SetPointLists(contact_->GetMasterPoints(), contact_->GetMasterVectors());
        colour(masterPoints_, c1);
      }
      if (masterSlave_ && drawing_ && IsOn(drawing_->GetMasterSlaveConnectorLine())) {
        masterSlave_->SetLineLists(contact_->GetMasterSlaveConnectorPoints(),
                                   contact_->GetMasterSlaveConnectorVectors(),
                                   contact_->GetMasterSlaveConnectorValues());
        colour(masterSlave_, drawing_->GetMasterSlaveConnectorRGB());
      }
      if (!IsOn(contact_->GetSingleSidedOnOff())) {
        if (slaveLines_) {
          slaveLines_->SetLineLists(contact_->GetSlavePoints(), contact_->GetSlaveVectors(),
                                    contact_->GetSlaveValues());
          colour(slaveLines_, c2);
        }
        if (slavePoints_) {
          slavePoints_->SetPointLists(contact_->GetSlavePoints(), contact_->GetSlaveVectors());
          colour(slavePoints_, c2);
        }
        if (slaveMaster_ && drawing_ && IsOn(drawing_->GetSlaveMasterConnectorLine())) {
          slaveMaster_->SetLineLists(contact_->GetSlaveMasterConnectorPoints(),
                                     contact_->GetSlaveMasterConnectorVectors(),
                                     contact_->GetSlaveMasterConnectorValues());
          colour(slaveMaster_, drawing_->GetSlaveMasterConnectorRGB());
        }
      }
    } else {
      // Takes the lists away from any primitive that exists, so that none keeps drawing points of
      // a contact that is gone.
      for (ASGPrimitiveNormalGeometry* p : {masterLines_, slaveLines_, masterSlave_, slaveMaster_})
        if (p) p->SetLineLists(nullptr, nullptr, nullptr);
      for (ASGPrimitivePointCloudGeometry* p : {masterPoints_, slavePoints_})
        if (p) p->SetPointLists(nullptr, nullptr);
    }
  }
  ASGCompositeObject::Update(full, flag2, flag3);
}

// ---- Overlay picture ----

ASGDrawOverlayImage::ASGDrawOverlayImage(ASGContainer* container, ASGCompositeObject* parent,
                                         VynDrawOverlayImage* drawing, bool creationFlag, bool groupFlag)
    : ASGDrawObject(container, parent, drawing, creationFlag, groupFlag), drawing_(drawing) {}

ASGDrawOverlayImage::~ASGDrawOverlayImage() = default;

void ASGDrawOverlayImage::Update(bool full, bool flag2, bool flag3) { ASGDrawObject::Update(full, flag2, flag3); }

// ---- Makers ----

namespace {

ASGCompositeObject* MakeForce(VynDrawForce& drawing, ASGContainer* container, ASGCompositeObject* parent,
                              bool groupFlag) {
  // Unlike contact lines, force arrows are not made here: the node builds them when first shown,
  // so it is merely switched on if the drawing's Visible is on.
  auto* node = new ASGDrawForceBase(container, parent, drawing.GetForce(), &drawing, false, groupFlag);
  // Node and drawing refer to each other, and both links are in place before the node is switched
  // on.
  node->SetLinkedObject(&drawing);
  drawing.SetSceneNode(node);
  node->SetTransparency(fnparam::FloatOf(drawing.GetOpacity(), 1.0), 1, 0);
  if (IsOn(drawing.GetVisible())) node->SetVisible(true, 1, 0);
  return node;
}

ASGCompositeObject* MakeForceSurface(VynDrawForceSurface& drawing, ASGContainer* container, ASGCompositeObject* parent,
                                     bool groupFlag) {
  auto* node = new ASGDrawForceSurface(container, parent, drawing.GetContactForce(), &drawing, false, groupFlag);
  // Built at once and visible. Opacity and visibility follow, so that they are applied with the
  // primitives already in place.
  node->CreatePrimitives(true);
  node->SetTransparency(fnparam::FloatOf(drawing.GetOpacity(), 1.0), 1, 0);
  if (!IsOn(drawing.GetVisible())) node->SetVisible(false, 1, 0);
  node->SetLinkedObject(&drawing);
  drawing.SetSceneNode(node);
  return node;
}

ASGCompositeObject* MakeOverlayImage(VynDrawOverlayImage& drawing, ASGContainer* container, ASGCompositeObject* parent,
                                     bool groupFlag) {
  auto* node = new ASGDrawOverlayImage(container, parent, &drawing, false, groupFlag);
  node->SetLinkedObject(&drawing);
  drawing.SetSceneNode(node);
  const std::string path = drawing.GetImagePath();
  auto* image = new ASGProjectionOverlayImage(container, node, true, drawing.GetPositionX(), drawing.GetPositionY(),
                                              drawing.GetAnchorCode(), drawing.GetImageWidth(),
                                              drawing.GetImageHeight(), path, drawing.IsPixelBasedSizing(),
                                              drawing.IsPixelBasedPosition(), drawing.IsAutomaticAspectRatio());
  // An unreadable file is no reason to fail: the image is still added, and the caller gets a valid
  // node that shows nothing.
  if (!image->GetImage())
    Log(LogChan::VYNSCRIPT.Warning, "WARNING  :  The picture file '%s' cannot be read; the overlay shows no picture.\n",
        path.c_str());
  node->AddChild(image);
  node->SetImage(image);
  if (!IsOn(drawing.GetVisible())) node->SetVisible(false, 1, 0);
  node->SetTransparency(fnparam::FloatOf(drawing.GetOpacity(), 0.0), 1, 0);
  return node;
}

}  // namespace

// Sets three entries and leaves the rest of the table as it was. The makers are local to this
// file, so these pointers are the way other code reaches them.
void InstallForceDrawNodeMakers(ADrawNodeMakers& makers) {
  makers.force = &MakeForce;
  makers.forceSurface = &MakeForceSurface;
  makers.overlayImage = &MakeOverlayImage;
}

}  // namespace asg
