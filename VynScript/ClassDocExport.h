#pragma once
/// The class-documentation export: one "vynclassml" XML document per
/// registered script class (".VynClassML"), made from an instance created for
/// the purpose, and one for the global root (".VynGlobalML"). Every
/// documentation, description and value text is escaped, so each document is
/// well-formed XML.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class ANumberStyle;
class VynFolder;
class VynObject;
struct VynRuntimeClass;

/// The namespace URI of the vocabulary, written with the prefix "vynclassml".
extern const char* const kClassMLNamespace;

/// One argument slot of a class operation; it counts when its short name is set.
struct ClassMLArgument {
  std::string shortName;
  std::string longName;
  std::string valueName;
  std::string description;
};

/// One entry of an object's class-operation table: its name and its
/// argument slots in order.
struct ClassMLOperation {
  std::string name;
  std::vector<ClassMLArgument> arguments;
};

/// What the export reads from the layers above the object model: the class
/// operations an object offers and the application's number style. The
/// defaults answer no operations and no style (doubles then print in the
/// exact general form).
class AClassMLSources {
 public:
  virtual ~AClassMLSources() = default;
  /// The object's current class-operation table, in table order.
  virtual std::vector<ClassMLOperation> GetClassOperations(const VynObject& object) const;
  /// The floating-number style of the application's settings root, or null.
  virtual const ANumberStyle* GetFloatNumberStyle() const { return nullptr; }
};

/// Installs the sources (null: the defaults); the caller keeps them alive.
/// The number style is fetched once, at the first value written after this.
void SetClassMLSources(const AClassMLSources* sources);

/// The text with " & ' < > written as entity references; other bytes copied.
std::string XmlEscape(std::string_view text);
/// "</vynclassml:name>" when opening is clear; with both flags the opening tag
/// that declares the namespace; else "<vynclassml:name>".
std::string ClassMLTag(const char* name, bool opening, bool withNamespace);

/// The eight head lines of a class document; nothing for a null record.
void WriteClassMLHead(const VynRuntimeClass* record, std::ostream& os);
/// Head and body of the object's class: accepted owners, class operations,
/// enumeration states (enumeration values), expected members and members
/// (folders, nested folders flattened with dotted paths).
void WriteClassMLDocument(const VynObject& object, std::ostream& os);
/// The end line, written only when the object's record is found.
std::ostream& WriteClassMLEnd(const VynObject& object, std::ostream& os);
/// The entry of one member, described relative to reference (the object whose
/// class the document describes); values add their default-value lines.
void WriteClassML(const VynObject& member, const VynObject& reference, std::ostream& os);

/// One class file in folder, named after the class. A class whose instance
/// cannot be made gets the head alone; a problem making it is written to log
/// as a message header. A file that cannot be opened is skipped silently.
void ExportClassMLFile(const VynRuntimeClass* record, const std::string& folder, std::ostream& log);
/// The global file of the root, named after its complete name; nothing for a
/// null root or a file that cannot be opened.
void ExportGlobalML(const VynFolder* globalRoot, const std::string& folder, std::ostream& log);
/// The export of the console option "-ac": every class of the declarable, the
/// abstract and the internal set, then the global root, with progress lines
/// on log.
void ExportClassML(const std::string& folder, std::ostream& log);
