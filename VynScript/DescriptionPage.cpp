// The object description page.
#include "VynScript/DescriptionPage.h"

#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "VynScript/ClassOf.h"
#include "VynScript/ClassOperationTable.h"
#include "VynScript/FileValue.h"
#include "VynScript/NameOf.h"
#include "VynScript/ObjectDump.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/DeclarationRecord.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/Parser/TokenPieces.h"
#include "VynScript/VynValue.h"
#include "base/FileLocationOf.h"

namespace ATex {

namespace {

const TagObject kTableStart("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\n", "", "");
const TagObject kTableEnd("</table>\n", "", "");
const TagObject kRowStart("<tr>\n", "", "");
const TagObject kRowEnd("</tr>\n", "\n", "");
const TagObject kLabelCell("<td width=\"160\" valign=\"top\">", "", "");
const TagObject kCellSeparator("<td>", "\t", "");

}  // namespace

TagObject MakeTag(const std::string& tag, const std::string& attribute, const std::string& value) {
  std::string html = "<" + tag;
  if (!attribute.empty()) html += " " + attribute + "=\"" + value + "\"";
  html += ">";
  return TagObject(html, "", "");
}

TagObject MakeSpanTag(const std::string& value, const std::string& attribute) {
  return MakeTag("span", attribute, value);
}
TagObject MakeSpanEndTag() { return MakeTag("/span", "", ""); }
TagObject MakeDivEndTag() { return MakeTag("/div", "", ""); }

void AppendSection(TextObjectArray& list, const std::string& heading, const std::string& sectionClass,
                   const TextObject& piece) {
  TextObjectArray pieces;
  pieces.Add(piece);
  AppendSectionList(list, heading, sectionClass, pieces);
}

void AppendSectionList(TextObjectArray& list, const std::string& heading, const std::string& sectionClass,
                       const TextObjectArray& pieces) {
  list.Add(MakeTag("h2", "class", "section_heading")).Add(TextString(heading)).Add(MakeTag("/h2", "", ""));
  list.Add(MakeSpanTag(sectionClass, "class")).AddAll(pieces).Add(MakeSpanEndTag());
}

}  // namespace ATex

namespace {

using namespace ATex;

// The token of the object's construction: its expression's, else its definition's.
const AToken* ConstructionToken(const VynObject& object) {
  if (const AToken* token = object.GetExpressionToken()) return token;
  return object.GetDefinitionToken();
}

// The declaration tokens of the object's scope, in the order of the model text.
std::vector<const AToken*> ScopeTokens(const VynObject& object) {
  std::vector<const AToken*> tokens;
  if (const auto* record = dynamic_cast<const VynParse::ADeclarationRecord*>(object.GetDeclarationScope()))
    record->GetDefinitionTokens(tokens);
  return tokens;
}

void AddRowHead(TextObjectArray& list, const char* label) {
  list.Add(kRowStart).Add(kLabelCell).Add(TagBoldStart).Add(TextString(label)).Add(TagBoldEnd).Add(kCellSeparator);
}

void AddRow(TextObjectArray& list, const char* label, const TextObjectArray& content) {
  AddRowHead(list, label);
  list.Add(kLabelCell).AddAll(content).Add(kCellSeparator).Add(kRowEnd);
}

void AddRow(TextObjectArray& list, const char* label, const TextObject& content) {
  TextObjectArray pieces;
  pieces.Add(content);
  AddRow(list, label, pieces);
}

void AddFileLinks(TextObjectArray& list, const VynValue& value) {
  const auto* data = dynamic_cast<const AFileData*>(value.GetData());
  if (!data) return;
  AddRowHead(list, "File links: ");
  for (int i = 0; i < data->GetNumberOfElements(); ++i) {
    if (i > 0) list.Add(kRowStart).Add(kLabelCell).Add(TextString("       ")).Add(kCellSeparator);
    list.Add(kLabelCell).Add(FileNameOf(data->GetCompletePath(i).Str(), std::nullopt)).Add(kCellSeparator).Add(kRowEnd);
  }
}

void AddValueTable(TextObjectArray& list, const VynValue& value) {
  list.Add(kTableStart);
  AddRow(list, "Value Type: ", ValueTypeOf(&value));
  TextObjectArray moments;
  moments.Add(EvalMomentOf(value.GetMemberAttributes().GetEvalMoment()))
      .AddText("/")
      .Add(EvalMomentOf(value.GetValidMoment()));
  AddRow(list, "Evaluation: ", moments);
  TextObjectArray symbolic;
  symbolic.Add(ValueOf(&value, 2)).AddText(" = ").Add(ValueOf(&value, 1));
  AddRow(list, "Symbolic: ", symbolic);
  if (value.IsKindOf(VynFile::RuntimeClass())) AddFileLinks(list, value);
  list.Add(kTableEnd).AddText("\n");
}

void AddComments(TextObjectArray& list, const VynObject& object) {
  const std::vector<const AToken*> tokens = ScopeTokens(object);
  if (tokens.empty() || !object.IsRealObject()) return;
  list.Add(TagRule)
      .Add(TagBoldStart)
      .AddText("Comments")
      .Add(TagBoldEnd)
      .AddText(":")
      .Add(TagLineBreak)
      .Add(TagLineBreak);
  for (const AToken* token : tokens) {
    const ADocCommentRecord* comment = token->GetFirstComment();
    for (int32_t i = 0; comment && i < token->GetCommentCount(); ++i, comment = comment->next) {
      list.Add(CommentString(comment->text))
          .Add(FileLocationOf(comment->file ? comment->file->CStr() : "", comment->line, "(Edit this comment)"))
          .Add(TagLineBreak)
          .Add(TagLineBreak);
    }
  }
}

// Passes text on with each line end written as the mode's line break, for
// the system descriptions that write their lines as plain text: the HTML
// forms would otherwise run them together into one line.
class LineBreakBuffer : public std::streambuf {
 public:
  LineBreakBuffer(std::ostream& out, ATex::TOutputMode mode) : out_(out), lineBreak_(ToString(TagLineBreak, mode)) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    Put(traits_type::to_char_type(c));
    return out_ ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    for (std::streamsize i = 0; i < count; ++i) Put(text[i]);
    return out_ ? count : 0;
  }

