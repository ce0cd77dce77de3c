// The two listings of a study's mechanical system: the study's part of its
// object description, and the shorter listing of the model-information
// operation on the "SYSTEM" channel.
#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynScript/NameOf.h"
#include "VynStd/OperationBase.h"
#include "base/LogStream.h"

namespace {

// The index is also the printed section number, with 0 for the contents itself. Both listings loop
// over 1 to 3 for the contents lines and pass the same entries as step titles or headers, so
// adding a section means changing those loops too.
constexpr const char* kTitles[4] = {"Contents", "List of segments", "List of joints and kinematic constraints",
                                    "List of reaction forces"};
constexpr const char* kRule = "-------------------------------\n";

std::string Name(const VynObject* object) { return ATex::CompleteNameOf(object).GetCompleteName(); }
std::string ShortName(const VynObject* object) { return object->GetName().CStr(); }

// k must be 0 to 3, since it indexes kTitles unchecked; k = 2 gives the rule and then "2) List of
// joints and kinematic constraints:".
void Header(std::ostream& os, int k) { os << kRule << k << ") " << kTitles[k] << ":\n"; }

// Tallies constraint components by type. Add may be called repeatedly to sum several constraints,
// and each component lands in exactly one class, so total stays hard + soft + forceDep.
struct ATypeCount {
  int32_t total = 0, hard = 0, soft = 0, forceDep = 0;
  void Add(const VynKinEq* constraint) {
    for (int32_t j = 0; j < constraint->GetDim(); ++j) {
      ++total;
      // The force-dependent test comes first, so such a component is counted here whatever its
      // type value, even 7.
      if (constraint->IsForceDepType(j))
        ++forceDep;
      else if (constraint->GetCTypeValue(j) == 7)
        ++hard;
      else
        ++soft;
    }
  }
  // The breakdown appears once a component is not hard: six hard components print "6", while four
  // hard, one soft and one force-dependent print "6:4,1,1". An empty tally prints "0".
  void Write(std::ostream& os) const {
    os << total;
    if (hard < total) os << ":" << hard << "," << soft << "," << forceDep;
  }
};

bool IsJointConstraint(const VynKinEq* constraint) {
  const VynFolder* owner = constraint->GetOwner();
  return owner != nullptr && owner->IsKindOf(VynJoint::RuntimeClass());
}

// What remains after joints and drivers have been listed from their own lists. Without this filter
// their equations would enter the grand total twice.
bool IsOther(const VynKinEq* constraint) {
  return !IsJointConstraint(constraint) && !constraint->IsKindOf(VynKinEqDriver::RuntimeClass());
}

// Reads the current type of each component instead of the stored classification, so it gives a
// count before ClassifyReactions has run.
int32_t ActiveComponents(const VynReacForce* reaction) {
  int32_t active = 0;
  for (int32_t b = 0; b < reaction->GetDim(); ++b) active += reaction->GetType(b) != VynReacForce::Off ? 1 : 0;
  return active;
}

// The cast is unchecked and relies on joints_ holding only VynJoint objects. A joint without a
// constraint object counts as 0 equations.
int32_t JointEquations(const VynKinMeasureBase* joint) {
  const VynKinEq* constraint = static_cast<const VynJoint*>(joint)->GetConstraints();
  return constraint != nullptr ? constraint->GetDim() : 0;
}

// Adds no line end; callers put "\n" in the text themselves.
void Log(const std::string& text) { LogStream(LogChan::SYSTEM.Info) << text; }

}  // namespace

void VynMechStudyBase::WriteConstraintSegments(std::ostream& os, const VynKinMeasureBase* constraint) const {
  os << "Segments(" << constraint->GetSegments().size() << "):";
  for (const VynSeg* segment : constraint->GetSegments()) os << " " << ShortName(segment);
}

// Needs two passes because the summed count is printed ahead of the names: the first collects the
// matching constraints and their sum, the second writes each with its own count. A constraint
// between two segments shows up under both, so these counts do not add up to the system's total.
void VynMechStudyBase::WriteSegmentConstraints(std::ostream& os, const VynSeg* segment) const {
  ATypeCount all;
  std::vector<const VynKinEq*> kept;
  for (const VynKinEq* constraint : kinEqs_) {
    const auto& segments = constraint->GetSegments();
    if (std::find(segments.begin(), segments.end(), segment) == segments.end()) continue;
    kept.push_back(constraint);
    all.Add(constraint);
  }
  os << "Constraints(";
  all.Write(os);
  os << "):";
  for (const VynKinEq* constraint : kept) {
    ATypeCount own;
    own.Add(constraint);
    // A joint's constraint is shown under the joint's name. IsJointConstraint has already ruled
    // out a null owner.
    os << " " << ShortName(IsJointConstraint(constraint) ? constraint->GetOwner() : constraint) << "(";
    own.Write(os);
    os << ")";
  }
}

