/*
 * Builds user messages about muscle and metabolic models, design studies, database connections and
 * queries, and optimizer exceptions. A constructor passes its type and an origin made from the
 * owner to the base class, then appends fixed phrases and tokens to a short text and fixed phrases
 * to a detail text. The order of the append calls is the order of the words the user reads.
 * Connection explanations first pass through a scanner that masks password values. Message classes
 * are defined through a macro, except one that writes out its own static record.
 */
#include "VynModelLib/StudyDataMessages.h"

#include <cctype>
#include <memory>

#include "VynModelLib/ModelLibMessages.h"
#include "VynScript/ClassOf.h"
#include "VynScript/MessageParts.h"
#include "VynScript/NameOf.h"
#include "base/StrUtil.h"
#include "base/TextPieces.h"

namespace {

// The macro must be defined before the include: it turns the entries of the .def list into the
// text constants that the constructors below use by name.
#define MSG_TEXT(id, text) constexpr const char* id = text;
#include "VynModelLib/ModelLibMessages.def"

// The short text shared by the muscle-model and metabolic-model messages.
void AddModelIssue(ATex::TextObjectArray& text, const char* model, const VynObject* muscle, const char* issue) {
  text.AddText(model);
  // Without a muscle the phrase and the name are both left out, so the text goes straight from the
  // model to the separator.
  if (muscle) text.AddText(kForMuscle).Add(ATex::NameOf(muscle, nullptr));
  text.AddText(kSeparator).Add(ATex::MessageStringAsToken(issue, kAdditionalMessageKind));
}

// Shared by the public and the prototype constructor of the bounds message, so that their detail
// texts cannot drift apart.
void AddBoundsDetail(ATex::TextObjectArray& detail) {
  AddTexts(detail, {kBoundsDetail1, kBoundsDetail2, kBoundsDetail3});
}

}  // namespace

AMessageMuscSystem_MuscleModel::AMessageMuscSystem_MuscleModel(const VynObject* owner, const VynObject* muscle,
                                                               const char* text, int32_t type)
    : AStdUsrMsg(type, MakeOwnerOrigin(owner)) {
  AddModelIssue(UpdShortText(), kMuscleModel, muscle, text);
  AddTexts(UpdDetailText(), {kMuscleModelDetail1, kMuscleModelDetail2, kSubsetOfMuscles});
}
// The values after the class name follow the constructor's parameters in order, so a change of
// that signature has to be repeated here.
OSMIRA_MESSAGE_CLASS_DEFINE(AMessageMuscSystem_MuscleModel, nullptr, nullptr, nullptr, 4);

AMessageMuscSystem_MetabolicModel::AMessageMuscSystem_MetabolicModel(const VynObject* owner, const VynObject* muscle,
                                                                     const char* text, int32_t type)
    : AStdUsrMsg(type, MakeOwnerOrigin(owner)) {
  AddModelIssue(UpdShortText(), kMetabolicModel, muscle, text);
  AddTexts(UpdDetailText(), {kMetabolicModelDetail1, kMetabolicModelDetail2, kSubsetOfMuscles});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AMessageMuscSystem_MetabolicModel, nullptr, nullptr, nullptr, 4);

AErrorInDesignStudy_WrongVarLink::AErrorInDesignStudy_WrongVarLink(const VynObject* owner, const VynObject* linkedValue,
                                                                   const char* text, const VynObject* study,
                                                                   int32_t type)
    : AStdUsrMsg(type, MakeOwnerOrigin(owner)) {
  UpdShortText()
      .AddText(kWrongInitializationOf)
      .Add(ATex::ClassOf(MessageReads::FindVarRefClass()))
      .AddText(kLinkingToValue)
      .Add(ATex::NameOf(linkedValue, nullptr));
  if (study) UpdShortText().AddText(kInStudy).Add(ATex::NameOf(study, nullptr));
  UpdShortText().AddText(kTextIntro).Add(ATex::MessageStringAsToken(text, kAdditionalMessageKind));
  // The location is added only for an existing value, whereas the name above is added for a null
  // one too.
  if (linkedValue)
    UpdShortText()
        .AddText(kLocationOf)
        .Add(ATex::NameOf(linkedValue, nullptr))
        .AddText(kSeparator)
        .Add(MakeObjectFileLocation(linkedValue));
  AddTexts(UpdDetailText(), {kVarLinkDetail1, kVarLinkDetail2, kVarLinkDetail3, kVarLinkDetail4, kVarLinkDetail5,
                             kVarLinkDetail6, kVarLinkDetail7, kVarLinkDetail8, kVarLinkDetail9, kVarLinkDetail10,
                             kVarLinkDetail11, kVarLinkDetail12, kVarLinkDetail13, kVarLinkDetail14, kVarLinkDetail15});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInDesignStudy_WrongVarLink, nullptr, nullptr, nullptr, nullptr, 5);

