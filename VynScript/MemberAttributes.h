#pragma once
/// The member attributes every script object is constructed with: how a
/// model may initialise it, when its value becomes valid, how it is shown,
/// and an optional note. Objects keep their own copy.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "VynScript/Parser/EvalMomentCodes.h"

/// The moments' names come from the base (AMemberAttributes::Const, ...).
class AMemberAttributes : public AEvalMomentCodes {
 public:
  /// What a model may do with the member's declaration.
  enum TInitialisation : int32_t {
#define X(id, value, name) id = value,
#include "VynScript/InitialisationRules.def"
#undef X
  };
  /// How the member is shown in documentation, descriptions and listings.
  enum TObjectAppearanceState : int32_t {
#define X(id, value, name) id = value,
#include "VynScript/AppearanceStates.def"
#undef X
  };

  /// The form used at nearly every member declaration; the description stays empty.
  AMemberAttributes(TInitialisation initialisation, TEvaluationMoment evalMoment, TObjectAppearanceState appearance)
      : initialisation_(initialisation), evalMoment_(evalMoment), appearance_(appearance) {}

  TInitialisation GetInitialisation() const { return initialisation_; }
  TEvaluationMoment GetEvalMoment() const { return evalMoment_; }
  TObjectAppearanceState GetAppearance() const { return appearance_; }
  const std::string& GetDescription() const { return description_ ? *description_ : EmptyDescription(); }

  void SetInitialisation(TInitialisation value) { initialisation_ = value; }
  void SetEvalMoment(TEvaluationMoment value) { evalMoment_ = value; }
  /// Appearance and note change together (a deprecated member carries its note).
  void SetAppearance(TObjectAppearanceState value, std::string text) {
    appearance_ = value;
    description_ = text.empty() ? nullptr : KeepDescription(std::move(text));
  }

 private:
  TInitialisation initialisation_;
  TEvaluationMoment evalMoment_;
  TObjectAppearanceState appearance_;
  static const std::string& EmptyDescription();
  /// The one pooled copy of the text, kept until exit: notes are few, while
  /// every object of a model holds its attributes.
  static const std::string* KeepDescription(std::string text);

  const std::string* description_ = nullptr;
};

using TInitialisation = AMemberAttributes::TInitialisation;
using TObjectAppearanceState = AMemberAttributes::TObjectAppearanceState;

/// Display names of the three enumerations ("NotDefinedDemand", "Hidden",
/// "Obligatory", ...). The texts live until the process ends. A value outside
/// its table (only a cast can make one) is a programming error: std::out_of_range.
const std::string& GetEvaluationMomentName(TEvaluationMoment moment);
const std::string& GetAppearanceName(TObjectAppearanceState appearance);
const std::string& GetInitialisationName(TInitialisation initialisation);

/// The appearance or initialisation rule of a number that comes from outside
/// the program; nothing when the number names none of the table.
std::optional<TObjectAppearanceState> AppearanceFromNumber(int64_t number);
std::optional<TInitialisation> InitialisationFromNumber(int64_t number);
