#pragma once
/// The load steps that walk a whole folder tree: the evaluation-moment walks
/// with their hooks, the evaluation of every value of a tree for one moment,
/// the deprecation report and the functions that retire or re-rule a whole
/// subtree. The per-folder steps are operations of VynFolder itself.

#include <cstdint>
#include <string>

#include "VynScript/MemberAttributes.h"

class VynFolder;
class VynObject;

/// Calls OnEvaluationMomentStart on the folder, then on its member folders
/// (each before its own member folders, in member order).
void BeginEvaluateExpressions(VynFolder& folder, TEvaluationMoment moment);
/// The same walk calling OnEvaluationMoment.
void StepEvaluateExpressions(VynFolder& folder, TEvaluationMoment moment);
/// The same walk calling ValidateValuesOfMoment.
void EndEvaluateExpressions(VynFolder& folder, TEvaluationMoment moment);

/// Clears the current handler of the folder and of every folder below it.
void ForgetExpressionHandler(VynFolder& folder);

/// Evaluates every value below root for the moment, depth first in member
/// order. A user message thrown by a value is logged once more as
/// AError_ErrorInExpression at the value's expression, then thrown on.
void EvaluateExpressionsOfTree(VynObject* root, TEvaluationMoment moment, bool once);

/// Warns (printed, not thrown) about every member marked deprecated that the
/// model sets, and every reference member whose target is deprecated.
void ReportDeprecated(const VynFolder& folder);
/// ReportDeprecated on the folder and on every member folder, recursively.
void ReportDeprecatedRecursive(const VynFolder& folder);

/// Marks the folder and everything below it Deprecated with the note.
void SetAppearanceRecursive(VynFolder& folder, const std::string& note);
/// Gives every member below the folder, but not the folder, the rule.
void SetInitialisationRecursive(VynFolder& folder, TInitialisation rule);
