#pragma once
/// The ordered moments of model evaluation, one row each in EvalMoments.def:
/// a smaller value is evaluated earlier. The numbers are written to files and
/// compared with stored numbers, so every moment keeps its value; NotDefined
/// marks a moment that is not defined or not computed yet.

#include <cstdint>
#include <optional>

/// Holds the enumeration, so that the moment names stay out of the global
/// scope; AMemberAttributes derives from it to name them as its own.
struct AEvalMomentCodes {
  enum TEvaluationMoment : int32_t {
#define X(id, value, name) id = value,
#include "VynScript/Parser/EvalMoments.def"
#undef X
  };
};

using TEvaluationMoment = AEvalMomentCodes::TEvaluationMoment;

/// The moment evaluated right after moment; NotDefined follows RuntimeVar.
constexpr TEvaluationMoment NextMoment(TEvaluationMoment moment) {
  return static_cast<TEvaluationMoment>(static_cast<int32_t>(moment) + 1);
}

/// The moment evaluated right before moment; NotDefinedDemand precedes SysConst.
constexpr TEvaluationMoment PreviousMoment(TEvaluationMoment moment) {
  return static_cast<TEvaluationMoment>(static_cast<int32_t>(moment) - 1);
}

/// The later of two moments.
constexpr TEvaluationMoment LaterMoment(TEvaluationMoment a, TEvaluationMoment b) { return a < b ? b : a; }

/// The moment of a number that comes from outside the program (a script
/// value, a file); nothing when the number names no moment of the table.
constexpr std::optional<TEvaluationMoment> EvalMomentFromNumber(int64_t number) {
  constexpr int64_t kFirst = AEvalMomentCodes::NotDefinedDemand;
  constexpr int64_t kLast = AEvalMomentCodes::NotDefined;
  if (number < kFirst || number > kLast) return std::nullopt;
  return static_cast<TEvaluationMoment>(number);
}
