#pragma once
/// The one parser of option texts: the process command line, the load
/// arguments of a model and the arguments of class operations typed on the
/// console. Short options follow one dash or a slash, long options two
/// dashes and an equals sign; "-def NAME = VALUE" also assigns a text.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/CollectedStr.h"

class CProgramArgParser {
 public:
  /// Value kinds of an option.
  enum Kind : int32_t { kFlag = 0, kText = 1, kBool = 2, kInt = 3, kReal = 4, kText2 = 5 };

  /// A registered option, or one parsed from a text.
  struct Option {
    std::string shortName;
    std::string longName;
    std::string rawText;  ///< what was consumed for it, as typed
    int32_t kind = kFlag;
    bool valid = true;
    std::string valueText;     ///< without one pair of surrounding quotes
    std::string assignedText;  ///< the text after a second "="
    double realValue = 0;
    int32_t intValue = 0;
    int32_t index = -1;  ///< position in the registered table
  };

  /// One row of a table of options, ended by a row without short name.
  struct Spec {
    const char* shortName;
    const char* longName;
    const char* description;
    int32_t kind;
    const char* valueName;
  };

  CProgramArgParser() = default;
  explicit CProgramArgParser(const Spec* table);
  virtual ~CProgramArgParser() = default;

  /// Registers an option; a name registered twice is a programming error.
  void AddOption(const char* shortName, const char* longName, const char* description, int32_t kind,
                 const char* valueName);

  /// Parses text. Texts that fit no option go to leftover; nothing is an error.
  /// perOption gets, per registered option, its first parsed occurrence or an
  /// empty record; notGiven the registered options that were not given;
  /// unmatched the words written as options that name no registered one
  /// (they are in leftover too), for callers that refuse them.
  void Parse(const std::string& text, std::string* programPath, std::vector<Option>* perOption,
             std::vector<Option>* parsed, std::vector<Option>* notGiven, std::string* leftover,
             std::vector<std::string>* unmatched = nullptr) const;

  /// Prints the option table for help texts; nothing when out is null.
  void PrintOptions(std::ostream* out, const std::string& indent) const;

  const std::vector<Option>& GetOptions() const { return options_; }

  /// Lets an option that waits for its value take an unquoted negative
  /// number ("-s -2"), which otherwise reads as an unknown short option and
  /// is dropped with it (the rule of the process command line).
  void SetNegativeNumberValues(bool on) { negativeValues_ = on; }

  /// Converts text (null: absent) to the option's kind; sets valid, the values and index -1.
  static void ConvertValue(Option& option, const char* text);

 private:
  std::vector<Option> options_;
  std::vector<std::string> descriptions_;
  bool negativeValues_ = false;
};
