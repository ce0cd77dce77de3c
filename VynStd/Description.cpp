/*
 * Writes the description of a project object as a title, a body and a list of files, and answers
 * questions about its HTML text and address. WriteDescription sends tags and text through a small
 * writer that fixes the output mode once, so one sequence of pieces serves all modes. The
 * description is a folder of optional members, and blocks whose member has no value are left out,
 * except the title, which falls back to a name. An owning project object creates its description
 * on construction and forwards writing to it.
 */
#include "VynStd/Description.h"

#include <cctype>
#include <ostream>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/NameOf.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/VynValueBasic.h"
#include "VynScript/VynValueClasses.h"
#include "base/FileLocationOf.h"
#include "base/PathUtil.h"
#include "base/TextCodec.h"
#include "base/TextPieces.h"

VYN_IMPLEMENT_CLASS(VynProjectObject)
VYN_IMPLEMENT_CLASS(VynDescription)
VYN_IMPLEMENT_CLASS(VynProjectDescriptionObject)

namespace {

using M = AMemberAttributes;
using ATex::TagObject;

// Each tag carries one text per output mode, the HTML one first. A row end, for instance, is
// "</tr>" in the first, a bare line end in the second and nothing in the third.
const TagObject kTableStart("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\n", "", "");
const TagObject kTableEnd("</table>\n", "", "");
const TagObject kRowStart("<tr>\n", "", "");
const TagObject kRowEnd("</tr>\n", "\n", "");
const TagObject kLabelCell("<td width=\"160\" valign=\"top\">", "", "");
const TagObject kCell("<td>", "\t", "");
const TagObject kBoldStart("<b>", "<b>", "");
const TagObject kBoldEnd("</b>", "</b>", "");
const TagObject kLineBreak("<br/>", "<br/>", "\n");

// Writes pieces in one output mode.
class APieceWriter {
 public:
  // Keeps a reference to the stream, so the writer must not outlive it.
  APieceWriter(std::ostream& os, ATex::TOutputMode mode) : os_(os), mode_(mode) {}
  APieceWriter& operator<<(const ATex::TextObject& piece) {
    piece.Write(os_, mode_, 0);
    return *this;
  }
  // Wrapping the text sends it through the same mode-dependent Write as the tags, unlike text put
  // on the stream directly.
  APieceWriter& operator<<(const char* text) { return *this << ATex::TextString(text); }

 private:
  std::ostream& os_;
  ATex::TOutputMode mode_;
};

VynStringVar* NewText(VynFolder* owner, const char* name) {
  return NewStringVarMember({owner, name, M::Optional, M::RuntimeVar});
}

const char* TextOf(const VynStringVar* value) { return static_cast<const VynString*>(value)->GetText(); }

}  // namespace

VynProjectObject::VynProjectObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynSystemFolder(owner, name, std::move(attributes)) {}
VynProjectObject::~VynProjectObject() = default;

