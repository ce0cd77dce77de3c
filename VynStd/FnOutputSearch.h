#pragma once
/// Two functions a model declares to reach values no plain identifier
/// reaches: VynOutputFun answers the recorded series of its Val member in
/// the enclosing study's output tree, VynSearchFun the float values that its
/// name patterns find in the model tree. Both have one signature, VoidFun,
/// called without arguments.

#include <vector>

#include "VynScript/VynFunction.h"
#include "VynStd/StdClassTable.h"

class VynFloat;
class VynString;
class VynStudy;
class VynOutputFun;
class VynSearchFun;

/// The signature of an output function: the owner's current result.
class VynMonoOutputFun final : public VynMonoFunction {
 public:
  VynMonoOutputFun(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  VynValue* GetReturn() const override;
  /// Resolves the owner until the recorded series is found.
  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override;

 private:
  VynOutputFun* owner_;
};

class VynOutputFun : public VynFunction {
  VYN_RUNTIME_CLASS(VynOutputFun)

  VynOutputFun(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOutputFun() override;

  /// Finds the study and the output float recording Val; until that exists,
  /// DummyReturn shaped like one step is the result and the next call tries
  /// again. Throws outside every study.
  void Resolve();

  VynFloat* GetVal() const { return val_; }
  VynFloat* GetDummyReturn() const { return dummyReturn_; }
  VynValue* GetCurrentResult() const { return currentResult_; }
  bool IsResolved() const { return resolved_; }

 private:
  VynFloat* val_;
  VynFloat* dummyReturn_;
  VynStudy* study_ = nullptr;
  VynValue* currentResult_;
  bool resolved_ = false;
};

/// The signature of a search function: the single found float itself, else
/// Return holding every found element in order.
class VynMonoSearchFun final : public VynMonoFunction {
 public:
  VynMonoSearchFun(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  VynValue* GetReturn() const override;
  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override;

 private:
  VynFloat* return_;
  VynSearchFun* owner_;
};

class VynSearchFun : public VynFunction {
  VYN_RUNTIME_CLASS(VynSearchFun)

  VynSearchFun(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSearchFun() override;

  /// The patterns are needed while the model is still being built.
  void AfterCreate() override;
  void AddRegisteredDependencies(VynValue* value) override;
  void AddMemberDependencies(std::vector<VynValue*>& chain, bool counting) override;

  /// Empties the found list and fills it from the patterns as they stand;
  /// throws when a pattern leaves the list empty.
  void Search();
  const std::vector<VynFloat*>& GetFound() const { return found_; }

 private:
  VynString* search_;
  std::vector<VynFloat*> found_;
  std::vector<VynObject*> collected_;
};
