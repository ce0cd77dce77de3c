#pragma once
/// Script objects as text: the declaration text in the style of the script
/// language (a declaration per object, folders with their members in
/// braces, optionally with source locations and templates for members still
/// to be written), the value text (data, defining expression, dependencies)
/// and the XML dump. The print options select what a text contains.

#include <cstdint>
#include <iosfwd>
#include <string>

class ANumberStyle;
class VynObject;

/// What the declaration, value and dump texts of objects contain.
class AObjectPrintOptions {
 public:
  int32_t classNameFlag = 0;        ///< the head begins with the class name
  int32_t completeNameFlag = 0;     ///< level 0 uses the complete name
  int32_t expandFoldersFlag = 0;    ///< nested folders print their members, not "{...}"
  int32_t skipDeniedFlag = 0;       ///< listings leave out Denied members
  int32_t commentOptionalFlag = 0;  ///< Optional members are printed commented out
  int32_t dataFlag = 0;             ///< values print their data
  int32_t expressionFlag = 0;       ///< values print their defining expression
  int32_t dependenciesFlag = 0;     ///< values print what they depend on
  int32_t locationsFlag = 0;        ///< each declaration is followed by its source locations
  int32_t templatesFlag = 0;        ///< folders list templates of the members their class expects
  int32_t sortFlag = 0;             ///< folders list members sorted by name
  /// Writes double elements; not owned. Null prints them exactly (17 digits).
  const ANumberStyle* numberStyle = nullptr;
  int32_t skipDeprecatedFlag = 0;  ///< listings leave out Deprecated members
  int32_t skipSystemFlag = 0;      ///< listings leave out System members

  /// "Dump": complete name at level 0, data, nested folders as "{...}".
  static AObjectPrintOptions DumpPreset();
  /// "Dump All": as "Dump" with nested folders expanded.
  static AObjectPrintOptions DumpAllPreset();
  /// The entries of a modified-values file.
  static AObjectPrintOptions ModifiedValuesPreset();
  /// The declaration templates of PrintAssignment.
  static AObjectPrintOptions AssignmentPreset();
};

/// The application's number style: the settings root's floating-number style
/// once installed, else the default general form with 8 digits.
const ANumberStyle* GetApplicationNumberStyle();
/// Installs the settings root's style (null: back to the default); the
/// caller keeps it alive.
void SetApplicationNumberStyle(const ANumberStyle* style);

/// Optional class name, the complete or plain name, then " = ".
void PrintDeclarationHead(const VynObject& object, std::ostream& os, int32_t level, const AObjectPrintOptions& options);
/// One declaration; ends with a flush, so that a stream bound to a log
/// channel emits each declaration as one entry.
std::ostream& PrintDeclaration(const VynObject& object, std::ostream& os, int32_t level,
                               const AObjectPrintOptions& options);
/// The object's PrintValue as a text.
std::string PrintValueText(const VynObject& object, int32_t level, const AObjectPrintOptions& options,
                           int32_t closingFlag);
/// The flat dump of an object (a folder: itself, then each member's dump).
/// With a limit above 0, an interactive run asks after every limit
/// declarations whether to go on. -1 when the user cancelled, else 0.
int32_t DumpObject(const VynObject& object, std::ostream& os, int32_t& limit, int32_t& count,
                   const AObjectPrintOptions& options);
/// The XML dump: one "<Obj ...>" element per object; the caller writes
/// DumpXmlEnd after it.
void DumpXml(const VynObject& object, std::ostream& os, int32_t level, int32_t flag);
void DumpXmlEnd(std::ostream& os, int32_t level);
/// A declaration template for the object's class.
std::ostream& PrintAssignment(const VynObject& object, std::ostream& os, int32_t level);

/// The handlers of the class operations "Dump" and "Dump All" of every
/// object: the object's declaration on "VYNSCRIPT" at INFO.
void DoDumpOperation(const VynObject& object);
void DoDumpAllOperation(const VynObject& object);
/// The folder's "Dump": a leading line end, then the flat dump of the tree
/// with the limit 300.
void DoFolderDumpOperation(const VynObject& folder);
