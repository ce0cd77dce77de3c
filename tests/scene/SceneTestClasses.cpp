/*
 * Gives the scene tests classes that models can declare, plus a leaf node that reports a single
 * sphere. RegisterTestClasses creates a library object whose RegisterClasses hands over the class
 * records, and each record carries the CreateInstance function that makes its objects. The leaf
 * stands apart from that path: it has no class record and is built through its constructor.
 */
#include "tests/scene/SceneTestClasses.h"

#include <stdexcept>

#include "VynScript/LibraryRegistry.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/MemberDocumentation.h"
#include "VynScript/VynRefObject.h"

namespace {

class SceneTestLibrary : public ALibraryInit {
 public:
  void RegisterClasses() override {
    AddClass(VynTestFrame::RuntimeClass());
    AddClass(VynTestDrawing::RuntimeClass());
  }
  void RegisterMessages() override {}
  // Reports 0 and leaves both reference arguments as the caller set them.
  int32_t RunSelfTest(const char*, int32_t&, int32_t&) override { return 0; }
};

}  // namespace

const VynRuntimeClass* VynTestFrame::RuntimeClass() {
  // The local static is built on the first call and keeps its address, so every caller gets the
  // same record.
  static const VynRuntimeClass record(VynTypeTag<VynTestFrame>{}, VynRuntimeClass::kDeclarable, nullptr,
                                      &CreateInstance, &CreateInstance, &VynRefObject::CreateForClass,
                                      &Vyn3DObject::RuntimeClass, "Test frame", 0, EmptyMemberDocTable());
  return &record;
}

VynObject* VynTestFrame::CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return NewMember<VynTestFrame>(owner, name, std::move(attributes));
}

VynTestFrame::VynTestFrame(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : Vyn3DObject(owner, name, std::move(attributes)) {}

asg::ASGCompositeObject* VynTestFrame::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                       bool flag) {
  if (failSceneNode_) throw std::runtime_error("the test frame makes no scene node");
  return Vyn3DObject::CreateSceneNode(container, parent, flag);
}

const VynRuntimeClass* VynTestDrawing::RuntimeClass() {
  static const VynRuntimeClass record(VynTypeTag<VynTestDrawing>{}, VynRuntimeClass::kDeclarable, nullptr,
                                      &CreateInstance, &CreateInstance, &VynRefObject::CreateForClass,
                                      &VynDrawObjectRigidFormatted::RuntimeClass, "Test drawing", 0,
                                      EmptyMemberDocTable());
  return &record;
}

VynObject* VynTestDrawing::CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return NewMember<VynTestDrawing>(owner, name, std::move(attributes));
}

VynTestDrawing::VynTestDrawing(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDrawObjectRigidFormatted(owner, name, std::move(attributes)) {}

// Without a box neither array is written, so the caller has to fill both beforehand. After
// SetBox({0, 0, 0}, {1, 2, 3}) max becomes 1, 2, 3.
void VynTestDrawing::GetBoundingBox(double min[3], double max[3]) {
  if (!hasBox_) return;
  for (int i = 0; i < 3; ++i) {
    min[i] = low_[i];
    max[i] = high_[i];
  }
}

namespace scenetest {

void RegisterTestClasses() { static SceneTestLibrary library; }

TestLeaf::TestLeaf(asg::ASGContainer* container, asg::ASGCompositeObject* parent, bool groupFlag,
                   const asg::BoundingSphere& sphere)
    : ASGCompositeObject(container, parent, false, groupFlag), sphere_(sphere) {}

// View 3 with mode 0 or 1 loses its flag; with mode 2 or above, or for view 1 itself, the flag
// stays.
void TestLeaf::Unlink(uint32_t view, uint32_t mode) {
  if (view != 1 && mode < 2) GetViewState(view).followsAllViews = false;
}

void TestLeaf::SetVisible(bool visible, uint32_t view, uint32_t mode) {
  ASGCompositeObject::SetVisible(visible, view, mode);
  // Depends on view and mode only, so setting the value a view already has unlinks it too.
  Unlink(view, mode);
}

void TestLeaf::SetTransparency(double opacity, uint32_t view, uint32_t mode) {
  ASGCompositeObject::SetTransparency(opacity, view, mode);
  Unlink(view, mode);
}

bool TestLeaf::IsVisible(uint32_t view) const {
  const auto& map = GetViewStateMap();
  auto found = map.find(static_cast<int32_t>(view));
  // A view without a record takes the answer of view 1, and with neither present the leaf counts
  // as visible. Searching with find keeps this const query from adding a record.
  if (found == map.end()) found = map.find(1);
  return found == map.end() || found->second.visible;
}

void TestLeaf::AppendBoundingSpheres(std::vector<asg::BoundingSphere>& list, bool visibleOnly, double minSize) {
  if (visibleOnly && !GetShownState().visible) return;
  // The list is added to, not cleared. The limit is inclusive: a sphere of size 0.5 passes a
  // minSize of 0.5 but not 0.6.
  if (sphere_.size >= minSize) list.push_back(sphere_);
}

std::vector<asg::BoundingSphere> TestLeaf::GetBoundingSpheres(bool visibleOnly, double minSize) {
  std::vector<asg::BoundingSphere> list;
  AppendBoundingSpheres(list, visibleOnly, minSize);
  return list;
}

}  // namespace scenetest
