#pragma once
/// A model's input of an XML document: while the model is constructed, the
/// object mirrors the document below its folder "Contents" (elements as
/// folders, attributes and texts as values, number texts as integer or float
/// arrays) and keeps, for every value, the XPath of the node it came from.
/// Its class operations re-read the values from the file, and write them
/// back as model text or into the kept document as XML.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/DataFileBase.h"

class VynStringVar;
class VynValue;
struct _xmlNode;
struct _xmlDoc;

/// Enters the class operations of VynInputXML (done once, at start-up).
void RegisterXMLInputClassOperations();

class VynInputXML : public VynDataFileBase {
  VYN_RUNTIME_CLASS(VynInputXML)

  VynInputXML(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynInputXML() override;

  /// Evaluates the members now and mirrors the document.
  void AfterCreate() override;
  /// Parses the file (no network, no DTD loading, no entity substitution)
  /// and builds "Contents"; every problem is reported and stops the load.
  void Load();

  /// The indexing pattern is checked again at every moment.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  bool OnEvaluationMoment(TEvaluationMoment moment) override;
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

  /// Reads every value again from the file through its XPath; the kept
  /// document is not changed. Errors are reported; values read before one
  /// keep their new data.
  void RereadXMLFile();
  /// Writes "Contents" as model text into path (".vyn" is added).
  void SaveAsVynScript(std::string path);
  /// Writes the current values into the kept document and saves it as path
  /// (".xml" is added).
  void SaveAsXML(std::string path);

  /// XPath to value, for attributes and for texts.
  using ATable = std::map<std::string, VynValue*>;
  const ATable& GetAttributeTable() const { return attributeTable_; }
  const ATable& GetContentTable() const { return contentTable_; }
  /// The mirror of the document; null before the load.
  VynFolder* GetContents() const { return contents_; }

 private:
  struct ADocFree {
    void operator()(_xmlDoc* doc) const;
  };
  void CheckIndexingPattern() const;
  /// Mirrors the sibling list from first into folder; parentPath is the
  /// XPath of the siblings' parent.
  void MapNodes(_xmlNode* first, VynFolder* folder, const std::string& parentPath);
  void MapAttributes(_xmlNode* node, VynFolder* folder, const std::string& elementPath);
  void CheckFlattening(_xmlNode* node) const;
  VynValue* CreateValueFromText(const std::string& text, const std::string& name, VynFolder* folder);
  /// False (after a warning) when folder already holds a member of name.
  bool IsNameFree(VynFolder* folder, const std::string& name) const;
  void UpdateValueFromText(const std::string& text, VynValue* value) const;
  void UpdateValuesForSaving();
  std::string ValueToText(const VynValue* value) const;
  std::string Text(const VynStringVar* member) const;
  std::string FileNameText() const;

  VynStringVar* attributeFolderName_ = nullptr;
  VynStringVar* contentVariableName_ = nullptr;
  VynStringVar* numberSeparationPattern_ = nullptr;
  VynStringVar* indexingPattern_ = nullptr;
  std::unique_ptr<_xmlDoc, ADocFree> document_;
  VynFolder* contents_ = nullptr;
  ATable attributeTable_;
  ATable contentTable_;
  /// What entity references may still add to attribute values, while the
  /// document is mirrored.
  uint64_t entityBudget_ = 0;
  /// Value names and their identifiers, while the document is mirrored.
  std::unordered_map<std::string, std::string> identifiers_;
  TEvaluationMoment moment_ = AMemberAttributes::SysConst;
};
