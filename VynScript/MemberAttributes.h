#pragma once
/// The member attributes every script object is constructed with: how a
/// model may initialise it, when its value becomes valid, how it is shown,
/// and an optional note. Objects keep their own copy.

#include <cstdint>
#include <string>
#include <utility>

class AMemberAttributes {
 public:
  /// What a model may do with the member's declaration.
  enum TInitialisation : int32_t { Optional = 0, Obligatory = 1, Denied = 2 };
  /// How the member is shown in documentation, descriptions and listings.
  enum TObjectAppearanceState : int32_t {
    Normal = 0,
    Hidden = 1,
    Detailed = 2,
    System = 3,
    Deprecated = 4,
    MarkedForRemoval = 5,
  };
  /// The ordered moments of model evaluation; a smaller value is evaluated
  /// earlier. NotDefined marks a moment that is not defined or not computed yet.
  enum TEvaluationMoment : int32_t {
    NotDefinedDemand = -1,
    SysConst = 0,
    PreprocVar = 1,
    Const = 2,
    ConfigVar = 3,
    DesignVar = 4,
    TimeVar = 5,
    PosVar = 6,
    VelVar = 7,
    AccVar = 8,
    ForceVar = 9,
    OutputVar = 10,
    DesignMeasureVar = 11,
    ModelSceneVar = 12,
    RuntimeVar = 13,
    NotDefined = 14,
  };

  /// The form used at nearly every member declaration; the description stays empty.
  AMemberAttributes(int32_t initialisation, int32_t evalMoment, int32_t appearance)
      : initialisation_(initialisation), evalMoment_(evalMoment), appearance_(appearance) {}

  int32_t GetInitialisation() const { return initialisation_; }
  /// A TEvaluationMoment.
  int32_t GetEvalMoment() const { return evalMoment_; }
  int32_t GetAppearance() const { return appearance_; }
  const std::string& GetDescription() const { return description_ ? *description_ : EmptyDescription(); }

  void SetInitialisation(int32_t value) { initialisation_ = value; }
  void SetEvalMoment(int32_t value) { evalMoment_ = value; }
  /// Appearance and note change together (a deprecated member carries its note).
  void SetAppearance(int32_t value, std::string text) {
    appearance_ = value;
    description_ = text.empty() ? nullptr : KeepDescription(std::move(text));
  }

 private:
  int32_t initialisation_;
  int32_t evalMoment_;
  int32_t appearance_;
  static const std::string& EmptyDescription();
  /// The one pooled copy of the text, kept until exit: notes are few, while
  /// every object of a model holds its attributes.
  static const std::string* KeepDescription(std::string text);

  const std::string* description_ = nullptr;
};

using TEvaluationMoment = AMemberAttributes::TEvaluationMoment;

/// Display names of the three enumerations ("NotDefinedDemand", "Hidden",
/// "Obligatory", ...). The texts live until the process ends. A value outside
/// its table is a programming error: std::out_of_range.
const std::string& GetEvaluationMomentName(int32_t moment);
const std::string& GetAppearanceName(int32_t appearance);
const std::string& GetInitialisationName(int32_t initialisation);