void VynMechStudyBase::PrintModelInfo(std::ostream& os) {
  os << kRule << "Mechanical System Infomation\n";
  Header(os, 0);
  for (int k = 1; k <= 3; ++k) os << k << ") " << kTitles[k] << "\n";
  Header(os, 1);
  for (size_t i = 0; i < segments_.size(); ++i) {
    os << i << ": " << Name(segments_[i]) << "  ";
    WriteSegmentConstraints(os, segments_[i]);
    os << "\n";
  }
  // The d.o.f. figure is 6 per listed segment before any constraint is subtracted, so 3 segments
  // give 18. Forgotten segments are not included.
  os << "\nNumber of constraints are given in parentheses as (Total) or by type as (Total:Hard,Soft,ForceDep).\n"
     << "Total number of rigid-body d.o.f.: " << 6 * segments_.size() << "\n";
  if (!forgotten_.empty()) {
    os << "\nThe following segments appear to be missing in the study\n";
    for (size_t i = 0; i < forgotten_.size(); ++i) os << i << ": " << Name(forgotten_[i]) << "\n";
  }
  Header(os, 2);
  os << "Joints:\n";
  if (joints_.empty()) os << "- none!\n";
  int64_t jointSum = 0, coordinateSum = 0, driverSum = 0, otherSum = 0;
  for (size_t i = 0; i < joints_.size(); ++i) {
    // Equations and coordinates are separate numbers: the first comes from the joint's constraint
    // object and goes into the constraint total, the second is the joint's own dimension as a
    // measure.
    const int32_t equations = JointEquations(joints_[i]);
    jointSum += equations;
    coordinateSum += joints_[i]->GetDim();
    os << i << ": " << Name(joints_[i]) << " (" << equations << "constr., " << joints_[i]->GetDim() << "coords.)  ";
    WriteConstraintSegments(os, joints_[i]);
    os << "\n";
  }
  os << "Total number of joint coordinates: " << coordinateSum << "\n\nDrivers:\n";
  if (drivers_.empty()) os << "- none!\n";
  for (size_t i = 0; i < drivers_.size(); ++i) {
    driverSum += drivers_[i]->GetDim();
    os << i << ": " << Name(drivers_[i]) << " (" << drivers_[i]->GetDim() << "constr.)  ";
    WriteConstraintSegments(os, drivers_[i]);
    os << "\n";
  }
  os << "\nOther:\n";
  // The printed number is the index in kinEqs_, so it has gaps where joint and driver constraints
  // are skipped.
  for (size_t i = 0; i < kinEqs_.size(); ++i) {
    if (!IsOther(kinEqs_[i])) continue;
    otherSum += kinEqs_[i]->GetDim();
    os << i << ": " << Name(kinEqs_[i]) << " (" << kinEqs_[i]->GetDim() << "constr.)  ";
    WriteConstraintSegments(os, kinEqs_[i]);
    os << "\n";
  }
  if (std::none_of(kinEqs_.begin(), kinEqs_.end(), IsOther)) os << "- none!\n";
  os << "\nTotal number of constraints:\nJoints:  " << jointSum << "\nDrivers: " << driverSum
     << "\nOther:   " << otherSum << "\nTotal:   " << jointSum + driverSum + otherSum << "\n";
  Header(os, 3);
  int64_t active = 0;
  // Before set-up this section lists no reactions and the total below reads 0.
  if (systemSetUp_) {
    for (size_t i = 0; i < reactions_.size(); ++i) {
      const int32_t own = ActiveComponents(reactions_[i]);
      active += own;
      os << i << ": " << Name(reactions_[i]) << " (" << own << " active of " << reactions_[i]->GetDim()
         << " reactions)  ";
      WriteConstraintSegments(os, reactions_[i]);
      os << "\n";
    }
    // Called for the classification it refreshes; its returned count is dropped, as the printed
    // total is the sum of ActiveComponents.
    ClassifyReactions();
  }
  os << "\nTotal number of active reaction and driver forces: " << active << "\n\n";
  // The qualified call bypasses virtual dispatch. Unqualified, it would reach this class's
  // override, which calls PrintModelInfo again without end.
  VynTimeStudy::WriteSystemDescription(os);
}

