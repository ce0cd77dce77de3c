#pragma once
/// Text pieces of the script's run-time identity: a class name and an
/// evaluation moment.

#include <cstdint>
#include <string>

#include "VynScript/Parser/EvalMomentCodes.h"
#include "base/TextPieces.h"

struct VynRuntimeClass;

namespace ATex {

/// The name of a script class, kind "ClassName"; a link to the class's
/// documentation in tagged text and HTML with links. Holds the record by
/// address: records live until the process ends.
class ClassOf : public TextObject1Token {
 public:
  explicit ClassOf(const VynRuntimeClass* record) : TextObject1Token("ClassName"), record_(record) {}
  std::unique_ptr<TextObject> Clone() const override { return std::make_unique<ClassOf>(*this); }
  void Write(std::ostream& os, TOutputMode mode, int kindFlag) const override;
  const VynRuntimeClass* GetRecord() const { return record_; }

 private:
  const VynRuntimeClass* record_;
};

/// The name of an evaluation moment (-1 NotDefinedDemand ... 14 NotDefined).
/// Throws std::out_of_range for any other (cast) moment.
std::string EvalMomentName(TEvaluationMoment moment);

/// An evaluation moment by name, kind "EvaluationMoment". Writing a moment
/// outside -1..14 throws std::out_of_range.
class EvalMomentOf : public TextObject1Token {
 public:
  explicit EvalMomentOf(TEvaluationMoment moment) : TextObject1Token("EvaluationMoment"), moment_(moment) {}
  std::unique_ptr<TextObject> Clone() const override { return std::make_unique<EvalMomentOf>(*this); }
  void Write(std::ostream& os, TOutputMode mode, int kindFlag) const override;
  /// The moment's name.
  virtual std::string GetText() const { return EvalMomentName(moment_); }
  TEvaluationMoment GetMoment() const { return moment_; }

 private:
  TEvaluationMoment moment_;
};

}  // namespace ATex
