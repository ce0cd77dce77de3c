// The body study: its members, the lists of muscles, ligaments and activity
// constraints, the work arrays of the recruitment and the metabolic totals.
#include "VynModelLib/OsmiraStudy.h"

#include <filesystem>
#include <type_traits>

#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/OsmiraStudyOpr.h"
#include "VynModelLib/VynLigament.h"
#include "VynModelLib/VynMechStudy.h"
#include "VynModelLib/VynMetabModel.h"
#include "VynModelLib/VynMuscle.h"
#include "VynModelLib/VynMuscleActivityConstraint.h"
#include "VynModelLib/VynOprSetOptim.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileValue.h"
#include "VynScript/FolderLoadSteps.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(OsmiraStudy)
VYN_IMPLEMENT_CLASS(OsmiraStudy1)

namespace {

using M = AMemberAttributes;

constexpr const char* kDeprecatedNote =
    "This member is deprecated and has no effect in this version. It was used until version 4.x, where the "
    "functionality was moved and/or redesigned.";

void MarkDeprecated(VynObject* member) { member->GetMemberAttributes().SetAppearance(M::Deprecated, kDeprecatedNote); }

// Keeps an old name in the study so that a model can still mention it. With withValue false the
// value argument is ignored and the member gets no default.
VynVar* DeprecatedVar(VynFolder* owner, const char* name, double value, bool withValue) {
  VynVar* member = NewVarMember({owner, name, M::Optional, M::Const, M::Normal});
  if (withValue) member->SetAllElements(value);
  MarkDeprecated(member);
  return member;
}

// State 1 is taken as the on state. The table is tested entry by entry first, so a missing or
// short table just leaves the switch without a default.
void DeprecatedSwitchOn(VynFolder* owner, const char* name) {
  auto* member = NewMember<VynSwitch>({owner, name, M::Optional, M::Const, M::Normal});
  if (VynEnumState* const* states = member->GetStates();
      states != nullptr && states[0] != nullptr && states[1] != nullptr)
    member->GetData()->SetAt(states[1], 0);
  MarkDeprecated(member);
}

// A deprecated member of class T as the first-generation study declares it:
// no default, nothing reads it.
template <class T>
void DeprecatedMember(VynFolder* owner, const char* name, M::TInitialisation initialisation,
                      M::TEvaluationMoment moment = M::Const) {
  auto* member = NewMember<T>({owner, name, initialisation, moment, M::Normal});
  // A folder has members of its own, which must be marked too; a plain value has just its own
  // attributes. The choice is made at compile time from T.
  if constexpr (std::is_base_of_v<VynFolder, T>)
    SetAppearanceRecursive(*member, kDeprecatedNote);
  else
    MarkDeprecated(member);
}

template <class T>
void DeprecatedFolder(VynFolder* owner, const char* name, M::TInitialisation initialisation) {
  auto* member = NewMember<T>({owner, name, initialisation, M::Const, M::Normal});
  SetAppearanceRecursive(*member, kDeprecatedNote);
}

double ValueOf(const VynVar* value) { return value->GetData()->GetDoubleData()[0]; }

// The metabolic power a model gives one muscle (0 for a muscle without a
// muscle model, which never computed its state).
double PowerOf(VynMetabModelBase* model, VynMuscle* muscle) {
  // Tested before the model is asked, because ComputeMetabolicPower works on the muscle and its
  // state.
  if (muscle->GetModel() == nullptr) return 0.0;
  double pmet = 0.0;
  AMetabHeatRates heat;
  // Fills both results, but the heat rates are dropped; the callers need the power alone.
  model->ComputeMetabolicPower(*muscle, pmet, heat);
  return pmet;
}

}  // namespace

