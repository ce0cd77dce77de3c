#pragma once
/// The output modes every text rendering takes, one row each in
/// OutputModes.def. Kept apart from the text pieces so that a signature can
/// name a mode without them.

#include <cstdint>
#include <optional>

namespace ATex {

/// A value outside the table renders as kModePlain.
enum TOutputMode : int32_t {
#define X(id, value) id = value,
#include "base/OutputModes.def"
#undef X
};

/// Every mode of the table, in ascending order of value.
inline constexpr TOutputMode kOutputModes[] = {
#define X(id, value) id,
#include "base/OutputModes.def"
#undef X
};

/// The mode of a number that comes from outside the program (a host, a
/// script value); nothing when the number names no mode of the table.
constexpr std::optional<TOutputMode> OutputModeFromNumber(int64_t number) {
  switch (number) {
#define X(id, value) \
  case value:        \
    return id;
#include "base/OutputModes.def"
#undef X
    default:
      return std::nullopt;
  }
}

}  // namespace ATex
