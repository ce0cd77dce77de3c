#pragma once
/// Classes of the script class library that models declare for
/// documentation: VynDoc, a system folder with the hidden property and two
/// documentation texts.

#include "VynScript/HiddenProperty.h"
#include "VynScript/SystemFolder.h"

class VynStringVar;

/// "Hidden", "DocumentationLink" and "DocumentationComment", all Optional,
/// Const, Normal. It answers the Hidden query like every object with the
/// hidden property: the switch's value once it is defined, else not defined.
class VynDoc : public VynSystemFolder, public HiddenProperty {
  VYN_RUNTIME_CLASS(VynDoc)

  VynDoc(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDoc() override;

  VynStringVar* GetDocumentationLink() const { return link_; }
  VynStringVar* GetDocumentationComment() const { return comment_; }

 private:
  VynStringVar* link_;
  VynStringVar* comment_;
};
