// Sizing the mechanical system: counts, work arrays, dependency masks,
// update engines, reaction kinds and the model checks.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynScript/NameOf.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueCallback.h"
#include "VynScript/VynValueClasses.h"
#include "base/LogStream.h"
#include "base/LogSystem.h"

namespace {

// Counts the rows, coordinates and reaction components of the system, then sizes the arrays and
// builds the lookup tables that the solves read. SetUpSystem runs the whole sequence, with the
// sizes first because the tables are laid out by them. ClassifyReactions is also run by
// DoKineticAnalysis and refreshes the reaction kinds without a new set-up. Constraint rows come
// first, in the order of kinEqs_, with the segments' own rows after them, and the violation report
// numbers them the same way.
constexpr int32_t kHard = 7;
constexpr int32_t kSoft = 8;
// Own constraints of a segment: the Euler-parameter normalisation at
// position level, none at velocity level.
constexpr uint64_t kSegmentPosRows = 1;
constexpr uint64_t kSegmentVelRows = 0;

// Null covers both a missing member and one of another class; the class check is what makes the
// static_cast valid.
template <class T>
const T* MemberOf(const VynObject* object, const char* name) {
  VynObject* member = object->FindMemberByName(ACollectedStr(name));
  return member != nullptr && member->IsKindOf(T::RuntimeClass()) ? static_cast<const T*>(member) : nullptr;
}

std::string CompleteName(const VynObject* object) { return ATex::CompleteNameOf(object).GetCompleteName(); }

// Measures first and writes second: for "%i" with 42 the first call returns 2, the buffer gets 3
// characters to hold the terminator, and the result is cut back to 2. The arguments go through C
// varargs, so strings must be passed as c_str().
template <class... Args>
std::string Format(const char* format, Args... args) {
  const int size = std::snprintf(nullptr, 0, format, args...);
  std::string out(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, args...);
  out.resize(static_cast<size_t>(size));
  return out;
}

}  // namespace

// Swapping with an empty vector gives the memory back, which clear() would not do. sizes_ still
// describes the old arrays until SetUpSystem resets it.
void VynMechStudyBase::FreeWorkArrays() {
  for (auto& v : posWork_) std::vector<double>().swap(v);
  for (auto& v : intWork_) std::vector<int32_t>().swap(v);
  for (auto& v : equilibrium_) std::vector<double>().swap(v);
  for (auto& v : dependents_) std::vector<uint32_t>().swap(v);
  for (auto& v : dependentStarts_) std::vector<size_t>().swap(v);
  std::vector<double>().swap(constraintValues_);
  std::vector<double>().swap(rowBuffer_);
  std::vector<int32_t>().swap(rowComponent_);
  std::vector<int32_t>().swap(frameCounts_);
  std::vector<std::vector<int32_t>>().swap(frameSegments_);
  std::vector<double>().swap(appliedJacobian_);
  std::vector<double>().swap(rhs_);
  std::vector<int>().swap(kineticRows_);
  std::vector<int>().swap(kineticColumns_);
  std::vector<int32_t>().swap(reactionKind_);
  std::vector<int32_t>().swap(reactionIndex_);
  std::vector<double>().swap(blockScratch_);
}

