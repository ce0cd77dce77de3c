/*
 * Gives the worker's codes their printed names and keeps the step bookkeeping of one control on
 * the stack. The name tables are expanded from .def lists, and one linear lookup serves them all.
 * A control counts its steps as status texts arrive; its description and dotted step path are
 * built from those counters.
 */
#include "console/WorkerControl.h"

#include <ostream>

#include "base/StrUtil.h"

namespace IOsmira {

namespace {

struct NamedCode {
  int32_t value;
  const char* name;
};

// An unknown value gives the empty text rather than null, which Describe relies on when it passes
// the result to a %s.
const char* FindName(const NamedCode* table, size_t count, int32_t value) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].value == value) return table[i].name;
  }
  return "";
}

constexpr NamedCode kRequestNames[] = {
#define REQUEST(id, value) {value, #id},
#include "console/WorkerNames.def"
#undef REQUEST
};
constexpr NamedCode kKindNames[] = {
#define KIND(id, value, name) {value, name},
#include "console/WorkerNames.def"
#undef KIND
};
constexpr NamedCode kStateNames[] = {
#define STATE(id, value, name) {value, name},
#include "console/WorkerNames.def"
#undef STATE
};
constexpr NamedCode kSubStateNames[] = {
#define SUBSTATE(id, value, name) {value, name},
#include "console/WorkerNames.def"
#undef SUBSTATE
};
constexpr NamedCode kEventNames[] = {
#define EVENT(id, value, name) {value, name},
#include "VynScript/ControlEvents.def"
#undef EVENT
};

}  // namespace

const char* RequestEventName(int32_t event) { return FindName(kRequestNames, std::size(kRequestNames), event); }
const char* ControlKindName(int32_t kind) { return FindName(kKindNames, std::size(kKindNames), kind); }
const char* ControlStateName(int32_t state) { return FindName(kStateNames, std::size(kStateNames), state); }
const char* ControlSubStateName(int32_t subState) {
  return FindName(kSubStateNames, std::size(kSubStateNames), subState);
}
const char* ControlEventName(int32_t event) { return FindName(kEventNames, std::size(kEventNames), event); }

AWorkerControl::AWorkerControl(AWorker* worker, TControlKind kind, TControlSubState subState, I2VynObject* object,
                               ACollectedStr name)
    : kind_(kind), subState_(subState), object_(object), name_(name), worker_(worker) {}

ACollectedStr AWorkerControl::Describe() const {
  const int step = stepIndex_ < 0 ? 0 : stepIndex_;
  std::string text;
  if (subStepCount_ == 0) {
    text = StrUtil::Format("%s (%i) : %s : %s", ControlKindName(kind_), step, name_.CStr(), ControlStateName(state_));
  } else {
    // With step 4 and a sub-step count of 23 the bracket reads (4:22).
    text = StrUtil::Format("%s (%i:%i) : %s : %s", ControlKindName(kind_), step, subStepCount_ - 1, name_.CStr(),
                           ControlStateName(state_));
  }
  return ACollectedStr::Get(text);
}

// Recurses down the unbroken run of operations before printing, so the outermost step comes first:
// step 2 below and step 3 here give 2.3.
void AWorkerControl::PrintStepPath(std::ostream& os) const {
  if (below_ && below_->kind_ == kKindVynOperation) {
    below_->PrintStepPath(os);
    os << '.';
  }
  os << (stepIndex_ < 1 ? 0 : stepIndex_);
}

void AWorkerControl::SetStepIndex(int32_t index) {
  stepIndex_ = index;
  statusText_.clear();
}

void AWorkerControl::ResetStep() {
  stepIndex_ = -1;
  statusText_.clear();
}

// From the reset index -1 the first text makes step 0 and the second step 1. With counting off,
// only the text changes.
void AWorkerControl::SetStatusText(const std::string& text) {
  if (stepCounting_) ++stepIndex_;
  statusText_ = text;
}

// These values repeat the field initialisers in the class, so a new field that belongs to a run
// needs a line here too.
void AWorkerControl::Reinitialise() {
  state_ = kStateInitial;
  ownedLevel_ = 0;
  stepCounting_ = true;
  echo_ = 1;
  stepIndex_ = -1;
  subStepCount_ = 0;
  statusText_.clear();
}

}  // namespace IOsmira