AErrorInDesignStudy_DesVarBoundsNotUserDefined::AErrorInDesignStudy_DesVarBoundsNotUserDefined(const VynObject* owner,
                                                                                               const char* text,
                                                                                               int32_t type)
    : AStdUsrMsg(type, MakeOwnerOrigin(owner)) {
  UpdShortText()
      .AddText(kBoundsMustBeSpecified)
      .AddText(kSeparator)
      .Add(ATex::MessageStringAsToken(text, kAdditionalMessageKind));
  AddBoundsDetail(UpdDetailText());
}

// Differs from the public constructor in its short text, which ends after the fixed phrase, with
// no separator or additional message.
AErrorInDesignStudy_DesVarBoundsNotUserDefined::AErrorInDesignStudy_DesVarBoundsNotUserDefined(PrototypeTag)
    : AStdUsrMsg(5, MakeOwnerOrigin(nullptr)) {
  UpdShortText().AddText(kBoundsMustBeSpecified);
  AddBoundsDetail(UpdDetailText());
}

// Written out, not by OSMIRA_MESSAGE_CLASS_DEFINE, for the private
// constructor of the prototype.
MessageClass& AErrorInDesignStudy_DesVarBoundsNotUserDefined::StaticMessageClass() {
  // A function-local static: the record is built on the first call and once only, even with
  // several threads. The plain new is needed because std::make_unique could not reach a private
  // constructor.
  static MessageClass record(std::unique_ptr<AErrorInDesignStudy_DesVarBoundsNotUserDefined>(
      new AErrorInDesignStudy_DesVarBoundsNotUserDefined(PrototypeTag{})));
  return record;
}
// The returned reference is dropped; the call matters only because it makes the static record
// exist.
static const AInitRegistration kDesVarBoundsInit(
    [] { AErrorInDesignStudy_DesVarBoundsNotUserDefined::StaticMessageClass(); }, kMessageClassInitPriority);