 private:
  void Put(char c) {
    if (c == '\n')
      out_ << lineBreak_;
    else
      out_.put(c);
  }
  std::ostream& out_;
  const std::string lineBreak_;
};

void WriteSystemDescriptionOf(const VynObject& object, std::ostream& os, ATex::TOutputMode mode) {
  LineBreakBuffer buffer(os, mode);
  std::ostream lines(&buffer);
  object.WriteSystemDescription(lines);
}

void WriteSeparatorHeading(std::ostream& os, ATex::TOutputMode mode, const char* heading) {
  MakeTag("div", "class", "seperator_heading").Write(os, mode, 0);
  TextObjectArray pieces;
  pieces.Add(TagRule).Add(TagBoldStart).AddText(heading).Add(TagBoldEnd).Add(TagLineBreak).Add(TagLineBreak);
  pieces.Add(MakeDivEndTag());
  pieces.Write(os, mode, 0);
}

}  // namespace

void WriteDescription(const VynObject& object, std::ostream& os, ATex::TOutputMode mode) {
  SetTextMode(mode);
  TextObjectArray list;
  if (mode == kModeHtmlLinks) {
    WriteClassPage(object, list);
  } else {
    list.Add(kTableStart);
    AddRow(list, "Class:         ", ClassOf(object.GetRuntimeClass()));
    AddRow(list, "Complete name: ", CompleteNameOf(&object));
    AddRow(list, "Construction:  ", MakeFileLocationOf(ConstructionToken(object), ""));
    list.Add(kTableEnd).Add(TagLineBreak).Add(NameOf(&object, nullptr)).AddText(" = ").Add(ValueOf(&object, 0));
    list.Add(TagLineBreak).Add(TagLineBreak);
    if (const VynValue* value = AsVynValue(&object)) AddValueTable(list, *value);
    AddComments(list, object);
  }
  list.Write(os, mode, 0);
  MakeTag("div", "class", "default_body").Write(os, mode, 0);
  if (object.HasSystemDescription()) {
    WriteSeparatorHeading(os, mode, "System description:");
    MakeTag("div", "class", "no_wrap").Write(os, mode, 0);
    WriteSystemDescriptionOf(object, os, mode);
    if (mode == kModeHtmlLinks) os << "<br />\n";
    MakeDivEndTag().Write(os, mode, 0);
  }
  MakeDivEndTag().Write(os, mode, 0);
  if (mode != kModeHtmlLinks) WriteClassOperationsDescription(object, os, mode);
  const VynObject* target = object.GetReferenceTarget();
  if (target && target != &object && GetCompleteName(target).rfind("Main.", 0) == 0) {
    WriteSeparatorHeading(os, mode, "Target-object description:");
    MakeTag("div", "class", "target_object_info").Write(os, mode, 0);
    WriteDescription(*target, os, mode);
    MakeDivEndTag().Write(os, mode, 0);
  }
  SetTextMode(ATex::kModePlain);
}

