/*
 * Runs the system folder base first, then the hidden property, then creates the link text ahead of
 * the comment text, so both texts join a folder whose base is already constructed.
 */
#include "VynScript/ScriptClassLibrary.h"

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynDoc)

VynDoc::VynDoc(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynSystemFolder(owner, name, std::move(attributes)),
      HiddenProperty(this),
      link_(NewStringVarMember({this, "DocumentationLink", AMemberAttributes::Optional, AMemberAttributes::Const})),
      comment_(
          NewStringVarMember({this, "DocumentationComment", AMemberAttributes::Optional, AMemberAttributes::Const})) {}

VynDoc::~VynDoc() = default;
