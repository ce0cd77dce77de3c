#pragma once
/// Records of the preprocessor's definitions (macros, class templates and
/// their parameters, path definitions, macro arguments) and the frames of
/// macro calls and expansions. All belong to their parser.

#include <cstdint>
#include <vector>

#include "base/CollectedStr.h"

class AToken;

enum ADefinitionKind : int32_t {
  kDefinitionMacro = 0,      ///< a macro, or the value of one macro argument
  kDefinitionTemplate = 1,   ///< a class template
  kDefinitionParameter = 2,  ///< a class-template parameter node
  kDefinitionPath = 3,       ///< a path definition, or a one-token temporary
};

/// One definition: its name token and the token list of its body.
struct ADefinitionRecord {
  AToken* nameToken = nullptr;
  /// Body tokens, linked through their next field.
  AToken* bodyFirst = nullptr;
  AToken* bodyLast = nullptr;
  /// Read cursor of a running expansion.
  AToken* readCursor = nullptr;
  int32_t released = 0;
  ADefinitionKind kind = kDefinitionMacro;
  /// Macro parameters: their name tokens, in declaration order.
  std::vector<AToken*> macroParameters;
  /// Template parameters: their nodes, in declaration order.
  std::vector<ADefinitionRecord*> templateParameters;
  /// Type name of a reference parameter; none for a value parameter.
  AToken* typeToken = nullptr;

  /// Appends a token to the body.
  void AppendBody(AToken* token);
  /// The text of the last body token: the resolved path of a path definition.
  const ACollectedStr* GetLastBodyText() const;
};

/// A macro call or template instance whose arguments are read, or an
/// expansion being replayed.
struct AExpansionFrame {
  ADefinitionRecord* record = nullptr;
  /// Argument records of a macro call; parameter nodes of a template instance.
  std::vector<ADefinitionRecord*> arguments;
  int32_t count = 0;
  ACollectedStr* file = nullptr;
  int32_t line = 0;
};
