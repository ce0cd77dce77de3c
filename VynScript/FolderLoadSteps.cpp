#include "VynScript/FolderLoadSteps.h"

#include <vector>

#include "VynScript/ConfigFolder.h"
#include "VynScript/ExpressionMessages.h"
#include "VynScript/MemberAttributes.h"
#include "VynScript/ObjectCast.h"
#include "VynScript/SystemMessages.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValue.h"
#include "base/LogStream.h"
#include "base/UsrMsg.h"

namespace {

bool IsDeprecated(const VynObject* object) {
  return object->GetMemberAttributes().GetAppearance() == AMemberAttributes::Deprecated;
}

// The member as a folder, or null. The flag test costs far less than a
// dynamic_cast, and the moment walks ask it of every member of the model.
VynFolder* AsFolder(VynObject* member) { return member->IsFolder() ? static_cast<VynFolder*>(member) : nullptr; }

}  // namespace

// A configuration folder walks its own subtree: from ConfigVar on it hands
// each event to all configuration folders in dependency order, once.
void BeginEvaluateExpressions(VynFolder& folder, TEvaluationMoment moment) {
  if (auto* config = ObjectCast<VynConfigFolder>(&folder)) return config->BeginEvaluateExpressions(moment);
  folder.OnEvaluationMomentStart(moment);
  for (size_t i = 0; i < folder.GetMemberCount(); ++i)
    if (VynFolder* inner = AsFolder(folder.GetMembers()[i])) BeginEvaluateExpressions(*inner, moment);
}

void StepEvaluateExpressions(VynFolder& folder, TEvaluationMoment moment) {
  if (auto* config = ObjectCast<VynConfigFolder>(&folder)) return config->StepEvaluateExpressions(moment);
  folder.OnEvaluationMoment(moment);
  for (size_t i = 0; i < folder.GetMemberCount(); ++i)
    if (VynFolder* inner = AsFolder(folder.GetMembers()[i])) StepEvaluateExpressions(*inner, moment);
}

void EndEvaluateExpressions(VynFolder& folder, TEvaluationMoment moment) {
  if (auto* config = ObjectCast<VynConfigFolder>(&folder)) return config->EndEvaluateExpressions(moment);
  folder.ValidateValuesOfMoment(moment);
  for (size_t i = 0; i < folder.GetMemberCount(); ++i)
    if (VynFolder* inner = AsFolder(folder.GetMembers()[i])) EndEvaluateExpressions(*inner, moment);
}

void ForgetExpressionHandler(VynFolder& folder) {
  folder.SetCurrentHandler(nullptr);
  for (VynObject* member : folder.GetMembers())
    if (member->IsFolder()) ForgetExpressionHandler(static_cast<VynFolder&>(*member));
}

void EvaluateExpressionsOfTree(VynObject* root, TEvaluationMoment moment, bool once) {
  std::vector<VynObject*> stack{root};
  while (!stack.empty()) {
    VynObject* object = stack.back();
    stack.pop_back();
    if (object->IsValue()) {
      auto* value = static_cast<VynValue*>(object);
      try {
        value->Evaluate(moment, once);
      } catch (const AUsrIO::AStdUsrMsg&) {
        // The place in the model first; the message itself reaches the request level.
        if (const AToken* token = value->GetExpressionToken()) {
          const AError_ErrorInExpression located(token);
          LogStream stream(located.GetChannel());
          located.WriteHeader(stream, AUsrIO::GetMessageOutputMode(), 0);
        }
        throw;
      }
    } else if (object->IsFolder()) {
      const std::vector<VynObject*>& members = static_cast<VynFolder*>(object)->GetMembers();
      stack.insert(stack.end(), members.rbegin(), members.rend());
    }
  }
}

void ReportDeprecated(const VynFolder& folder) {
  for (const VynObject* member : folder.GetMembers()) {
    if (IsDeprecated(member) && member->IsDefinedInModel())
      ASystemMessages::AError_DeprecatedObject(member, member->GetMemberAttributes().GetDescription().c_str(), 3)
          .Report();
    if (const auto* reference = ObjectCast<const VynRefObject>(member)) {
      const VynObject* target = reference->GetTarget();
      if (target && IsDeprecated(target))
        ASystemMessages::AError_DeprecatedRefObjectTarget(member,
                                                          target->GetMemberAttributes().GetDescription().c_str(), 3)
            .Report();
    }
  }
}

void ReportDeprecatedRecursive(const VynFolder& folder) {
  ReportDeprecated(folder);
  for (const VynObject* member : folder.GetMembers())
    if (const auto* inner = ObjectCast<const VynFolder>(member)) ReportDeprecatedRecursive(*inner);
}

void SetAppearanceRecursive(VynFolder& folder, const std::string& note) {
  folder.GetMemberAttributes().SetAppearance(AMemberAttributes::Deprecated, note);
  for (VynObject* member : folder.GetMembers()) {
    if (auto* inner = dynamic_cast<VynFolder*>(member))
      SetAppearanceRecursive(*inner, note);
    else
      member->GetMemberAttributes().SetAppearance(AMemberAttributes::Deprecated, note);
  }
}

void SetInitialisationRecursive(VynFolder& folder, TInitialisation rule) {
  for (VynObject* member : folder.GetMembers()) {
    member->GetMemberAttributes().SetInitialisation(rule);
    if (auto* inner = dynamic_cast<VynFolder*>(member)) SetInitialisationRecursive(*inner, rule);
  }
}
