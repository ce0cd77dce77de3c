#pragma once
/// The description page of a script object: its class, complete name and
/// place of construction, its value, for values the type, evaluation
/// moments, symbolic form and file links, the documentation comments of its
/// declaration, a description of its internal state, its class operations
/// and, for references into the model, the page of their target. The page is
/// built from text pieces, so one page serves the four text modes (mode 3 is
/// the HTML class page).

#include <iosfwd>
#include <memory>
#include <string>

#include "VynScript/MessagePartsValue.h"
#include "VynScript/RuntimeClass.h"
#include "VynScript/VynObject.h"
#include "base/TextPieces.h"

class VynObject;

namespace ATex {

/// A tag piece: "<tag attr=\"value\">" in the HTML modes, nothing otherwise.
TagObject MakeTag(const std::string& tag, const std::string& attribute, const std::string& value);
TagObject MakeSpanTag(const std::string& value, const std::string& attribute);
TagObject MakeSpanEndTag();
TagObject MakeDivEndTag();

/// A section of the class page: heading, then the content in a span of the
/// section class.
void AppendSection(TextObjectArray& list, const std::string& heading, const std::string& sectionClass,
                   const TextObject& piece);
void AppendSectionList(TextObjectArray& list, const std::string& heading, const std::string& sectionClass,
                       const TextObjectArray& pieces);

}  // namespace ATex

/// The whole page in the text mode. Sets the process-wide text mode while it
/// writes and resets it to 0.
void WriteDescription(const VynObject& object, std::ostream& os, ATex::TOutputMode mode);
/// The class-operation section: nothing for an object without operations.
void WriteClassOperationsDescription(const VynObject& object, std::ostream& os, ATex::TOutputMode mode);
/// Appends the mode-3 class page of the object.
void WriteClassPage(const VynObject& object, ATex::TextObjectArray& list);

/// Kind tests of the documentation code: by the object's class record when
/// it has one, else by its implementation type. False for no object.
template <class T>
bool IsA(const VynObject* object) {
  if (!object) return false;
  if (const VynRuntimeClass* record = object->GetRuntimeClass()) return record->IsKindOf(T::RuntimeClass());
  return dynamic_cast<const T*>(object) != nullptr;
}
/// The object as a T when it is a kind of T; else null (also for no object).
template <class T>
T* KindCast(VynObject* object) {
  return IsA<T>(object) ? dynamic_cast<T*>(object) : nullptr;
}
