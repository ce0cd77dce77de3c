/*
 * Resolves a script call to one of a function's signatures, runs it and tells the expression code
 * what the call depends on. A call enters at VynFunction::Evaluate, passes through EvaluateCall to
 * SelectMonoFunction, which tries each signature's Accepts, and the data of the chosen signature's
 * Return travels back. Signature and argument lists come from member picks, which rebuild
 * themselves after the folder's change counter moves, so members added later take part in the next
 * call. Dependencies have two sources that are handled separately: the function's own members, and
 * the objects registered through AddDependency.
 */
#include "VynScript/VynFunction.h"

#include <algorithm>
#include <ostream>

#include "VynScript/ClassDocExport.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ExpressionMessages.h"
#include "VynScript/FolderLoadSteps.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/Expression3Gen.h"
#include "VynScript/Parser/OperatorKernels.h"
#include "VynScript/VynValue.h"

VYN_IMPLEMENT_CLASS(VynFunctionBase)
VYN_IMPLEMENT_CLASS(VynFunctionArgList)
VYN_IMPLEMENT_CLASS(VynMonoFunction)
VYN_IMPLEMENT_CLASS(VynFunction)

// ---- VynFunctionBase ----

VynFunctionBase::VynFunctionBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFolder(owner, name, std::move(attributes)) {}

VynFunctionBase::~VynFunctionBase() = default;

// ---- VynFunctionArgList ----

