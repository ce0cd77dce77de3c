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
#define X(value, name) {value, name},
#include "VynScript/EvalMoments.def"
#undef X
  };
  return *table;
}

const NameTable& AppearanceNames() {
  static const NameTable* table = new NameTable{
#define X(value, name) {value, name},
#include "VynScript/AppearanceStates.def"
#undef X
  };
  return *table;
}

const NameTable& InitialisationNames() {
  static const NameTable* table = new NameTable{
#define X(value, name) {value, name},
#include "VynScript/InitialisationRules.def"
#undef X
  };
  return *table;
}

}  // namespace

const std::string& GetEvaluationMomentName(int32_t moment) { return EvaluationMomentNames().at(moment); }
const std::string& GetAppearanceName(int32_t appearance) { return AppearanceNames().at(appearance); }
const std::string& GetInitialisationName(int32_t initialisation) { return InitialisationNames().at(initialisation); }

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