namespace {

// The cast keeps characters above 127 from reaching isalnum as negative values, which is undefined
// behaviour.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The length of a password keyword standing as a word at position i, or 0.
size_t PasswordKeyAt(std::string_view text, size_t i) {
  // A key must start a word: in "MYPWD=x" the P follows a Y, so nothing matches there.
  if (i > 0 && IsWordChar(text[i - 1])) return 0;
  for (std::string_view key : {std::string_view("PASSWORD"), std::string_view("PWD")}) {
    // The subtraction cannot wrap, because the caller keeps i below text.size().
    if (text.size() - i < key.size()) continue;
    bool same = true;
    for (size_t k = 0; k < key.size() && same; ++k)
      same = std::toupper(static_cast<unsigned char>(text[i + k])) == key[k];
    // The word must also end here: "PWD_OLD" is rejected for its underscore, while a key that
    // closes the text is accepted.
    if (same && (i + key.size() == text.size() || !IsWordChar(text[i + key.size()]))) return key.size();
  }
  return 0;
}

size_t SkipBlanks(std::string_view text, size_t i) {
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

// An attribute value runs to the next ";" or, braced, to the closing "}"
// ("}}" inside stands for one brace); an unclosed brace runs to the end.
size_t EndOfValue(std::string_view text, size_t i) {
  if (i < text.size() && text[i] == '{') {
    for (size_t k = i + 1; k < text.size(); ++k) {
      if (text[k] != '}') continue;
      // Skips both braces of a pair. In "{a}}b}" the braces at 2 and 3 are passed over and the one
      // at 5 closes the value, giving 6.
      if (k + 1 < text.size() && text[k + 1] == '}') {
        ++k;
        continue;
      }
      return k + 1;
    }
    return text.size();
  }
  // The index of the ";" itself is returned, so the caller still copies the separator to its
  // output.
  const size_t end = text.find(';', i);
  return end == std::string_view::npos ? text.size() : end;
}

}  // namespace

// Copies the text and puts "***" in place of password values. "Pwd = x;Server=y" has its "=" at 4
// and its value at 6, so "Pwd = " is kept, the scan resumes at the ";" at 7, and the result is
// "Pwd = ***;Server=y".
std::string RedactConnectionSecrets(std::string_view text) {
  std::string redacted;
  size_t i = 0;
  while (i < text.size()) {
    if (const size_t keyLength = PasswordKeyAt(text, i)) {
      const size_t equals = SkipBlanks(text, i + keyLength);
      if (equals < text.size() && text[equals] == '=') {
        const size_t value = SkipBlanks(text, equals + 1);
        // An empty value is masked as well: "PWD=;" becomes "PWD=***;". The scan still advances,
        // since value lies beyond the key and its "=".
        redacted.append(text.substr(i, value - i)).append("***");
        i = EndOfValue(text, value);
        continue;
      }
    }
    // A keyword without "=" ends up here too, so "password is wrong" passes through unchanged.
    redacted += text[i++];
  }
  return redacted;
}

AErrorInDBConnection::AErrorInDBConnection(const VynObject* owner, const char* explanation)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  // Kept in a named string so that the c_str() pointer handed on below stays valid for the whole
  // statement. A null explanation is passed on as null, not as an empty text.
  const std::string redacted = explanation ? RedactConnectionSecrets(explanation) : std::string();
  UpdShortText()
      .AddText(kConnectionProblem)
      .Add(ATex::MessageStringAsToken(explanation ? redacted.c_str() : nullptr, kAdditionalExplanationKind));
  AddTexts(UpdDetailText(), {kConnectionDetail1, kConnectionDetail2, kConnectionDetail3});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInDBConnection, nullptr, nullptr);

AErrorInDBQuery::AErrorInDBQuery(const VynObject* owner, const char* sqlCommand, const char* explanation, int32_t type)
    : AStdUsrMsg(type, MakeOwnerOrigin(owner)) {
  UpdShortText()
      .AddText(kQueryProblem)
      .Add(ATex::MessageStringAsToken(sqlCommand, kSqlCommandKind))
      .AddText(kSeparator)
      .Add(ATex::MessageStringAsToken(explanation, kAdditionalExplanationKind));
  AddTexts(UpdDetailText(), {kQueryDetail1, kQueryDetail2, kQueryDetail3, kQueryDetail4});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInDBQuery, nullptr, kPrototypeSqlCommand, nullptr, 5);

AErrorOOSol::AErrorOOSol(const VynObject* owner, const AOOSolExceptionTexts* exception)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  // Declared outside the condition because its buffer is still read when the short text is built.
  std::string description;
  // Null parts are replaced by "", as a null pointer must not reach %s; a first part "E" with a
  // null second gives "E : ".
  if (exception)
    description = StrUtil::Format("%s : %s", exception->first ? exception->first : "",
                                  exception->second ? exception->second : "");
  UpdShortText()
      .AddText(kUnexpectedException)
      .AddText(kOOSolException)
      .Add(ATex::MessageStringAsToken(exception ? description.c_str() : nullptr, kExceptionDescriptionKind))
      .AddText(kFullStop);
  AddTexts(UpdDetailText(),
           {kOOSolDetail1, kOOSolDetail2, kOOSolDetail3, kOOSolDetail4, kOOSolDetail5, kOOSolDetail6, kOOSolDetail7});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorOOSol, nullptr, nullptr);
