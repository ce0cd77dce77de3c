// The initialisation check of script objects against their declaration.
#include "VynScript/NameScope.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ParserMessages.h"
#include "VynScript/VynObject.h"

void VynObject::CheckInitialisation() {
  switch (attributes_.GetInitialisation()) {
    case AMemberAttributes::Obligatory:
      // A default given by class code does not count: the model must say it.
      if (!IsInitialisedByDeclaration()) AErrorInObject_DefineDemandUnsatisfied(this).Raise();
      break;
    case AMemberAttributes::Denied:
      if (!declarationScope_) break;
      if (declarationScope_->AssignedExpression())
        AError_InitDenied(declarationScope_->GetAssignedExpressionToken()).Raise();
      else if (const ANameScopeElement* initialiser = declarationScope_->GetInitialiserElement())
        AError_InitDenied(initialiser->GetToken()).Raise();
      break;
    default:
      break;
  }
}