void VynMechStudyBase::SetUpSystem() {
  FreeWorkArrays();
  AMechSystemSizes& s = sizes_;
  s = AMechSystemSizes{};
  s.nFixed = fixedFrames_.size();
  s.nSeg = segments_.size();
  s.nJoint = joints_.size();
  s.nDriver = drivers_.size();
  s.nKinEq = kinEqs_.size();
  s.nApplied = appliedForces_.size();
  s.nMeasure = measures_.size();
  // Two segments and constraints of 3 and 2 components give nPos = 2 + 5 = 7, nVel = 5 and maxRows
  // = 7.
  s.nPos = kSegmentPosRows * s.nSeg;
  s.nVel = kSegmentVelRows * s.nSeg;
  for (VynKinEq* constraint : kinEqs_) {
    const auto dim = static_cast<uint64_t>(constraint->GetDim());
    s.nPos += dim;
    s.nVel += dim;
    s.maxRows = std::max({s.maxRows, s.nPos, s.nVel});
  }
  for (size_t c = 0; c < kinEqs_.size(); ++c) {
    for (int32_t j = 0; j < kinEqs_[c]->GetDim(); ++j) {
      const int32_t type = kinEqs_[c]->GetCTypeValue(j);
      s.nHardPos += type == kHard;
      s.nHardVel += type == kHard;
      s.nSoftPos += type == kSoft;
      s.nSoftVel += type == kSoft;
    }
  }
  s.nHardPos += static_cast<int32_t>(kSegmentPosRows * s.nSeg);
  s.nHardVel += static_cast<int32_t>(kSegmentVelRows * s.nSeg);

  const size_t coords = 7 * s.nSeg;
  for (auto& v : posWork_) v.assign(coords + s.nPos, 0.0);
  constraintValues_.assign(s.nPos, 0.0);
  rowBuffer_.assign(s.maxRows, 0.0);
  rowComponent_.assign(s.nPos, 0);
  for (auto& v : intWork_) v.assign(coords + s.nPos, 0);
  frameCounts_.assign(s.nKinEq, 0);
  frameSegments_.assign(s.nKinEq, {});
  // Each constraint row gets its component number: sizes 3 and 2 give 0, 1, 2, 0, 1. The segments'
  // own rows at the end keep the 0 from assign.
  size_t row = 0;
  for (size_t c = 0; c < kinEqs_.size(); ++c) {
    for (int32_t j = 0; j < kinEqs_[c]->GetDim(); ++j) rowComponent_[row++] = j;
    const auto& frames = kinEqs_[c]->GetDependentFrames();
    frameCounts_[c] = static_cast<int32_t>(frames.size());
    for (VynRefFrame* frame : frames) {
      const auto found = std::find(segments_.begin(), segments_.end(), frame);
      // -1 marks a frame that is not one of the study's segments, so a reader must test for it
      // before indexing.
      frameSegments_[c].push_back(found == segments_.end() ? -1 : static_cast<int32_t>(found - segments_.begin()));
    }
  }
  blockScratch_.assign(6 * static_cast<size_t>(s.maxRows), 0.0);

  for (VynAppliedForce* force : appliedForces_) s.nAppliedDims += static_cast<uint64_t>(force->GetDim());
  for (VynReacForce* reaction : reactions_) s.nReac += static_cast<uint64_t>(reaction->GetDim());
  appliedJacobian_.assign(s.nAppliedDims * 6 * s.nSeg, 0.0);
  // The force solve works in place: the vector goes in with one entry per degree of freedom and
  // comes out with one per reaction component, so it needs the longer of the two.
  rhs_.assign(std::max<uint64_t>(6 * s.nSeg, s.nReac), 0.0);
  kineticRows_.assign(std::max<uint64_t>(6 * s.nSeg, s.nReac), 0);
  kineticColumns_.assign(std::max<uint64_t>(6 * s.nSeg, s.nReac), 0);
  // The equilibrium's dense arrays are sized by the inverse dynamics that
  // reads them: a kinematic study of a large model never needs them.
  for (auto& v : equilibrium_) std::vector<double>().swap(v);
  reactionKind_.assign(s.nReac, 0);
  reactionIndex_.assign(s.nReac, 0);
  BuildDependencyMasks();
  RegisterEngines();
  WriteModelWarnings(false);
  // The objects may have changed: what the steps keep is found again.
  forceArrays_.clear();
  reactionFirst_.clear();
  ClassifyReactions();
  // This check needs the kind counts that ClassifyReactions has just stored, so it cannot join the
  // earlier one.
  WriteModelWarnings(true);
  systemSetUp_ = true;
}

// Packs one list per object end to end. Object i owns the entries from starts[i] up to but not
// including starts[i + 1], so starts has one entry more than there are objects. Objects on
// segments {2, 0, 2} and {1} give dependents 0, 2, 1 and starts 0, 2, 3. The group numbers are the
// ones RegisterEngines uses for its engines.
void VynMechStudyBase::BuildDependencyMasks() {
  // A table of segments by address: looking each object's segments up in
  // the list made the set-up quadratic in the model's size.
  std::unordered_map<const VynSeg*, uint32_t> indexOf;
  indexOf.reserve(segments_.size());
  for (size_t i = 0; i < segments_.size(); ++i) indexOf.emplace(segments_[i], static_cast<uint32_t>(i));
  const auto build = [&](size_t group, const auto& objects) {
    std::vector<uint32_t>& dependents = dependents_[group];
    std::vector<size_t>& starts = dependentStarts_[group];
    dependents.clear();
    starts.assign(1, 0);
    // Each object's segments as ascending indices without repeats: the lists
    // the steps walk, of the size of the dependencies and not of segments
    // times objects.
    for (const auto* object : objects) {
      const size_t first = dependents.size();
      for (VynSeg* segment : object->GetSegments())
        if (const auto found = indexOf.find(segment); found != indexOf.end()) dependents.push_back(found->second);
      std::sort(dependents.begin() + static_cast<std::ptrdiff_t>(first), dependents.end());
      // unique drops only equal neighbours, so the sort has to come first.
      dependents.erase(std::unique(dependents.begin() + static_cast<std::ptrdiff_t>(first), dependents.end()),
                       dependents.end());
      starts.push_back(dependents.size());
    }
  };
  build(0, kinEqs_);
  build(1, appliedForces_);
  build(2, reactions_);
  build(3, measures_);
}

