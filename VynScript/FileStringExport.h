#pragma once
/// The class operation "Save VynString to file" that every string value
/// offers: the elements of the value as the lines of a text file.

#include <cstdint>
#include <string>

class VynString;

/// The operation's name and its one argument, as the class-operation table
/// of string values lists them.
struct ASaveStringOperation {
  static constexpr const char* kName = "Save VynString to file";
  static constexpr const char* kArgumentShort = "f";
  static constexpr const char* kArgumentLong = "file";
  static constexpr const char* kArgumentDescription = "Path of output data file";
  static constexpr int32_t kArgumentKind = 1;  // text
  static constexpr const char* kArgumentValueType = "output-file";
  /// What the file dialog is asked with when no file is given: its title,
  /// flag word (overwrite prompt, hide read-only, path must exist) and filter.
  static constexpr const char* kDialogTitle = "Save VynString to file";
  static constexpr uint32_t kDialogFlags = 2054;
  static constexpr const char* kDialogFilter = "All Files (*.*)|*.*|Text (*.txt)|*.txt||";
};

/// The application's file dialog, as the handler sees it.
class ASaveFileDialog {
 public:
  virtual ~ASaveFileDialog() = default;
  /// The path the user chose; empty when cancelled.
  virtual std::string AskPath(const char* title, uint32_t flags, const char* filter) = 0;
};

/// The handler: writes every element of value in storage order, each as its
/// bare text and a line end, into the file named by fileArgument (relative
/// to requestFolder; a name of URI form writes into its source once the file
/// is closed). With no file given it asks the dialog (when there is one) and
/// writes nothing when no path results. A file that cannot be opened is
/// reported as AErrorInFile (printed). True when the file was written.
bool DoSaveStringToFile(const VynString& value, const std::string& fileArgument, const std::string& requestFolder,
                        ASaveFileDialog* dialog);
