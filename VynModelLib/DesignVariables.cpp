#include "VynModelLib/DesignVariables.h"

#include <algorithm>

#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/ExpressionNodes.h"

VYN_IMPLEMENT_CLASS(VynVarRef)
VYN_IMPLEMENT_CLASS(VynDesignDef)
VYN_IMPLEMENT_CLASS(VynDesVar)
VYN_IMPLEMENT_CLASS(VynDesMeasure)

namespace {

constexpr const char* kNotScalar = "Right-hand side is a multidimensional value, not a scalar";
constexpr const char* kNotFloat = "Right-hand side is not a floating-point value";

// What an assignment names: the innermost plain reference below a chain of
// index operations, and those operations outermost first.
struct ALinkPath {
  VynValue* target = nullptr;
  std::vector<const AExpression2Operator3Gen*> indexOperations;
  bool indexed = false;
};

ALinkPath FindLinkPath(const VynValue& value) {
  ALinkPath path;
  const auto* assignment = dynamic_cast<const AExpressionEqual3Gen*>(value.GetExpression());
  const AExpression3Gen* node = assignment ? assignment->GetRightSide() : value.GetExpression();
  while (node && node->IsIndexOperation()) {
    const auto* index = static_cast<const AExpression2Operator3Gen*>(node);
    path.indexOperations.push_back(index);
    path.indexed = true;
    node = index->GetLeft();
  }
  if (node && node->IsIdRef()) path.target = static_cast<const AExpressionIdRef3Gen*>(node)->GetLinkedValue();
  return path;
}

// The number an index expression evaluated to; -1 when it has none.
int32_t IndexValue(const AExpression2Operator3Gen* operation) {
  AExpression3Gen* index = operation->GetRight();
  if (index && !index->GetResult()) index->Evaluate(AMemberAttributes::Const, true, false);
  const AData* data = index ? index->GetResult() : nullptr;
  if (!data || data->GetNumberOfElements() < 1) return -1;
  double number = 0.0;
  // Any type may stand in an index: the probe takes codes, never a stop.
  if (data->GetFloat(&number, 0) == 0) return static_cast<int32_t>(number);
  int whole = 0;
  if (data->GetInt(&whole, 0) == 0) return whole;
  return -1;
}

// The design study a design variable's Val belongs to, for the message.
const VynObject* StudyOf(const VynObject* value) {
  const VynFolder* owner = value->GetOwner();
  return owner ? owner->GetOwner() : nullptr;
}

// Design values are numbers written into the linked element: a value
// without floating-point elements (an integer, a text) cannot take them.
void CheckFloatTarget(const VynVarRef* reference, const VynValue* target) {
  const AData* data = target->GetData();
  if (!data || !data->GetDoubleData())
    AErrorInDesignStudy_WrongVarLink(reference, target, kNotFloat, StudyOf(reference), 5).Report();
}

AMemberDeclaration Declare(VynFolder* owner, const char* name, TInitialisation initialisation,
                           TEvaluationMoment moment) {
  return {owner, name, initialisation, moment, AMemberAttributes::Normal};
}

}  // namespace

// ---- VynVarRef ----

