#pragma once
/// The interactive editor of "Set Value": what it needs of the application
/// (an edit dialog, a message dialog, the parser of values typed by the user)
/// and the editing loop.

#include <string>

class AData;
class VynValue;

/// The application's dialogs and the parser of typed values, as the editor
/// sees them.
class AValueEditHost {
 public:
  virtual ~AValueEditHost() = default;
  /// Shows the edit dialog; text is the value text in and out. 1 when the
  /// user confirms.
  virtual int EditDialog(const std::string& title, const std::string& prompt, const std::string& label,
                         const std::string& error, std::string& text) = 0;
  /// A notice the user acknowledges (kind 0).
  virtual void MessageDialog(const std::string& text, int kind) = 0;
  /// Reads text as a value of value's type into data: -1 on a failure
  /// without message; a user message for errors in the text is thrown.
  virtual int ParseValueText(const std::string& text, const VynValue& value, AData& data) = 0;
};

/// Asks for a new value text until one is set, the user cancels, or setting
/// is not possible.
void RunSetValueEditor(VynValue& value, AValueEditHost& host);
