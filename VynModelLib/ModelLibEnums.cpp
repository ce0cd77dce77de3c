/*
 * Builds the name tables, the class code and the start-up states of the enumerations by including
 * one .def file several times, with the row macros defined differently before each pass. The first
 * two passes give the name lists and kStartupStates, the last the constructors and Table(), which
 * looks its states up by those names. CreateModelLibStates puts the start-up states into a global
 * root.
 */
#include "VynModelLib/ModelLibEnums.h"

#include <iterator>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFolder.h"
#include "VynStd/FnParamSupport.h"

namespace {

constexpr int32_t kScalar[] = {-2};

// The names of each class's states, in list order.
#define ML_STATE(name, value) #name,
#define ML_ROOT_STATE(name) #name,
#define ML_STATE_NAMES(Class, StateList, States) constexpr const char* k##Class##Names[] = {States};
#define ML_STARTUP_ENUM ML_STATE_NAMES
#define ML_ROOT_ENUM ML_STATE_NAMES
#include "VynModelLib/ModelLibEnums.def"
#undef ML_STATE_NAMES
#undef ML_STATE
#undef ML_ROOT_STATE

// A state's number comes from its row and not from its place in the list, so ML_STATE(Sample, 3)
// gives {"Sample", 3} wherever it stands.
constexpr AModelLibState kStartupStates[] = {
#define ML_STATE(name, value) {#name, value},
#define ML_STARTUP_ENUM(Class, StateList, States) States
#include "VynModelLib/ModelLibEnums.def"
#undef ML_STATE
};

}  // namespace

// An enumeration value is a scalar from the start, so that it holds the
// first state before any expression gives it one; the one built on
// VynEnumVar gets that shape from its parent part.
#define ML_ENUM_IMPLEMENT_SHAPED(Class, ...)                                             \
  VYN_IMPLEMENT_CLASS(Class)                                                             \
  Class::Class(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)       \
      : VynClassRow<Class>::ParentType(owner, name, std::move(attributes) __VA_ARGS__) { \
    SetStateTable(Table());                                                              \
  }                                                                                      \
  Class::~Class() = default;                                                             \
  VynEnumState* const* Class::Table() {                                                  \
    static thread_local VynEnumState* states[std::size(k##Class##Names) + 1] = {};       \
    return fnparam::FindGlobalStates(k##Class##Names, states);                           \
  }
// The empty second argument makes __VA_ARGS__ begin with a comma, so kScalar follows attributes as
// one more constructor argument. Table() keeps one slot more than there are names, for the ending
// null: three names take four slots.
#define ML_ENUM_IMPLEMENT(Class, StateList, States) ML_ENUM_IMPLEMENT_SHAPED(Class, , kScalar)
#define ML_ENUM_VAR_IMPLEMENT(Class, StateList, States) ML_ENUM_IMPLEMENT_SHAPED(Class)
#define ML_STARTUP_ENUM ML_ENUM_IMPLEMENT
#define ML_ROOT_ENUM ML_ENUM_IMPLEMENT
#define ML_ROOT_ENUM_VAR ML_ENUM_VAR_IMPLEMENT
#include "VynModelLib/ModelLibEnums.def"
#undef ML_ENUM_IMPLEMENT
#undef ML_ENUM_VAR_IMPLEMENT
#undef ML_ENUM_IMPLEMENT_SHAPED

std::span<const AModelLibState> GetModelLibStartupStates() { return kStartupStates; }

void CreateModelLibStates(VynFolder* global) {
  if (!global) return;
  for (const AModelLibState& row : kStartupStates) {
    const ACollectedStr& name = ACollectedStr::Get(row.name);
    // A member of that name that is no VynEnumState does not count as present.
    if (dynamic_cast<VynEnumState*>(global->FindMemberByName(name))) continue;
    auto* state = new VynEnumState(global, name, row.value);
    state->SetRuntimeClass(VynEnumState::RuntimeClass());
  }
}
