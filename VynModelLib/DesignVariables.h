#pragma once
/// Design variables and design measures: the model values a design study
/// varies and the results it watches, declared as direct members of the
/// study. A design variable's Val (VynVarRef) is linked to one element of
/// the model value its assignment names, so that writing a design value
/// reaches the model.

#include <cstdint>
#include <vector>

#include "VynModelLib/ModelLibClasses.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValueClasses.h"

/// A scalar that also drives the model value it is assigned from: "Val =
/// Main.V;" links element 0 of V, "Val = Main.M[1][2];" the element at that
/// row-major place; any other expression leaves it free.
class VynVarRef : public VynVar {
  VYN_RUNTIME_CLASS(VynVarRef)

  VynVarRef(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynVarRef() override;

  /// Links the names as every value does, then registers this value as a
  /// moment source of the value it drives.
  void DoLoad_LinkIds(bool flag) override;
  /// Resolves and checks the link once; a linked value left without a
  /// declared moment takes this one's.
  void ValidateObject() override;
  /// Resolves the link first when it is not yet resolved.
  void Evaluate(TEvaluationMoment moment, bool once) override;

  /// Derives the link from the defining expression afresh and checks it
  /// (AErrorInDesignStudy_WrongVarLink, thrown, when it does not name one
  /// scalar element).
  void ResolveLink();

  VynValue* GetLinkedValue() const { return linked_; }
  int32_t GetLinkedElement() const { return linkedElement_; }
  bool IsResolved() const { return resolved_; }
  /// The indices of an indexed link in source order.
  const std::vector<int32_t>& GetIndices() const { return indices_; }

 private:
  VynValue* linked_ = nullptr;
  int32_t linkedElement_ = -1;
  bool resolved_ = false;
  std::vector<int32_t> indices_;
};

class VynDesignDef : public VynFolder {
  VYN_RUNTIME_CLASS(VynDesignDef)

  VynDesignDef(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynDesignDef() override;
};

class VynDesVar : public VynDesignDef {
  VYN_RUNTIME_CLASS(VynDesVar)

  VynDesVar(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynDesVar() override;

  /// Writes x into the linked element (through the value's "Set Value"
  /// path, which never throws here) and into Val. Bounds are the caller's.
  void SetValue(double x);

  double GetValue() const { return val_->GetData()->GetDoubleData()[0]; }
  double GetMin() const { return min_->GetData()->GetDoubleData()[0]; }
  double GetMax() const { return max_->GetData()->GetDoubleData()[0]; }
  VynVarRef* GetVal() const { return val_; }
  VynVar* GetMinValue() const { return min_; }
  VynVar* GetMaxValue() const { return max_; }

 private:
  VynVarRef* val_;
  VynVar* min_;
  VynVar* max_;
};

class VynDesMeasure : public VynDesignDef {
  VYN_RUNTIME_CLASS(VynDesMeasure)

  VynDesMeasure(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynDesMeasure() override;

  double GetValue() const { return val_->GetData()->GetDoubleData()[0]; }
  VynVar* GetVal() const { return val_; }
  /// The role's state value (0 OutputFun ... 4 GreaterThanZero).
  int32_t GetType() const;

 private:
  VynVar* val_;
  VynDesMeasureType* type_;
};

/// Is-a tests through the class record (the dynamic type when none is cached).
bool IsVynDesVar(const VynObject* object);
bool IsVynDesMeasure(const VynObject* object);