VynFunctionArgList::VynFunctionArgList(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunctionBase(owner, name, std::move(attributes)), arguments_(new VynMemberPick<VynValue>(this)) {}

// The pick made in the constructor needs no delete here: it registered itself through AddPick, and
// the folder base deletes its picks.
VynFunctionArgList::~VynFunctionArgList() = default;

// Two arguments a and b of classes A and B, neither named like its data type, give "A a, B b".
// Text is appended, so what the caller already put there stays.
void VynFunctionArgList::ListArguments(std::string& text) const {
  bool first = true;
  for (const VynValue* argument : GetArguments()) {
    if (!first) text += ", ";
    first = false;
    // Without a class record the class name stays empty and only the blank and the argument's name
    // identify the entry.
    const VynRuntimeClass* record = argument->GetRuntimeClass();
    const std::string className = record ? record->ClassName : std::string();
    const AData* data = argument->GetData();
    if (data && className == data->GetTypeName()) {
      text += data->GetTypeName();
      data->GetDimensions()->ToString(text);
    } else {
      text += className;
    }
    text += ' ';
    text += argument->GetName().Str();
  }
}

std::string& VynFunctionArgList::GetDescriptionText(std::string& out, const VynObject*, const std::string&) const {
  out = "Function argument";
  return out;
}

// ---- VynMonoFunction ----

VynMonoFunction::VynMonoFunction(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunctionBase(owner, name, std::move(attributes)) {
  // Made in the constructor body so that a subclass constructor, which runs afterwards, can
  // already add its arguments to it. The folder owns it as a member; argList_ only points to it.
  argList_ = NewMember<VynFunctionArgList>({this, "ArgList", AMemberAttributes::Denied, AMemberAttributes::Const});
}

VynMonoFunction::~VynMonoFunction() = default;

// A signature that does not override this yields null, which VynFunction::Evaluate passes on as
// null data.
VynValue* VynMonoFunction::Evaluate(VynFunction*, AExpression3Gen*, const ADataList&) { return nullptr; }

// Selection wants the same element type and a matching shape for every
// argument: code 3 and nothing less.
bool VynMonoFunction::Accepts(const ADataList& arguments) const {
  const std::vector<VynValue*>& declared = GetArguments();
  // Must come first: the loop uses one index for both lists. A signature without arguments accepts
  // an empty call, as the loop then has nothing to refuse.
  if (declared.size() != arguments.size()) return false;
  for (size_t j = 0; j < declared.size(); ++j) {
    const AData* declaredData = declared[j]->GetData();
    // Missing data on either side refuses the signature, and the test also protects the two
    // dereferences in the call.
    if (!declaredData || !arguments[j] || CalcCompatibility(*declaredData, *arguments[j]) != 3) return false;
  }
  return true;
}

void VynMonoFunction::WriteClassML(std::ostream& os) const {
  os << ClassMLTag("MonoFunction", true, false) << "\n";
  const VynValue* ret = GetReturn();
  // A signature whose GetReturn answers null is documented as returning void.
  const VynRuntimeClass* returnClass = ret ? ret->GetRuntimeClass() : nullptr;
  os << ClassMLTag("ReturnValue", true, false) << (returnClass ? returnClass->ClassName : std::string("void"))
     << ClassMLTag("ReturnValue", false, false) << "\n";
  for (const VynValue* argument : GetArguments()) {
    const VynRuntimeClass* record = argument->GetRuntimeClass();
    os << ClassMLTag("Argument", true, false) << ClassMLTag("ClassName", true, false)
       << (record ? record->ClassName : std::string()) << ClassMLTag("ClassName", false, false)
       << ClassMLTag("ObjectName", true, false) << XmlEscape(argument->GetName().Str())
       << ClassMLTag("ObjectName", false, false) << ClassMLTag("Argument", false, false) << "\n";
  }
  os << ClassMLTag("MonoFunction", false, false) << "\n";
}

std::string& VynMonoFunction::GetDescriptionText(std::string& out, const VynObject*, const std::string&) const {
  out = "Mono-function object.";
  return out;
}

// ---- VynFunction ----

VynFunction::VynFunction(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunctionBase(owner, name, std::move(attributes)), signatures_(new VynMemberPick<VynMonoFunction>(this)) {}

VynFunction::~VynFunction() {
  extraDependencies_.clear();
  // The slot is cleared only while it still holds this object; if another function has been put
  // there since, that one stays registered.
  if (registrationSlot_ && *registrationSlot_ == this) *registrationSlot_ = nullptr;
}

VynMonoFunction* VynFunction::SelectMonoFunction(AExpression3Gen* call, const ADataList& arguments) {
  // Member order decides between signatures that accept the same arguments: the earlier one wins
  // and the later one is never reached.
  for (VynMonoFunction* signature : GetSignatures())
    if (signature->Accepts(arguments)) return signature;
  // Does not return, so callers may use the selected signature without a null check.
  ReportUnsupportedArguments(call, arguments);
}

void VynFunction::ReportUnsupportedArguments(AExpression3Gen* call, const ADataList& arguments) const {
  const AError_UnsupportedFunctionArgumentsList message(call ? call->GetToken() : nullptr, &arguments, this);
  message.Raise();
}

VynValue* VynFunction::EvaluateCall(AExpression3Gen* call, const ADataList& arguments) {
  return SelectMonoFunction(call, arguments)->Evaluate(this, call, arguments);
}

void VynFunction::AddDependency(VynObject* object) {
  // The set's insert tells whether the object is new, while the vector keeps the order of
  // registration: adding a, b, a leaves a, b. Null is ignored.
  if (object && extraDependencySet_.insert(object).second) extraDependencies_.push_back(object);
}

void VynFunction::ListSignatures(std::string& text) const {
  for (const VynMonoFunction* signature : GetSignatures()) {
    text += "        ";
    text += GetName().Str();
    text += " ( ";
    signature->GetArgList()->ListArguments(text);
    text += " )\n";
  }
}

std::vector<AFunctionInterface::ExtraDependency> VynFunction::GetExtraDependencies() const {
  std::vector<ExtraDependency> out;
  for (VynObject* member : GetMembers()) {
    // Tested before IsValue, so a member is reported at most once. The members are read directly
    // here, not through the signature pick, so a reference is not replaced by its target.
    if (auto* signature = dynamic_cast<VynMonoFunction*>(member)) {
      out.push_back({member, ExtraDependency::kMonoFunction, signature->GetEvaluationMomentField()});
    } else if (member->IsValue()) {
      out.push_back({member, ExtraDependency::kValue, member->GetMemberAttributes().GetEvalMoment()});
    }
  }
  return out;
}

void VynFunction::EvaluateDependencies(TEvaluationMoment moment, bool once, bool) {
  // Follows the order of registration; registered objects that are not values are skipped. The
  // third parameter has no effect here.
  for (VynObject* object : extraDependencies_)
    if (VynValue* value = AsVynValue(object)) value->Evaluate(moment, once);
}

void VynFunction::EvaluateMemberTree(TEvaluationMoment moment, bool once) {
  EvaluateExpressionsOfTree(this, moment, once);
}

// The pointer leads to the data of the Return value itself, not to a copy, so a later call of the
// same signature can change what it shows.
const AData* VynFunction::Evaluate(AExpression3Gen* call, const std::vector<const AData*>& arguments) {
  VynValue* ret = EvaluateCall(call, arguments);
  return ret ? ret->GetData() : nullptr;
}

void VynFunction::AddRegisteredDependencies(VynValue* value) {
  if (!value) return;
  for (VynObject* object : extraDependencies_)
    if (VynValue* dependency = AsVynValue(object)) value->AddDependency(dependency);
}

void VynFunction::AddMemberDependencies(std::vector<VynValue*>& chain, bool counting) {
  // The emptiness test guards chain.back(), the value that receives the dependencies.
  if (!counting || chain.empty()) return;
  for (VynObject* member : GetMembers())
    if (VynValue* value = member->IsValue() ? AsVynValue(member) : nullptr) chain.back()->AddDependency(value);
}
