#pragma once
/// The reader of modified-values files (".vynset"): assignments of new values
/// to objects of a loaded model, "Main.Model.Mass = 75.5;", as "Save Values"
/// writes them, and blocks of assignments inside a named object,
/// "Main.Model = {Mass = 1; Len = 2;};". Each value assignment becomes an
/// assignment node bound to the value it names; the caller applies them.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/Expression3Gen.h"
#include "VynScript/Parser/ScriptParser.h"

class VynFolder;
class VynObject;
class VynValue;

/// Token codes of the loader's scanner.
enum TValueLoaderTokenCode : int32_t {
  kLoaderEnd = 0,
  kLoaderIdentifier = 258,
  kLoaderInteger = 259,
  kLoaderFloat = 260,
  kLoaderString = 261,
};

/// One value assignment of the file: the value and its assignment node.
struct AValueAssignment {
  VynValue* value = nullptr;
  AExpression3Gen* expression = nullptr;
};

class VynScriptValueInitLoader : public AParser {
 public:
  /// target: the object the names of the file start from; identifiers used
  /// as values are looked up in the first lookup folder, then the second
  /// (either may be null). Registers the loader as the current one.
  VynScriptValueInitLoader(VynObject* target, VynFolder* firstLookup, VynFolder* secondLookup, int32_t reinitialise);
  ~VynScriptValueInitLoader() override;
  VynScriptValueInitLoader(const VynScriptValueInitLoader&) = delete;
  VynScriptValueInitLoader& operator=(const VynScriptValueInitLoader&) = delete;

  AToken* GetCurrentToken() override { return current_; }

  /// Reads the file; AErrorScanner_FileWasNotFound (thrown) when it cannot
  /// be opened. Syntax errors and unknown identifiers are thrown messages;
  /// a name part that names no object is printed and the rest still read.
  void LoadFile(const std::string& path);
  /// The same for a text, its tokens located in fileName.
  void LoadText(const std::string& text, const std::string& fileName);

  int32_t GetReinitialiseFlag() const { return reinitialise_; }
  /// The value assignments read, in file order.
  const std::vector<AValueAssignment>& GetAssignments() const { return assignments_; }

 private:
  class BoundScope;

  void Scan();
  AToken* NewToken(int32_t code, const char* text, int length);
  const AToken* Peek(size_t ahead = 0) const;
  int32_t PeekCode(size_t ahead = 0) const;
  AToken* Take();
  AToken* Expect(int32_t code);
  [[noreturn]] void Unexpected(const AToken* token) const;

  void ParseAssignment(VynObject* scopeObject);
  VynObject* ParseName(VynObject* scopeObject);
  bool DecideBlock() const;
  size_t SkipName(size_t at) const;
  AExpression3Gen* ParseValue(int32_t depth);
  AExpression3Gen* ParseObjectPointer();
  BoundScope* Bind(const AToken* token, VynObject* object);

  VynObject* target_;
  VynFolder* firstLookup_;
  VynFolder* secondLookup_;
  int32_t reinitialise_;  // 1 for "Load Values": the assignments re-initialise set values
  ACollectedStr* file_ = nullptr;
  std::vector<std::unique_ptr<AToken>> tokens_;
  size_t cursor_ = 0;
  AToken* current_ = nullptr;
  AExpressionPool pool_;
  std::deque<std::unique_ptr<BoundScope>> scopes_;
  std::vector<AValueAssignment> assignments_;
  bool unresolvedPointer_ = false;  // the value being read names an object the model lacks
};

/// The current loader, or null.
VynScriptValueInitLoader* GetCurrentValueInitLoader();