void WriteClassOperationsDescription(const VynObject& object, std::ostream& os, ATex::TOutputMode mode) {
  const AClassOperations* table = object.GetEnabledClassOperations();
  if (!table || table->GetCount() == 0) return;
  TagLineBreak.Write(os, mode, 0);
  WriteSeparatorHeading(os, mode, "Class Operations:");
  TextObjectArray list;
  for (int32_t i = 0; i < table->GetCount(); ++i) {
    const ClassOperationEntry& entry = table->GetEntry(i);
    list.Add(TagBoldStart).AddText(entry.name.CStr()).AddText(entry.enabled ? " (Enabled)" : " (Disabled)");
    list.Add(TagBoldEnd);
    bool counted = false;
    for (const IOsmira::ArgumentDescription& argument : entry.arguments) {
      if (argument.shortName.Str().empty()) continue;
      if (!counted) list.Add(TagBoldStart).AddText(" :  ").Add(TagBoldEnd).Add(TagLineBreak);
      counted = true;
      list.Add(TagIndent)
          .AddText("-")
          .AddText(argument.shortName.CStr())
          .AddText(" --")
          .AddText(argument.longName.CStr());
      if (!argument.valueName.Str().empty()) list.AddText("=<").AddText(argument.valueName.CStr()).AddText(">");
      list.AddText(" :  ").AddText(argument.description.CStr()).Add(TagLineBreak);
    }
    if (!counted) list.Add(TagLineBreak);
  }
  list.Write(os, mode, 0);
}

namespace {

std::string PlainText(const TextObject& piece) { return ToString(piece, kModePlain); }

std::string TrimApostrophes(std::string text) {
  while (!text.empty() && text.front() == '\'') text.erase(text.begin());
  while (!text.empty() && text.back() == '\'') text.pop_back();
  return text;
}

// Name and extension of the token's file, non-ASCII characters as decimal
// character references, and the line.
std::string LocationText(const AToken* token) {
  if (!token) return "";
  std::string path(token->GetFileName().Str());
  const size_t slash = path.find_last_of("/\\");
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string text;
  for (unsigned char c : leaf) {
    if (c < 0x80)
      text += static_cast<char>(c);
    else
      text += "&#" + std::to_string(c) + ";";
  }
  return text + " (Line: " + std::to_string(token->GetLine()) + ")";
}

// Each row of a small matrix starts a new line.
std::string SplitMatrixRows(const VynValue& value, std::string text) {
  const AData* data = value.GetData();
  if (!data || data->GetNumberOfDimensions() != 2) return text;
  const int32_t columns = data->GetDimension(1);
  if (columns < 3 || columns > 5) return text;
  for (size_t at = text.find("}, "); at != std::string::npos; at = text.find("}, ", at + 3))
    text.replace(at, 3, "},\n");
  return text;
}

}  // namespace

void WriteClassPage(const VynObject& object, TextObjectArray& list) {
  list.Add(MakeTag("div", "id", "topbox")).Add(NameOf(&object, nullptr)).Add(MakeDivEndTag());
  list.Add(MakeTag("div", "id", "typebox")).Add(MakeSpanTag("link", "class")).Add(ClassOf(object.GetRuntimeClass()));
  list.Add(MakeSpanEndTag());
  const VynValue* value = AsVynValue(&object);
  if (value) {
    const std::string moment = TrimApostrophes(PlainText(EvalMomentOf(object.GetMemberAttributes().GetEvalMoment())));
    const std::string type = TrimApostrophes(PlainText(ValueTypeOf(&object)));
    list.Add(MakeSpanTag("value_type", "class")).Add(TextString(" ( ")).Add(TextString(type)).Add(TextString(" "));
    list.Add(TextString(moment)).Add(TextString(" )")).Add(MakeSpanEndTag());
  }
  list.Add(MakeDivEndTag()).Add(MakeTag("div", "class", "default_body"));
  AppendSection(list, "Model Tree:", "link", CompleteNameOf(&object));
  const AToken* token = ConstructionToken(object);
  AppendSection(list, "VynScript Location:", "link", MakeFileLocationOf(token, LocationText(token)));
  TextObjectArray documentation;
  for (const AToken* scopeToken : ScopeTokens(object)) {
    const ADocCommentRecord* comment = scopeToken->GetFirstComment();
    for (int32_t i = 0; comment && i < scopeToken->GetCommentCount(); ++i, comment = comment->next) {
      std::string text = comment->text;
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      documentation.Add(TextString(text)).Add(MakeSpanTag("link", "class"));
      documentation.Add(FileLocationOf(comment->file ? comment->file->CStr() : "", comment->line, "(Edit)"));
      documentation.Add(MakeSpanEndTag()).Add(TagLineBreak);
    }
  }
  if (!documentation.IsEmpty() && object.IsRealObject())
    AppendSectionList(list, "Documentation:", "doc_section", documentation);
  if (value) {
    AppendSection(list, "Value:", "value_section", TextString(SplitMatrixRows(*value, ValueOf(value, 0).GetText())));
    TextObjectArray expression;
    expression.Add(ValueOf(value, 2)).AddText(" = ").Add(ValueOf(value, 1));
    AppendSectionList(list, "Expression:", "depend_section", expression);
  }
  list.Add(MakeDivEndTag());
}
