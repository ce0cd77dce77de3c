// The scene nodes of node, node-set and point-cloud drawings.
#include "VynModelLib/Draw/PointNodes.h"

#include <algorithm>
#include <osg/MatrixTransform>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/VynDrawNode.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleFolder.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveMarks.h"
#include "scene/ASGPrimitivePoints.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/ASGPrimitiveText.h"

namespace asg {

namespace {

// Sets both links, because the child list and the child's parent pointer are kept apart. The
// pointer comes back with its own type, so a caller can create, attach and store a primitive in
// one statement. The child must not be null.
template <class Child>
Child* Adopt(ASGCompositeObject& node, Child* child) {
  node.AddChild(child);
  child->SetParent(&node);
  return child;
}

// The radius is 1 so that the caller decides the size: SetScaleXYZ with (0.1, 0.2, 0.3) makes an
// ellipsoid with those half-axes, while SetRadius replaces the 1 and keeps the ball round.
ASGPrimitiveSphere* NewBall(ASGCompositeObject& node, bool groupFlag, const std::array<double, 3>& colour) {
  auto* sphere = Adopt(node, new ASGPrimitiveSphere(node.GetContainer(), &node, groupFlag));
  sphere->SetDetailRatio(0.6);
  sphere->SetRadius(1.0);
  sphere->SetColor(colour.data(), 1.0, 1);
  return sphere;
}

// A frame that returns null for its position or for its Euler parameters leaves that part of the
// sphere's pose as it was. The frame itself must not be null.
void PlaceAtFrame(ASGPrimitiveSphere* sphere, const VynRefFrame* frame) {
  if (const double* p = frame->GetPosition()) sphere->SetPosition(p[0], p[1], p[2]);
  if (const double* q = frame->GetEulerParameters()) sphere->SetOrientation(q[0], q[1], q[2], q[3]);
}

// A member of the font style, or the fallback when it has none.
double FontNumber(VynFolder* font, const char* name, double fallback) {
  // The cast turns both a missing member and a member of another type into null, so these two and
  // a null font all end at the fallback.
  auto* member = font ? dynamic_cast<VynValue*>(font->FindMemberByName(ACollectedStr::Get(name))) : nullptr;
  return member ? fnparam::FloatOf(member, fallback) : fallback;
}

bool FontSwitch(VynFolder* font, const char* name, bool fallback) {
  auto* member = font ? dynamic_cast<VynSwitchVar*>(font->FindMemberByName(ACollectedStr::Get(name))) : nullptr;
  return member ? member->IsOn() : fallback;
}

// Falls back to Arial wherever the chain breaks: no font, no FontName value, no data, no elements
// or no string array. Of several strings the first one counts.
std::string FontName(VynFolder* font) {
  auto* member = font ? dynamic_cast<VynValue*>(font->FindMemberByName(ACollectedStr::Get("FontName"))) : nullptr;
  AData* data = member ? member->GetData() : nullptr;
  ACollectedStr* text = data && data->GetNumberOfElements() > 0 ? data->GetStringElements() : nullptr;
  return text ? std::string(text[0].Str()) : std::string("Arial");
}

}  // namespace

// ---- Node ----

ASGDrawNode::ASGDrawNode(ASGContainer* container, ASGCompositeObject* parent, VynDrawNode* drawing,
                         const std::array<double, 3>& scale, const std::array<double, 3>& colour, bool creationFlag,
                         bool groupFlag)
    : ASGLazyDrawNode(container, parent, drawing, creationFlag, groupFlag, false),
      drawing_(drawing),
      scale_(scale),
      colour_(colour) {}

ASGDrawNode::~ASGDrawNode() = default;

// The argument is ignored: MakeNode sets transparency and visibility afterwards, when the sphere
// exists.
void ASGDrawNode::CreatePrimitives(bool) {
  sphere_ = NewBall(*this, true, colour_);
  // The scale is set here alone; Update touches only position and orientation.
  sphere_->SetScaleXYZ(scale_[0], scale_[1], scale_[2]);
  sphere_->SetTransparency(1.0, 1, 0);
  SetLazilyBuilt(true);
}

// Until CreatePrimitives has run, sphere_ is null and only the base class update takes place. The
// pose is read from the drawing at each full update, so a moved owner shows at the next one.
void ASGDrawNode::Update(bool full, bool flag2, bool flag3) {
  if (full && sphere_ && drawing_) {
    const auto p = drawing_->GetDefaultPosition();
    const auto q = drawing_->GetDefaultOrientation();
    sphere_->SetPosition(p[0], p[1], p[2]);
    sphere_->SetOrientation(q[0], q[1], q[2], q[3]);
  }
  ASGDrawObject::Update(full, flag2, flag3);
}

// ---- Node set ----

ASGDrawNodes::ASGDrawNodes(ASGContainer* container, ASGCompositeObject* parent, VynDrawNodes* drawing,
                           bool creationFlag, bool groupFlag)
    : ASGDrawObject(container, parent, drawing, creationFlag, groupFlag), drawing_(drawing) {}

ASGDrawNodes::~ASGDrawNodes() = default;

// The two vectors run in parallel: entry i of one belongs to entry i of the other, and Update
// indexes both by the length of frames_. The frame is held as a bare pointer, so it must live as
// long as this node is updated.
void ASGDrawNodes::AddMember(const VynRefFrame* frame, ASGPrimitiveSphere* sphere) {
  frames_.push_back(frame);
  spheres_.push_back(sphere);
}

void ASGDrawNodes::Update(bool full, bool flag2, bool flag3) {
  if (full && drawing_) {
    if (ownerSphere_) {
      const auto p = drawing_->GetDefaultPosition();
      const auto q = drawing_->GetDefaultOrientation();
      ownerSphere_->SetPosition(p[0], p[1], p[2]);
      ownerSphere_->SetOrientation(q[0], q[1], q[2], q[3]);
    }
    // Member balls take the pose of their own frame, while the owner's ball takes the drawing's
    // default pose.
    for (size_t i = 0; i < frames_.size(); ++i) PlaceAtFrame(spheres_[i], frames_[i]);
  }
  ASGDrawObject::Update(full, flag2, flag3);
}

// ---- Point cloud ----

ASGDrawPointCloud::ASGDrawPointCloud(ASGContainer* container, ASGCompositeObject* parent, VynDrawPointCloud* drawing,
                                     bool creationFlag, bool groupFlag)
    : ASGLazyDrawNode(container, parent, drawing, creationFlag, groupFlag, false),
      drawing_(drawing),
      points_(drawing ? &drawing->GetPointCopy() : nullptr),
      scale_(drawing ? drawing->GetScale() : std::array<double, 3>{1.0, 1.0, 1.0}),
      colour_(drawing ? drawing->GetColour() : std::array<double, 3>{0.65, 0.65, 0.65}) {}

ASGDrawPointCloud::~ASGDrawPointCloud() = default;

// Marks itself built before it looks at the data, so a cloud with no points, or with a count that
// is no multiple of 3 (7 numbers, say), counts as built and stays empty.
void ASGDrawPointCloud::CreatePrimitives(bool visible) {
  SetLazilyBuilt(true);
  if (!drawing_ || !points_ || points_->size() % 3 != 0) return;
  const size_t n = points_->size() / 3;
  VynStyleDrawPointMarkers* style = drawing_->GetPointStyle();
  // The skip count is the number of points left out between two drawn ones: 2 gives a step of 3
  // and the points 0, 3, 6. A negative count is taken as 0, which keeps the step at 1 or more and
  // so lets the loops below end.
  const size_t step = static_cast<size_t>(std::max(0, fnparam::IntOf(style->GetSkipPoints(), 0))) + 1;
  const int32_t kind = fnparam::EnumValueOf(style->GetStyle());
  const double size = fnparam::FloatOf(style->GetSize(), 0.0025);
  if (drawing_->IsPoints3D()) {
    for (size_t i = 0; i < n; i += step) {
      auto* marker = Adopt(*this, new ASGPrimitiveMarker(GetContainer(), this, kind, true));
      // The key is the point's index in the copy, not a running number: with a step of 3 the
      // second marker has key 3 and takes its coordinates from elements 9 to 11. Position updates
      // and picking both rely on this.
      markers_[i] = marker;
      marker->SetScale(size, size, size);
      marker->SetColor(colour_.data(), 1.0, 1);
    }
    // Markers get their place and visibility from the same routine that later updates use; the
    // visible argument matters only to the point set.
    UpdateMarkerPositions();
  } else {
    pointSet_ = Adopt(*this, new ASGPrimitivePointCloudGeometry(GetContainer(), this, points_, nullptr, scale_.data(),
                                                                colour_.data(), true));
    pointSet_->SetVisible(visible, 1, 0);
  }
  const std::vector<std::string> names = drawing_->GetPointNames();
  if (drawing_->IsShowNames() && !names.empty()) {
    VynFolder* font = drawing_->GetTextFont();
    // The two factors multiply: a Height of 10 with a ModelScaleHeight of 2 gives 20.
    const double height = FontNumber(font, "Height", 22.0) * FontNumber(font, "ModelScaleHeight", 1.0);
    const double widthScale = FontNumber(font, "ModelScaleWidth", 1.0);
    // Height scale over width scale: 2 and 4 give 0.5. A width scale of 0 gives 1 instead of a
    // division by zero.
    const double aspect = widthScale != 0.0 ? FontNumber(font, "ModelScaleHeight", 1.0) / widthScale : 1.0;
    std::array<double, 3> rgb{0.0, 0.0, 0.0};
    if (auto* c = font ? dynamic_cast<VynValue*>(font->FindMemberByName(ACollectedStr::Get("RGB"))) : nullptr) {
      const auto v = fnparam::FloatsOf(c);
      // With fewer than three numbers the text stays black.
      if (v.size() >= 3) rgb = {v[0], v[1], v[2]};
    }
    // Stops at the shorter of the two lists and keeps the markers' step: 10 points, 5 names and a
    // step of 3 give labels at points 0 and 3.
    for (size_t i = 0; i < n && i < names.size(); i += step) {
      const double* p = points_->data() + 3 * i;
      auto* label =
          Adopt(*this, new ASGPrimitiveText(GetContainer(), this, FontName(font), rgb.data(), 1.0, 128, height, p, 15,
                                            FontSwitch(font, "ModelSized", false),
                                            FontSwitch(font, "BillBoardView", true), names[i], true, aspect,
                                            FontSwitch(font, "Bold", false), FontSwitch(font, "Italic", false),
                                            FontNumber(font, "Rotation", 0.0), FontSwitch(font, "Overlay", true)));
      labels_[i] = label;
    }
  }
}

// The labels remain attached to the node; they are only left out of this answer, so code that
// walks the returned list does not reach them.
std::vector<ASGObject*> ASGDrawPointCloud::GetChildren() const {
  std::vector<ASGObject*> children = ASGDrawObject::GetChildren();
  std::erase_if(children, [this](ASGObject* child) {
    return std::any_of(labels_.begin(), labels_.end(), [child](const auto& e) { return e.second == child; });
  });
  return children;
}

// The point count is taken afresh on each call, because points_ refers to the drawing's own
// vector, whose length may have changed since the markers were made. When 5 points become 3,
// markers 3 and 4 are hidden; back at 5 they show again if the node itself is visible.
void ASGDrawPointCloud::UpdateMarkerPositions() {
  if (!points_) return;
  const size_t n = points_->size() / 3;
  for (auto& [i, marker] : markers_) {
    // A shorter copy hides the markers past its end rather than reading
    // beyond it.
    const bool present = i < n;
    marker->SetVisible(present && IsVisible(1), 1, 0);
    if (!present) continue;
    const double* p = points_->data() + 3 * i;
    marker->SetPosition(p[0], p[1], p[2]);
  }
}

// Markers hold coordinates local to the cloud, and the node's matrix carries them to the frame. A
// moving frame therefore changes one matrix, not the coordinates.
void ASGDrawPointCloud::Update(bool full, bool flag2, bool flag3) {
  if (full) {
    UpdateMarkerPositions();
    if (drawing_) {
      const auto q = drawing_->GetDefaultOrientation();
      const auto p = drawing_->GetDefaultPosition();
      SetOrientation(q);
      SetPosition(p);
      if (GetTransform()) {
        // q starts with its scalar part, which osg::Quat takes last. The left factor acts first,
        // so the cloud turns about its own origin before it is shifted.
        const osg::Matrixd m = osg::Matrixd::rotate(osg::Quat(q[1], q[2], q[3], q[0])) *
                               osg::Matrixd::translate(osg::Vec3d(p[0], p[1], p[2]));
        GetTransform()->setMatrix(m);
      }
    }
  }
  ASGDrawObject::Update(full, flag2, flag3);
}

// The markers are searched by pointer, and the key found is the index into the names. A pick that
// matches no marker, as in point-set mode where markers_ is empty, returns the drawing's name
// alone.
std::string ASGDrawPointCloud::GetLinkedObjectName(ASGObject* picked) const {
  if (!drawing_) return {};
  std::string name = ::GetCompleteName(drawing_);
  if (drawing_->IsShowNames()) return name;
  for (const auto& [i, marker] : markers_) {
    if (marker != picked) continue;
    const std::vector<std::string> names = drawing_->GetPointNames();
    if (i < names.size())
      name += "\nPointName: " + names[i];
    else
      name += "\nPointName not found.";
  }
  return name;
}

// ---- Makers ----

namespace {

// The sphere is created before transparency and visibility are set, so that both settings find it
// in place.
ASGCompositeObject* MakeNode(VynDrawNode& drawing, ASGContainer* container, ASGCompositeObject* parent,
                             bool groupFlag) {
  auto* node = new ASGDrawNode(container, parent, &drawing, drawing.GetScale(), drawing.GetColour(), false, groupFlag);
  node->CreatePrimitives(true);
  node->SetTransparency(drawing.GetOpacityValue(), 1, 0);
  if (!drawing.IsVisibleOn()) node->SetVisible(false, 1, 0);
  node->SetLinkedObject(&drawing);
  drawing.SetSceneNode(node);
  return node;
}

ASGCompositeObject* MakeNodes(VynDrawNodes& drawing, ASGContainer* container, ASGCompositeObject* parent,
                              bool groupFlag) {
  auto* node = new ASGDrawNodes(container, parent, &drawing, false, groupFlag);
  node->SetLinkedObject(&drawing);
  drawing.SetSceneNode(node);
  const auto scale = drawing.GetScale();
  const auto colour = drawing.GetColour();
  const double opacity = drawing.GetOpacityValue();
  const bool visible = drawing.IsVisibleOn();
  auto* owner = NewBall(*node, true, colour);
  const auto p = drawing.GetDefaultPosition();
  // Only the position is set here; the owner ball gets its orientation at the first full Update.
  owner->SetPosition(p[0], p[1], p[2]);
  owner->SetScaleXYZ(scale[0], scale[1], scale[2]);
  owner->SetTransparency(opacity, 1, 0);
  if (!visible) owner->SetVisible(false, 1, 0);
  node->SetOwnerSphere(owner);
  // Member balls stay round, with the smallest scale as radius: (0.3, 0.1, 0.2) gives 0.1.
  const double radius = std::min({scale[0], scale[1], scale[2]});
  // A drawing without an owner yields an empty list. Members that are no frames, or have no
  // position, get no ball, so frames_ can be shorter than the owner's member list.
  for (VynObject* member : drawing.GetOwner() ? drawing.GetOwner()->GetMembers() : std::vector<VynObject*>{}) {
    const auto* frame = dynamic_cast<const VynRefFrame*>(member);
    if (!frame || !frame->GetPosition()) continue;
    auto* sphere = NewBall(*node, true, colour);
    sphere->SetTransparency(opacity, 1, 0);
    if (!visible) sphere->SetVisible(false, 1, 0);
    sphere->SetRadius(radius);
    PlaceAtFrame(sphere, frame);
    node->AddMember(frame, sphere);
  }
  return node;
}

ASGCompositeObject* MakePointCloud(VynDrawPointCloud& drawing, ASGContainer* container, ASGCompositeObject* parent,
                                   bool groupFlag) {
  auto* node = new ASGDrawPointCloud(container, parent, &drawing, false, groupFlag);
  // The cloud is created as visible, and hidden at the end if the drawing's switch is Off.
  node->CreatePrimitives(true);
  node->SetLinkedObject(&drawing);
  drawing.SetSceneNode(node);
  node->SetTransparency(fnparam::FloatOf(drawing.GetOpacity(), 1.0), 1, 0);
  if (!drawing.GetVisible()->IsOn()) node->SetVisible(false, 1, 0);
  return node;
}

}  // namespace

// Sets three entries of the table and leaves the others as they are.
void FillPointNodeMakers(ADrawNodeMakers& makers) {
  makers.node = &MakeNode;
  makers.nodes = &MakeNodes;
  makers.pointCloud = &MakePointCloud;
}

}  // namespace asg