// Describing a study refreshes its reaction classification, a cache of the
// study's own; the model is not changed.
void VynMechStudyBase::WriteSystemDescription(std::ostream& os) const {
  // Casting const away is defined only because studies are not themselves created as const
  // objects; PrintModelInfo needs it for ClassifyReactions.
  const_cast<VynMechStudyBase*>(this)->PrintModelInfo(os);
}

// Each section is one BeginStep and EndStep pair, which must stay matched. Unlike PrintModelInfo
// it leaves out the segments of each constraint, the hard and soft breakdown and the forgotten
// segments.
void VynMechStudyBase::ListModelInformation(VynMechStudyBase* study, IOsmira::AWorkerControl* control,
                                            VynOperation* operation) {
  // Reading goes through this const reference; the pointer is kept for ClassifyReactions, which
  // changes the study.
  const VynMechStudyBase& s = *study;
  operation->BeginStep(control, kTitles[0]);
  for (int k = 1; k <= 3; ++k) Log(std::to_string(k) + ") " + kTitles[k] + "\n");
  operation->EndStep(control, nullptr, false);

  operation->BeginStep(control, kTitles[1]);
  for (size_t i = 0; i < s.segments_.size(); ++i) Log(std::to_string(i) + ": " + Name(s.segments_[i]) + "\n");
  Log("\n");
  Log("Total number of rigid-body d.o.f.: " + std::to_string(6 * s.segments_.size()) + "\n");
  operation->EndStep(control, nullptr, false);

  operation->BeginStep(control, kTitles[2]);
  int64_t jointSum = 0, coordinateSum = 0, driverSum = 0, otherSum = 0;
  Log("Joints:\n");
  if (s.joints_.empty()) Log("- none!\n");
  for (size_t i = 0; i < s.joints_.size(); ++i) {
    const int32_t equations = JointEquations(s.joints_[i]);
    jointSum += equations;
    coordinateSum += s.joints_[i]->GetDim();
    Log(std::to_string(i) + ": " + Name(s.joints_[i]) + " (" + std::to_string(equations) + "constr., " +
        std::to_string(s.joints_[i]->GetDim()) + "coords.)");
    Log("\n");
  }
  Log("Total number of joint coordinates: " + std::to_string(coordinateSum) + "\n");
  Log("\n");
  Log("Drivers:\n");
  if (s.drivers_.empty()) Log("- none!\n");
  for (size_t i = 0; i < s.drivers_.size(); ++i) {
    driverSum += s.drivers_[i]->GetDim();
    Log(std::to_string(i) + ": " + Name(s.drivers_[i]) + " (" + std::to_string(s.drivers_[i]->GetDim()) + "constr.)");
    Log("\n");
  }
  Log("\n");
  Log("Other:\n");
  // Set by the loop itself, which spares the second scan PrintModelInfo makes to decide on "-
  // none!".
  bool listed = false;
  for (size_t i = 0; i < s.kinEqs_.size(); ++i) {
    if (!IsOther(s.kinEqs_[i])) continue;
    listed = true;
    otherSum += s.kinEqs_[i]->GetDim();
    Log(std::to_string(i) + ": " + Name(s.kinEqs_[i]) + " (" + std::to_string(s.kinEqs_[i]->GetDim()) + "constr.)");
    Log("\n");
  }
  if (!listed) Log("- none!\n");
  Log("\n");
  Log("Total number of constraints:\n");
  Log("Joints:  " + std::to_string(jointSum) + "\n");
  Log("Drivers: " + std::to_string(driverSum) + "\n");
  Log("Other:   " + std::to_string(otherSum) + "\n");
  Log("Total:   " + std::to_string(jointSum + driverSum + otherSum) + "\n");
  operation->EndStep(control, nullptr, false);

  operation->BeginStep(control, kTitles[3]);
  int64_t active = 0;
  // Runs whether or not the system is set up, so its total can differ from PrintModelInfo's, which
  // stays 0 until then.
  for (size_t i = 0; i < s.reactions_.size(); ++i) {
    const int32_t own = ActiveComponents(s.reactions_[i]);
    active += own;
    Log(std::to_string(i) + ": " + Name(s.reactions_[i]));
    Log("(" + std::to_string(own) + " active of " + std::to_string(s.reactions_[i]->GetDim()) + " reactions)\n");
  }
  // The classification arrays exist only once the system is set up.
  if (study->IsSystemSetUp()) study->ClassifyReactions();
  Log("\n");
  Log("Total number of active reaction and driver forces: " + std::to_string(active) + "\n");
  // The last step passes true where the earlier ones pass false, so a section added after this one
  // has to take over that argument.
  operation->EndStep(control, nullptr, true);
}