// New engines drop the registrations of an earlier set-up, and the measures' visited flags are
// cleared before the first tree is walked. In groups 0 to 2 the frame Jacobians of an object's
// tree are handed in before the object's own segment Jacobians; group 3 gets the frame Jacobians
// only.
void VynMechStudyBase::RegisterEngines() {
  for (auto& engine : engines_) engine = std::make_unique<AVynUpdateEngine>();
  for (VynKinMeasureBase* measure : measures_) measure->SetVisited(false);
  const auto group = [](AVynUpdateEngine& engine, const auto& objects) {
    for (VynKinMeasureBase* object : objects) {
      VynKinMeasureBase::MarkMeasureTree(object, engine, &VynKinMeasureBase::EvaluateFrameJacobians);
      engine.Register(object, &VynKinMeasureBase::EvaluateSegmentJacobians);
    }
  };
  group(*engines_[0], kinEqs_);
  group(*engines_[1], appliedForces_);
  group(*engines_[2], reactions_);
  for (VynKinMeasureBase* measure : measures_)
    VynKinMeasureBase::MarkMeasureTree(measure, *engines_[3], &VynKinMeasureBase::EvaluateFrameJacobians);
}

void VynMechStudyBase::WriteModelWarnings(bool reactions) const {
  const std::string name = CompleteName(this);
  if (!reactions) {
    // A segment needs 6 velocity rows and 7 position rows, one of which is its own, so 6
    // constraint components per segment satisfy both tests. This counts rows only; whether they
    // are independent shows in the rank found by the solve.
    if (sizes_.nVel < 6 * sizes_.nSeg || sizes_.nPos < 7 * sizes_.nSeg) {
      LogStream log(LogChan::SYSTEM.Warning);
      log << "Model Warning: Study '" << name
          << "' contains too few kinematic constraints to be kinematically determinate.\n";
    }
    return;
  }
  if (static_cast<uint64_t>(sizes_.kindCount[1]) > 6 * sizes_.nSeg) {
    LogStream log(LogChan::SYSTEM.Warning);
    log << "Model Warning: Study '" << name
        << "' contains more reaction forces than rigid-body degrees of freedom of the segments. ";
    log << "The model may be statically indeterminate. ";
    log << Format("There are %i reactions and only %i rigid body degrees of freedom. ", sizes_.kindCount[1],
                  static_cast<int>(6 * sizes_.nSeg));
    log << "\n";
  }
}

// Gives the place of the reaction's first component in the tables that run over all reactions:
// sizes 3 and 2 give 0 and 3. -1 means that ClassifyReactions has not recorded the reaction.
int64_t VynMechStudyBase::GetFirstReactionComponent(const VynReacForce* reaction) const {
  const auto found = reactionFirst_.find(reaction);
  return found == reactionFirst_.end() ? -1 : found->second;
}

