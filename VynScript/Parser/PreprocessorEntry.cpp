// Stand-in until the preprocessor grammar joins the build; that grammar's
// source replaces this file.

#include "VynScript/Parser/PreprocessorEntry.h"

#include <stdexcept>

int RunPreprocessor(AVynScriptParser&) {
  throw std::logic_error("RunPreprocessor: the preprocessor grammar is not part of this build yet");
}
