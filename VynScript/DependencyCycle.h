#pragma once
/// The search for a circular dependency among values: a path from a value
/// through the values its expression depends on back to the value itself.

#include <span>
#include <vector>

class VynValue;

/// What the cycle search reads of the value graph: the values a value's
/// defining expression depends on, in dependency order. The span stays valid
/// while the search runs.
class AValueDependencies {
 public:
  virtual ~AValueDependencies() = default;
  virtual std::span<const VynValue* const> GetDependencies(const VynValue& value) const = 0;
};

/// Looks, depth first and in dependency order, for a path from start back to
/// start of at least one step, and fills path with the first one found: start,
/// the values along it, start again (a value depending on itself gives start
/// twice). Each value is entered at most once, so the search ends on every
/// graph, cycles that avoid start included, in time linear in the values and
/// dependencies it reaches. Returns false, with path empty, when there is none.
bool FindDependencyCycle(const VynValue& start, const AValueDependencies& graph, std::vector<const VynValue*>& path);
