/*
 * Gives the scene-services tests their declarable classes and the library object that enters them.
 * Registration passes each class record to the registry, and the record's CreateInstance builds
 * the object, whose constructor creates any script members it needs. From then on the objects read
 * those members when asked: the frame for its draw size, the STL drawing when its scene node is
 * made. VRML output takes two routes, one straight from the object's name and one through the
 * scene node.
 */
#include "tests/scene/ServicesTestClasses.h"

#include <ostream>
#include <span>

#include "VynScript/FileValue.h"
#include "VynScript/LibraryRegistry.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/MemberDocumentation.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleColour.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGPrimitiveSTLGeometry.h"

namespace {

class ServicesTestLibrary : public ALibraryInit {
 public:
  void RegisterClasses() override {
    AddClass(VynTestSizedFrame::RuntimeClass());
    AddClass(VynTestVrmlDrawing::RuntimeClass());
    AddClass(VynTestStlDrawing::RuntimeClass());
  }
  void RegisterMessages() override {}
  // Reports 0 without touching either reference argument.
  int32_t RunSelfTest(const char*, int32_t&, int32_t&) override { return 0; }
};

}  // namespace

const VynRuntimeClass* VynTestSizedFrame::RuntimeClass() {
  // Built once, on the first call; later calls return the same address.
  static const VynRuntimeClass record(VynTypeTag<VynTestSizedFrame>{}, VynRuntimeClass::kDeclarable, nullptr,
                                      &CreateInstance, &CreateInstance, &VynRefObject::CreateForClass,
                                      &Vyn3DObject::RuntimeClass, "Test frame with a size", 0, EmptyMemberDocTable());
  return &record;
}

VynObject* VynTestSizedFrame::CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return NewMember<VynTestSizedFrame>(owner, name, std::move(attributes));
}

VynTestSizedFrame::VynTestSizedFrame(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : Vyn3DObject(owner, name, std::move(attributes)),
      size_(NewVarMember({this, "Size", AMemberAttributes::Optional, AMemberAttributes::Const})) {
  // Size is optional, so it gets a number here; GetDrawSize reads the first double without asking
  // whether the model gave one.
  size_->GetData()->SetDouble(0.0, 0);
}

// Reads the member on each call and caches nothing, so a changed Size shows at the next call.
double VynTestSizedFrame::GetDrawSize() const { return size_->GetData()->GetDoubleData()[0]; }

const VynRuntimeClass* VynTestVrmlDrawing::RuntimeClass() {
  static const VynRuntimeClass record(VynTypeTag<VynTestVrmlDrawing>{}, VynRuntimeClass::kDeclarable, nullptr,
                                      &CreateInstance, &CreateInstance, &VynRefObject::CreateForClass,
                                      &VynDrawObjectRigidFormatted::RuntimeClass, "Test VRML drawing", 0,
                                      EmptyMemberDocTable());
  return &record;
}

VynObject* VynTestVrmlDrawing::CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return NewMember<VynTestVrmlDrawing>(owner, name, std::move(attributes));
}

VynTestVrmlDrawing::VynTestVrmlDrawing(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDrawObjectRigidFormatted(owner, name, std::move(attributes)) {}

// In VRML a # starts a comment, so the line marks where this drawing was written without adding
// geometry.
void VynTestVrmlDrawing::WriteVRML(std::ostream& os) { os << "# " << GetCompleteName(this) << "\n"; }

const VynRuntimeClass* VynTestStlDrawing::RuntimeClass() {
  static const VynRuntimeClass record(VynTypeTag<VynTestStlDrawing>{}, VynRuntimeClass::kDeclarable, nullptr,
                                      &CreateInstance, &CreateInstance, &VynRefObject::CreateForClass,
                                      &VynDrawObjectRigidFormatted::RuntimeClass, "Test STL drawing", 0,
                                      EmptyMemberDocTable());
  return &record;
}

VynObject* VynTestStlDrawing::CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return NewMember<VynTestStlDrawing>(owner, name, std::move(attributes));
}

VynTestStlDrawing::VynTestStlDrawing(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDrawObjectRigidFormatted(owner, name, std::move(attributes)),
      fileName_(NewFileVarMember({this, "FileName", AMemberAttributes::Obligatory, AMemberAttributes::Const})) {}

// The base node has to come first, because the geometry takes it as its parent and is then added
// to it as a child. The geometry receives the FileName member itself, not a text copied from it.
asg::ASGCompositeObject* VynTestStlDrawing::CreateSceneNode(asg::ASGContainer* container,
                                                            asg::ASGCompositeObject* parent, bool flag) {
  asg::ASGCompositeObject* node = VynDrawObjectRigidFormatted::CreateSceneNode(container, parent, flag);
  const double scale[3] = {1.0, 1.0, 1.0};
  // The colour is read once, while the node is being made. GetRGB must supply at least three
  // values, since indexing a span does not check the range.
  const std::span<const double> rgb = fnparam::FloatsOf(GetRGB());
  const double colour[3] = {rgb[0], rgb[1], rgb[2]};
  node->AddChild(new asg::ASGPrimitiveSTLGeometry(container, node, fileName_, scale, colour, false, flag));
  return node;
}

void VynTestStlDrawing::WriteVRML(std::ostream& os) {
  // The node is looked up on each call, so the output follows whatever node the drawing has at
  // that moment; with a null node the stream stays unchanged.
  if (asg::ASGCompositeObject* node = GetSceneNode()) node->ExportVRML(os);
}

namespace scenetest {

// The static makes repeated calls harmless: the first constructs the library, later ones do
// nothing, and the object lives until the program ends.
void RegisterServicesTestClasses() { static ServicesTestLibrary library; }

}  // namespace scenetest
