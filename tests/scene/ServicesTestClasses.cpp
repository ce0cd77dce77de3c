#include "tests/scene/ServicesTestClasses.h"

#include <ostream>

#include "VynScript/LibraryRegistry.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/MemberDocumentation.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValueClasses.h"

namespace {

class ServicesTestLibrary : public ALibraryInit {
 public:
  void RegisterClasses() override {
    AddClass(VynTestSizedFrame::RuntimeClass());
    AddClass(VynTestVrmlDrawing::RuntimeClass());
  }
  void RegisterMessages() override {}
  int32_t RunSelfTest(const char*, int32_t&, int32_t&) override { return 0; }
};

}  // namespace

const VynRuntimeClass* VynTestSizedFrame::RuntimeClass() {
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
  size_->GetData()->SetDouble(0.0, 0);
}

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

void VynTestVrmlDrawing::WriteVRML(std::ostream& os) { os << "# " << GetCompleteName(this) << "\n"; }

namespace scenetest {

void RegisterServicesTestClasses() { static ServicesTestLibrary library; }

}  // namespace scenetest