VynVarRef::VynVarRef(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynVar(owner, name, std::move(attributes)) {}

VynVarRef::~VynVarRef() = default;

void VynVarRef::DoLoad_LinkIds(bool flag) {
  VynVar::DoLoad_LinkIds(flag);
  VynValue* target = FindLinkPath(*this).target;
  if (!target) return;
  const std::vector<VynObject*>& inputs = target->GetExtraInputs();
  if (std::find(inputs.begin(), inputs.end(), this) == inputs.end()) target->AddExtraInput(this);
  // A value declared without a moment would settle at the moment of its own
  // inputs (a constant: Const) and be refused "Set Value"; it is driven from
  // here, so it is evaluated at this value's moment.
  if (target->GetMemberAttributes().GetEvalMoment() == AMemberAttributes::NotDefinedDemand)
    target->GetMemberAttributes().SetEvalMoment(GetMemberAttributes().GetEvalMoment());
}

void VynVarRef::Evaluate(TEvaluationMoment moment, bool once) {
  // Checked before the assignment, which would refuse a value of many
  // elements with a message that does not say why.
  if (!resolved_) {
    if (VynValue* target = FindLinkPath(*this).target) target->Evaluate(moment, once);
    ResolveLink();
  }
  VynVar::Evaluate(moment, once);
}

void VynVarRef::ValidateObject() {
  if (!resolved_) ResolveLink();
  if (linked_ && linked_->GetMemberAttributes().GetEvalMoment() == AMemberAttributes::NotDefinedDemand)
    linked_->GetMemberAttributes().SetEvalMoment(GetMemberAttributes().GetEvalMoment());
  VynVar::ValidateObject();
}

void VynVarRef::ResolveLink() {
  linked_ = nullptr;
  linkedElement_ = 0;
  indices_.clear();
  const ALinkPath path = FindLinkPath(*this);
  if (!path.indexed) {
    if (!path.target) {
      resolved_ = true;
      return;
    }
    const AData* data = path.target->GetData();
    if (!data || data->GetNumberOfElements() != 1)
      AErrorInDesignStudy_WrongVarLink(this, path.target, kNotScalar, StudyOf(this), 5).Report();
    CheckFloatTarget(this, path.target);
    linked_ = path.target;
    resolved_ = true;
    return;
  }
  // Collected outermost first; the list keeps them in source order.
  for (auto it = path.indexOperations.rbegin(); it != path.indexOperations.rend(); ++it)
    indices_.push_back(IndexValue(*it));
  const AData* data = path.target ? path.target->GetData() : nullptr;
  const bool fits = data && static_cast<int32_t>(indices_.size()) == data->GetNumberOfDimensions() &&
                    std::all_of(indices_.begin(), indices_.end(), [](int32_t i) { return i >= 0; });
  if (!fits) {
    indices_.clear();
    AErrorInDesignStudy_WrongVarLink(this, path.target, kNotScalar, StudyOf(this), 5).Report();
  }
  CheckFloatTarget(this, path.target);
  linked_ = path.target;
  linkedElement_ = data->GetDimensions()->LinearIndex(indices_.data());
  // An index past an extent would write outside the data.
  if (linkedElement_ < 0 || linkedElement_ >= data->GetNumberOfElements()) {
    linked_ = nullptr;
    linkedElement_ = 0;
    AErrorInDesignStudy_WrongVarLink(this, path.target, kNotScalar, StudyOf(this), 5).Report();
  }
  resolved_ = true;
}

// ---- VynDesignDef ----

VynDesignDef::VynDesignDef(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFolder(owner, name, std::move(attributes)) {}

VynDesignDef::~VynDesignDef() = default;

// ---- VynDesVar ----

VynDesVar::VynDesVar(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDesignDef(owner, name, std::move(attributes)) {
  val_ = NewMember<VynVarRef>(Declare(this, "Val", AMemberAttributes::Obligatory, AMemberAttributes::DesignVar));
  min_ = NewMember<VynVar>(Declare(this, "Min", AMemberAttributes::Optional, AMemberAttributes::DesignVar));
  max_ = NewMember<VynVar>(Declare(this, "Max", AMemberAttributes::Optional, AMemberAttributes::DesignVar));
  min_->SetAllElements(-1e300);
  max_->SetAllElements(1e300);
}

VynDesVar::~VynDesVar() = default;

void VynDesVar::SetValue(double x) {
  if (VynValue* linked = val_->GetLinkedValue()) {
    linked->GetData()->GetDoubleData()[val_->GetLinkedElement()] = x;
    // The data already holds x: "Set Value" only marks it set (and keeps
    // the first copy), so the design handler does not compute it again.
    linked->SetValue(nullptr, false);
  }
  val_->GetData()->GetDoubleData()[0] = x;
}

// ---- VynDesMeasure ----

VynDesMeasure::VynDesMeasure(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDesignDef(owner, name, std::move(attributes)) {
  val_ = NewMember<VynVar>(Declare(this, "Val", AMemberAttributes::Obligatory, AMemberAttributes::DesignMeasureVar));
  type_ = NewMember<VynDesMeasureType>(Declare(this, "Type", AMemberAttributes::Optional, AMemberAttributes::Const));
}

VynDesMeasure::~VynDesMeasure() = default;

int32_t VynDesMeasure::GetType() const { return type_->GetStateValue(0); }

bool IsVynDesVar(const VynObject* object) { return object && object->IsKindOf(VynDesVar::RuntimeClass()); }
bool IsVynDesMeasure(const VynObject* object) { return object && object->IsKindOf(VynDesMeasure::RuntimeClass()); }