// The initialisers run in the order the fields are declared in the class, not in the order written
// here, so reordering the fields changes the order in which the members are created. The base
// folder is complete by then and can take them.
VynDescription::VynDescription(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynProjectObject(owner, name, std::move(attributes)),
      bodyText_(NewText(this, "BodyText")),
      title_(NewText(this, "Title")),
      bodyHTML_(NewText(this, "BodyHTML")),
      htmlURL_(NewText(this, "HTMLURL")),
      tooltip_(NewText(this, "Tooltip")),
      files_(NewMember<VynFile>({this, "Files", M::Optional, M::Const})) {
  GetAcceptedOwners().Add(VynProjectDescriptionObject::RuntimeClass(), true);
}
VynDescription::~VynDescription() = default;

void VynDescription::WriteDescription(std::ostream& os, ATex::TOutputMode mode, bool) const {
  APieceWriter out(os, mode);
  out << kTableStart << kRowStart << kLabelCell << kBoldStart << "Title:        " << kBoldEnd << kCell << kLabelCell
      << kBoldStart;
  // Without a title, the name of the described object stands in: that is the owner, since the
  // description is a member of it. A description with no owner uses its own name.
  if (title_->IsInitialised())
    out << TextOf(title_);
  else
    out << ATex::CompleteNameOf(GetOwner() != nullptr ? GetOwner() : this);
  out << kBoldEnd << kCell << kRowEnd << kTableEnd << kLineBreak;
  if (bodyText_->IsInitialised()) {
    out << kBoldStart << "Description" << kBoldEnd << ":";
    ATex::WriteText(os, kLineBreak) << "\n";
    // The body is the model's own text, mark-up included.
    os << TextOf(bodyText_) << "\n";
    for (int i = 0; i < 2; ++i) ATex::WriteText(os, kLineBreak) << "\n";
  }
  if (files_->IsInitialised()) {
    out << kTableStart << kRowStart << kLabelCell << kBoldStart << "File links:" << kBoldEnd << kCell;
    const AFileData* data = files_->GetData();
    for (int i = 0; i < data->GetNumberOfElements(); ++i) {
      // The first file shares the row opened for the "File links:" label. Each later one opens its
      // own row with a blank label, so two files give two rows.
      if (i > 0) out << kRowStart << kLabelCell << "       " << kCell;
      out << kLabelCell << ATex::FileNameOf(data->GetCompletePath(i).Str(), std::nullopt) << kCell << kRowEnd;
    }
    out << kTableEnd << kLineBreak;
  }
}

bool VynDescription::HasBodyHTML() const { return bodyHTML_->IsDefinedInModel(); }
const char* VynDescription::GetBodyHTML() const { return HasBodyHTML() ? TextOf(bodyHTML_) : nullptr; }
// The result is empty when the model does not define the member, and also when the conversion from
// UTF-8 yields nothing.
std::optional<std::u16string> VynDescription::GetBodyHTMLWide() const {
  if (!HasBodyHTML()) return std::nullopt;
  return TextCodec::Utf8ToWide(TextOf(bodyHTML_));
}
bool VynDescription::HasHTMLURL() const { return htmlURL_->IsDefinedInModel(); }
std::optional<std::u16string> VynDescription::GetHTMLURLWide() const {
  if (!HasHTMLURL()) return std::nullopt;
  return TextCodec::Utf8ToWide(TextOf(htmlURL_));
}

bool StartsWithUrlScheme(std::string_view address) {
  if (address.empty() || !std::isalpha(static_cast<unsigned char>(address[0]))) return false;
  for (size_t i = 1; i < address.size(); ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (c == ':') return true;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

std::u16string VynDescription::ResolveURL(std::u16string_view address) const {
  const std::string narrow = TextCodec::WideToAnsi(address);
  if (StartsWithUrlScheme(narrow)) return std::u16string(address);
  std::string lower = narrow;
  // The lower-case copy serves only the "www" test; the path below is built from the address as it
  // was given.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const AToken* token = GetDefinitionToken();
  // For a description defined in models/a/b.txt, "WWW/x.htm" becomes "models/a/WWW/x.htm". With no
  // token, no file name or a failed conversion, control falls through to the last line and the
  // address comes back unchanged.
  if (lower.size() >= 3 && lower.compare(0, 3, "www") == 0 && token != nullptr && !token->GetFileName().IsEmpty()) {
    const std::string resolved = PathUtil::ParentPath(std::string(token->GetFileName().Str())) + "/" + narrow;
    if (std::optional<std::u16string> wide = TextCodec::Utf8ToWide(resolved)) return *wide;
  }
  return std::u16string(address);
}

VynProjectDescriptionObject::VynProjectDescriptionObject(VynFolder* owner, ACollectedStr name,
                                                         AMemberAttributes attributes, bool)
    : VynProjectObject(owner, name, std::move(attributes)),
      description_(NewMember<VynDescription>({this, "Description", M::Optional, M::Const})) {}
VynProjectDescriptionObject::~VynProjectDescriptionObject() = default;

// No null test is needed, as the constructor always creates the member.
void VynProjectDescriptionObject::WriteDescription(std::ostream& os, ATex::TOutputMode mode, bool flag) const {
  description_->WriteDescription(os, mode, flag);
}
