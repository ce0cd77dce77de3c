#include "VynScript/MemberAttributes.h"

#include <map>
#include <mutex>
#include <unordered_set>

namespace {

using NameTable = std::map<int32_t, std::string>;

// Each table is built whole on its first use and kept until exit; never
// destroyed, so that names asked for during static destruction stay valid.
const NameTable& EvaluationMomentNames() {
  static const NameTable* table = new NameTable{
#define X(id, value, name) {value, name},
#include "VynScript/Parser/EvalMoments.def"
#undef X
  };
  return *table;
}

const NameTable& AppearanceNames() {
  static const NameTable* table = new NameTable{
#define X(id, value, name) {value, name},
#include "VynScript/AppearanceStates.def"
#undef X
  };
  return *table;
}

const NameTable& InitialisationNames() {
  static const NameTable* table = new NameTable{
#define X(id, value, name) {value, name},
#include "VynScript/InitialisationRules.def"
#undef X
  };
  return *table;
}

template <typename Code>
std::optional<Code> CodeOf(const NameTable& table, int64_t number) {
  if (number < INT32_MIN || number > INT32_MAX || !table.count(static_cast<int32_t>(number))) return std::nullopt;
  return static_cast<Code>(number);
}

}  // namespace

const std::string& GetEvaluationMomentName(TEvaluationMoment moment) { return EvaluationMomentNames().at(moment); }
const std::string& GetAppearanceName(TObjectAppearanceState appearance) { return AppearanceNames().at(appearance); }
const std::string& GetInitialisationName(TInitialisation initialisation) {
  return InitialisationNames().at(initialisation);
}

std::optional<TObjectAppearanceState> AppearanceFromNumber(int64_t number) {
  return CodeOf<TObjectAppearanceState>(AppearanceNames(), number);
}
std::optional<TInitialisation> InitialisationFromNumber(int64_t number) {
  return CodeOf<TInitialisation>(InitialisationNames(), number);
}

const std::string& AMemberAttributes::EmptyDescription() {
  static const std::string* empty = new std::string;
  return *empty;
}

const std::string* AMemberAttributes::KeepDescription(std::string text) {
  // Never destroyed, like the name tables: objects may outlive static
  // destruction's order.
  static auto* pool = new std::unordered_set<std::string>;
  static auto* lock = new std::mutex;
  const std::lock_guard<std::mutex> guard(*lock);
  return &*pool->insert(std::move(text)).first;
}