// Gives each reaction component a kind and a running index within that kind. Kind 1 is on, 2 is on
// and listed in a force constraint's ForceArr, 3 non-negative, 4 non-positive, 5 force-dependent,
// and 0 the rest, such as off. Types On, Off, On give kinds 1, 0, 1 and indices 0, 0, 1.
// DoKineticAnalysis turns the index into a matrix column, so the numbering within a kind must have
// no gaps.
uint64_t VynMechStudyBase::ClassifyReactions() {
  fdReactions_.clear();
  fdRows_.clear();
  otherRows_.clear();
  // The kinetic analysis classifies in every step. The reactions, their
  // sizes and the constraints' members are fixed from one set-up to the
  // next, so the first components and the members are found once (set-up
  // clears both); the constraints' lists and the reactions' types are read
  // anew, since a step may change them. The scratch list keeps its
  // capacity, so that a step allocates nothing.
  if (forceArrays_.size() != forceConstraints_.size()) {
    // A constraint without ForceArr still adds a null entry, which keeps the two sizes equal and
    // spares later steps the search.
    forceArrays_.clear();
    for (VynMechObject* constraint : forceConstraints_)
      forceArrays_.push_back(MemberOf<VynObjectPtrArray>(constraint, "ForceArr"));
  }
  const bool mapped = reactionFirst_.size() == reactions_.size();
  if (!mapped) reactionFirst_.clear();
  int32_t met[6] = {0, 0, 0, 0, 0, 0};
  std::vector<const VynObject*>& constrained = constrainedScratch_;
  constrained.clear();
  for (const VynObjectPtrArray* forces : forceArrays_)
    for (int32_t i = 0; forces != nullptr && i < forces->GetData()->GetNumberOfElements(); ++i)
      constrained.push_back(forces->GetData()->At(i).object);
  size_t component = 0;
  for (VynReacForce* reaction : reactions_) {
    if (!mapped) reactionFirst_[reaction] = static_cast<int64_t>(component);
    const bool listed = std::find(constrained.begin(), constrained.end(), reaction) != constrained.end();
    for (int32_t b = 0; b < reaction->GetDim(); ++b, ++component) {
      int32_t kind = 0;
      const int32_t type = reaction->GetType(b);
      // Tested before the type, because a force-dependent component must itself be Off and would
      // otherwise end up as kind 0.
      if (reaction->IsForceDependent(b)) {
        if (type != VynReacForce::Off)
          VynErrorInObject_IncompleteCppCodedError(reaction->FindMemberByName(ACollectedStr("Type")),
                                                   "Reactions associated with kinematic constraints set to "
                                                   "'ForceDep' must be 'Off'",
                                                   5)
              .Raise();
        kind = 5;
        VynFolder* owner = reaction->GetOwner();
        auto* constraint =
            owner != nullptr && owner->IsKindOf(VynKinEq::RuntimeClass()) ? static_cast<VynKinEq*>(owner) : nullptr;
        fdReactions_.push_back({constraint, reaction, b});
      } else if (type == VynReacForce::On) {
        kind = listed ? 2 : 1;
      } else if (type == VynReacForce::NonNegative) {
        kind = 3;
      } else if (type == VynReacForce::NonPositive) {
        kind = 4;
      }
      reactionKind_[component] = kind;
      reactionIndex_[component] = met[kind]++;
    }
  }
  // The type's ForceDep state is found by name in the global root: once
  // here, not once per row.
  const VynEnumState* const forceDep = VynKinEqType::AllowedStates()[2];
  // Runs over the constraint components only, so the segments' own rows are in neither list.
  int32_t row = 0;
  for (size_t c = 0; c < kinEqs_.size(); ++c) {
    const AEnumData* types = kinEqs_[c]->GetCType()->GetData();
    for (int32_t j = 0; j < kinEqs_[c]->GetDim(); ++j, ++row)
      (types->At(j) == forceDep ? fdRows_ : otherRows_).push_back(row);
  }
  for (int k = 0; k < 6; ++k) sizes_.kindCount[k] = met[k];
  return component;
}

void VynMechStudyBase::ReportConstraintViolation(double tolerance) {
  LogStream log(LogChan::SYSTEM.Info);
  std::vector<double> values(sizes_.nPos, 0.0);
  GetConstraintPosValues(values.data());
  if (kinEqs_.empty()) {
    log << "No kinematic constraints (VynKinEq objects) found in the study.\n";
    return;
  }
  log << "Constraint violations for study '" << CompleteName(this) << "' : \n";
  int n = 0;
  for (size_t c = 0; c < kinEqs_.size(); ++c) {
    // n also counts components that are not reported, so a printed number is the row in values.
    // Constraints of 3 and 2 components take 0 to 4, and the segments go on from 5.
    for (int32_t j = 0; j < kinEqs_[c]->GetDim(); ++j, ++n) {
      const double error = std::fabs(values[static_cast<size_t>(n)]);
      if (tolerance < error && kinEqs_[c]->GetCTypeValue(j) == kHard)
        log << Format("Constraint #%i is above tolerance %g, error = %f, constr. #%i in '%s'.\n", n, tolerance, error,
                      j, CompleteName(kinEqs_[c]).c_str());
    }
  }
  for (VynSeg* segment : segments_) {
    double value = 0.0;
    // One double is enough because a segment has a single position row of its own, as
    // kSegmentPosRows says.
    segment->GetConstraintValues(&value);
    const double error = std::fabs(value);
    if (tolerance < error)
      log << Format("Constraint #%i is above tolerance %g, error = %f, segment constr. '%s'.\n", n, tolerance, error,
                    CompleteName(segment).c_str());
    ++n;
  }
}