// Declares the members of the study. Apart from InverseDynamics, the export file name, the
// activity and the metabolic members, they are deprecated ones kept for their names.
OsmiraStudy::OsmiraStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinStudy(owner, name, std::move(attributes)) {
  inverseDynamics_ = NewMember<VynMechOprInvMuscleDynAnl>({this, "InverseDynamics", M::Optional, M::Const, M::Normal});
  // The pointers returned by the deprecated helpers are not stored, so this class has no way to
  // read these members by accident. Some keep a default value, others have none.
  DeprecatedVar(this, "KinematicTol", 0.0, false);
  DeprecatedVar(this, "KinematicMaxIteration", 0.0, false);
  DeprecatedVar(this, "KinematicRelax", 0.0, false);
  MarkDeprecated(NewMember<VynMuscleRecruitmentSolver>({this, "RecruitmentSolver", M::Optional, M::Const, M::Normal}));
  DeprecatedSwitchOn(this, "RecruitmentIterativeMethod");
  DeprecatedVar(this, "RecruitmentLpPenalty", 0.0, true);
  DeprecatedVar(this, "RecruitmentQpPenalty", 0.0001, true);
  DeprecatedSwitchOn(this, "ReduceEquilEq");
  DeprecatedVar(this, "ReactionForceLimit", 100000.0, true);
  DeprecatedVar(this, "StrongMuscleLimit", 1.0, true);
  DeprecatedVar(this, "MuscleEliminationTol", 0.0001, true);
  DeprecatedVar(this, "ActivityLowerLimit", 0.00001, true);
  DeprecatedFolder<VynMechStudyModelInfo>(this, "ModelInformation", M::Denied);
  DeprecatedFolder<VynMechOprDeprecated>(this, "SetInitialConditions", M::Denied);
  DeprecatedFolder<VynMechOprDeprecated>(this, "KinematicAnalysis", M::Denied);
  DeprecatedFolder<VynMechOprDeprecated>(this, "InverseDynamicAnalysis", M::Denied);
  DeprecatedFolder<VynOprSetNRSimplex>(this, "NRSimplex", M::Optional);
  DeprecatedFolder<VynOprSetOOSolSimplex>(this, "OOSolSimplex", M::Optional);
  DeprecatedFolder<VynOprSetOOSolQP>(this, "OOSolQP", M::Optional);
  equilEqExportFileName_ = NewFileVarMember({this, "EquilEqExportFileName", M::Optional, M::Const, M::Normal});
  maxMuscleActivity_ = NewVarMember({this, "MaxMuscleActivity", M::Denied, M::OutputVar, M::Normal});
  maxMuscleActivity_->SetAllElements(0.0);
  // Ties the activity to the study's time, so a value set for one time does not count as current
  // for another. The value itself comes in through SetMaxMuscleActivity.
  maxMuscleActivity_->AddDependency(GetTime());
  metabolicModel_ = NewMember<VynObjectPtrVar>({this, "MetabolicModel", M::Optional, M::Const, M::Normal});
  metabolicModel_->AddAllowedClass(VynMetabModelBase::RuntimeClass());
  pmet_ = NewVarMember({this, "Pmet", M::Denied, M::OutputVar, M::Normal});
  pmet_->SetAllElements(0.0);
  pmet_->AddDependency(GetTime());
  // Asking for Pmet runs UpdateMetabolism, which computes Pmet2 in the same call.
  pmet_->SetUpdateFunction(this, &OsmiraStudy::UpdateMetabolism);
  metabolicModel2_ = NewObjectPtrArrayMember({this, "MetabolicModel2", M::Optional, M::Const, M::Normal});
  metabolicModel2_->AddAllowedClass(VynMetabModelBase::RuntimeClass());
  metabolicMuscles2_ = NewObjectPtrArrayMember({this, "MetabolicMuscles2", M::Optional, M::Const, M::Normal});
  metabolicMuscles2_->AddAllowedClass(VynMuscle::RuntimeClass());
  // An entry may be one muscle or a pointer array naming several; UpdateMetabolism tells the two
  // apart by class.
  metabolicMuscles2_->AddAllowedClass(VynObjectPtr::RuntimeClass());
  pmet2_ = NewVectorMember({this, "Pmet2", M::Denied, M::OutputVar, M::Normal});
  // Pmet2 has no update function of its own. It names Pmet as its source because one function
  // writes both.
  pmet2_->AddDependencyAndUpdateSource(pmet_);
  // Inverse dynamics is meaningless without gravity chosen by the model.
  if (VynObject* gravity = FindMemberByName(ACollectedStr("Gravity")))
    gravity->GetMemberAttributes().SetInitialisation(M::Obligatory);
  AddReferenceMember(GetInitialConditions(), inverseDynamics_->GetPreOperation(), false);
  AddReferenceMember(GetKinematics(), inverseDynamics_, false);
}

OsmiraStudy::~OsmiraStudy() = default;

