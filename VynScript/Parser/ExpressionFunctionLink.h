#pragma once
/// What a function-call node needs of a script function object. The function
/// framework's function class implements this interface next to its object
/// base; a call node finds it on the object its name resolved to, so the
/// expression tree depends on no function class.

#include <cstdint>
#include <vector>

#include "VynScript/Parser/EvalMomentCodes.h"

class AData;
class AExpression3Gen;
class VynObject;
class VynValue;

/// A script function as a call node sees it.
class AFunctionInterface {
 public:
  /// One object of the function's extra dependency list, classified for the
  /// moment search.
  struct ExtraDependency {
    enum Kind : int32_t { kOther = 0, kValue = 1, kMonoFunction = 2 };
    VynObject* object = nullptr;
    int32_t kind = kOther;
    /// The evaluation moment of a value or of a mono-function.
    TEvaluationMoment moment = AEvalMomentCodes::SysConst;
  };

  virtual ~AFunctionInterface() = default;

  /// The function object itself (for names, member walks and checks).
  virtual VynObject* GetFunctionObject() = 0;
  /// The function's evaluation moment.
  virtual TEvaluationMoment GetFunctionEvaluationMoment() const = 0;
  /// The extra dependency list, in order.
  virtual std::vector<ExtraDependency> GetExtraDependencies() const = 0;
  /// Evaluates every object of the extra dependency list before a call.
  virtual void EvaluateDependencies(TEvaluationMoment moment, bool once, bool relink) = 0;
  /// Evaluates every value of the function's member tree (its signatures'
  /// arguments and return values among them).
  virtual void EvaluateMemberTree(TEvaluationMoment moment, bool once) = 0;
  /// Selects the signature for the arguments and evaluates it; returns the
  /// data of the selected signature's Return value. Throws
  /// AError_UnsupportedFunctionArgumentsList when no signature accepts them.
  virtual const AData* Evaluate(AExpression3Gen* call, const std::vector<const AData*>& arguments) = 0;
  /// Makes every object of the extra dependency list a dependency of value.
  virtual void AddRegisteredDependencies(VynValue* value) = 0;
  /// With counting set, makes every value member of the function a
  /// dependency of the chain's head value.
  virtual void AddMemberDependencies(std::vector<VynValue*>& chain, bool counting) = 0;
};

/// The function interface of an object, or null when it is no function.
AFunctionInterface* AsFunction(VynObject* object);
