/*
 * Renders HTML links for the two link functions and registers their signatures. The signature
 * templates in the header call the two Make functions, which build a text piece for the object or
 * its definition and turn it into a string in HTML link mode.
 */
#include "VynStd/FnLink.h"

#include <string_view>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MessageParts.h"
#include "VynScript/NameOf.h"
#include "VynScript/Parser/TokenPieces.h"
#include "base/TextObject.h"

VYN_IMPLEMENT_CLASS(VynFunOsmiraLinkOf)
VYN_IMPLEMENT_CLASS(VynFunVynScriptLinkOf)

namespace {

// A null pointer, meaning no link text was given, becomes an empty view. Otherwise the view
// borrows the string's characters, so the string must outlive it.
std::string_view TextOf(const ACollectedStr* linkText) { return linkText ? linkText->Str() : std::string_view(); }

}  // namespace

ACollectedStr MakeModelTreeLinkText(const VynObject* object, const ACollectedStr* linkText) {
  const ATex::ModelTreeLinkOf piece(object, TextOf(linkText));
  return ACollectedStr::Get(ATex::ToString(piece, ATex::kModeHtmlLinks));
}

ACollectedStr MakeDefinitionLinkText(const VynObject* object, const ACollectedStr* linkText) {
  const AToken* token = MessageReads::FindDefinitionToken(object);
  const ATex::FileLocationOf piece = ATex::MakeFileLocationOf(token, TextOf(linkText));
  return ACollectedStr::Get(ATex::ToString(piece, ATex::kModeHtmlLinks));
}

VynFunOsmiraLinkOf::VynFunOsmiraLinkOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInfo(owner, name, std::move(attributes)) {
  AddLinkSignatures<VynMonoFunOsmiraLinkOf>(this);
}

VynFunVynScriptLinkOf::VynFunVynScriptLinkOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInfo(owner, name, std::move(attributes)) {
  AddLinkSignatures<VynMonoFunVynScriptLinkOf>(this);
}