// Resolves the metabolic model and sizes Pmet2 after the base class has loaded. The loop further
// down needs muscles_, so the object lists must be complete by then.
void OsmiraStudy::AfterLoad() {
  VynKinStudy::AfterLoad();
  // Reset first, so that a model that no longer names a metabolic model, or names an object of
  // another class, ends with null and not with the pointer of an earlier load.
  resolvedMetabolicModel_ = nullptr;
  if (metabolicModel_->GetData()->GetNumberOfElements() > 0) {
    VynObject* target = metabolicModel_->GetData()->At(0).object;
    if (target != nullptr && target->IsKindOf(VynMetabModelBase::RuntimeClass()))
      resolvedMetabolicModel_ = static_cast<VynMetabModelBase*>(target);
  }
  const int32_t models = metabolicModel2_->GetData()->GetNumberOfElements();
  // Three models give three elements. With no models there is still one, which UpdateMetabolism
  // sets to the total.
  const int32_t shape[] = {models > 0 ? models : 1, ADimensions::kTerminator};
  pmet2_->GetData()->SetDimensions(shape);
  pmet2_->SetAllElements(0.0);
  // The total reads each muscle's own power, so that comes first.
  for (VynMuscle* muscle : muscles_)
    if (auto* value = dynamic_cast<VynValue*>(muscle->FindMemberByName(ACollectedStr("Pmet"))))
      pmet_->AddDependency(value);
  // Closes the file of an earlier load even when no file name is given now, and before the same
  // file is opened again.
  equilEqExportStream_.reset();
  if (equilEqExportFileName_->IsDefinedInModel()) {
    const std::string path(equilEqExportFileName_->GetData()->GetCompletePath(0).Str());
    // Nothing is written yet: the file marks where the equations would go.
    if (!path.empty())
      equilEqExportStream_ = std::make_unique<std::ofstream>(std::filesystem::u8path(path), std::ios::trunc);
  }
}

// Must run before the objects are added again; otherwise a muscle would be listed twice and its
// power counted twice in the total. The lists hold plain pointers, so clearing them deletes no
// object.
void OsmiraStudy::ClearObjectLists() {
  VynKinStudy::ClearObjectLists();
  muscles_.clear();
  ligaments_.clear();
  activityConstraints_.clear();
}

// The tests are independent of each other, so an object that belongs to more than one of these
// classes enters more than one list.
void OsmiraStudy::AddObject(VynMechObject* object) {
  VynKinStudy::AddObject(object);
  if (object->IsKindOf(VynMuscle::RuntimeClass())) muscles_.push_back(static_cast<VynMuscle*>(object));
  if (object->IsKindOf(VynLigament::RuntimeClass())) ligaments_.push_back(static_cast<VynLigament*>(object));
  if (object->IsKindOf(VynForceConOnMuscleActivity::RuntimeClass()))
    activityConstraints_.push_back(static_cast<VynForceConOnMuscleActivity*>(object));
}

// Sizes the work arrays from the current muscles, segments and reactions, after the base class has
// set up its part. It must run again whenever one of those counts changes.
void OsmiraStudy::SetUpSystem() {
  VynKinStudy::SetUpSystem();
  // Six equations for each segment: two segments give 12.
  equationCount_ = 6 * GetSegments().size();
  const size_t components = GetNumberOfReactionComponents();
  // One value for each pair of muscle and equation. Ten muscles and two segments give 10 * 12 =
  // 120 values, and columnBlocks_ gets 10 * 2 = 20 flags, one for each pair of muscle and segment.
  muscleColumns_.assign(muscles_.size() * equationCount_, 0.0);
  columnBlocks_.assign(muscles_.size() * GetSegments().size(), 0);
  columnHolders_.assign(muscles_.size(), nullptr);
  // There is a separate array for each of the six kinds, and each has room for all components.
  for (int kind = 0; kind < 6; ++kind) reactionColumns_[kind].assign(components * equationCount_, 0.0);
  reachedGroups_.assign(ReachedGroupsPerRow(components) * equationCount_, 0);
  // The reactions and the segments they act on may have changed.
  filledKinds_.reserve(components);
  // The arrays have just been zeroed, so a flag left at true would pass zeros off as filled
  // columns.
  reactionColumnsFilled_ = false;
  // Reserves capacity without adding elements, so filling the list up to the number of muscles
  // later needs no new allocation.
  recruited_.reserve(muscles_.size());
  components_.reserve(components);
}

// Swapping with an empty temporary gives the memory back, whereas clear() would keep the capacity.
// SetUpSystem must run before the arrays are used again.
void OsmiraStudy::FreeWorkArrays() {
  VynKinStudy::FreeWorkArrays();
  std::vector<double>().swap(muscleColumns_);
  std::vector<uint8_t>().swap(columnBlocks_);
  std::vector<const VynObject*>().swap(columnHolders_);
  for (auto& columns : reactionColumns_) std::vector<double>().swap(columns);
  std::vector<uint8_t>().swap(reachedGroups_);
  // Falls together with the arrays, since a flag still true would claim columns that no longer
  // exist.
  reactionColumnsFilled_ = false;
}

// Going back to the load positions starts a new round, so both one-time messages may appear again.
void OsmiraStudy::ResetToLoadTimePositions() {
  VynKinStudy::ResetToLoadTimePositions();
  overConstraintWarningArmed_ = true;
  redundantReportArmed_ = true;
}

// Reads the flag and lowers it in one call, so the caller gets true at most once between two
// resets. Calling it uses up the warning, even if the caller then prints nothing.
bool OsmiraStudy::TakeOverConstraintWarning() {
  const bool armed = overConstraintWarningArmed_;
  overConstraintWarningArmed_ = false;
  return armed;
}

// Works like the warning above but with its own flag, so one message does not silence the other.
bool OsmiraStudy::TakeRedundantReactionReport() {
  const bool armed = redundantReportArmed_;
  redundantReportArmed_ = false;
  return armed;
}

void OsmiraStudy::SetMaxMuscleActivity(double value) { maxMuscleActivity_->SetAllElements(value); }
double OsmiraStudy::GetMaxMuscleActivity() const { return ValueOf(maxMuscleActivity_); }

// Writes Pmet and Pmet2 together. Pmet adds up the power already stored in the muscles' states,
// while Pmet2 computes the power again with each model of MetabolicModel2.
void OsmiraStudy::UpdateMetabolism() {
  double total = 0.0;
  for (VynMuscle* muscle : muscles_) total += muscle->GetState().pmet;
  pmet_->SetAllElements(total);
  const AObjectPtrData* models = metabolicModel2_->GetData();
  const int32_t count = models->GetNumberOfElements();
  // Without further models Pmet2 has the one element AfterLoad gave it, and that repeats the
  // total.
  if (count == 0) {
    pmet2_->SetAllElements(total);
    return;
  }
  const AObjectPtrData* lists = metabolicMuscles2_->GetData();
  for (int32_t i = 0; i < count; ++i) {
    double sum = 0.0;
    VynObject* object = models->At(i).object;
    // An empty entry or an object of another class leaves the sum at 0, so the later elements keep
    // their places.
    if (object != nullptr && object->IsKindOf(VynMetabModelBase::RuntimeClass())) {
      auto* model = static_cast<VynMetabModelBase*>(object);
      // The muscle entries go with the models by index. With three models and one entry, model 0
      // uses that entry, and models 1 and 2 find none and take all muscles.
      VynObject* chosen = i < lists->GetNumberOfElements() ? lists->At(i).object : nullptr;
      if (chosen == nullptr) {
        for (VynMuscle* muscle : muscles_) sum += PowerOf(model, muscle);
      } else if (chosen->IsKindOf(VynMuscle::RuntimeClass())) {
        sum = PowerOf(model, static_cast<VynMuscle*>(chosen));
      } else if (auto* pointers = dynamic_cast<VynObjectPtr*>(chosen)) {
        // Pointers that are null or lead to something other than a muscle are skipped. A muscle
        // named twice is added twice.
        for (int32_t k = 0; k < pointers->GetData()->GetNumberOfElements(); ++k)
          if (VynObject* m = pointers->GetData()->At(k).object; m != nullptr && m->IsKindOf(VynMuscle::RuntimeClass()))
            sum += PowerOf(model, static_cast<VynMuscle*>(m));
      }
    }
    // Stays within the array because AfterLoad sized it by the same number of models.
    pmet2_->GetData()->SetDouble(sum, i);
  }
}

// The first-generation study adds nothing but deprecated members here. No pointer is kept and no
// default is set, so they have no effect on the study.
OsmiraStudy1::OsmiraStudy1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMechStudy1(owner, name, std::move(attributes)) {
  // The one member of this list that a model is obliged to give.
  DeprecatedMember<VynMuscleRecruitmentSolver>(this, "RecruitmentSolver", M::Obligatory);
  DeprecatedMember<VynSwitch>(this, "RecruitmentIterativeMethod", M::Optional);
  DeprecatedMember<VynVar>(this, "RecruitmentLpPenalty", M::Optional);
  DeprecatedMember<VynVar>(this, "RecruitmentQpPenalty", M::Optional);
  DeprecatedMember<VynSwitch>(this, "ReduceEquilEq", M::Optional);
  DeprecatedMember<VynVar>(this, "ReactionForceLimit", M::Optional);
  DeprecatedMember<VynVar>(this, "StrongMuscleLimit", M::Optional);
  DeprecatedMember<VynVar>(this, "MuscleEliminationTol", M::Optional);
  DeprecatedMember<VynVar>(this, "ActivityLowerLimit", M::Optional);
  DeprecatedMember<VynFileVar>(this, "EquilEqExportFileName", M::Optional);
  // Declared as a denied output, like its counterpart in the newer study, but no function updates
  // it here.
  DeprecatedMember<VynVar>(this, "MaxMuscleActivity", M::Denied, M::OutputVar);
  // The solver settings are folders, so the helper marks their inner members as well.
  DeprecatedMember<VynOprSetNRSimplex>(this, "NRSimplex", M::Optional);
  DeprecatedMember<VynOprSetOOSolSimplex>(this, "OOSolSimplex", M::Optional);
  DeprecatedMember<VynOprSetOOSolQP>(this, "OOSolQP", M::Optional);
}

OsmiraStudy1::~OsmiraStudy1() = default;
