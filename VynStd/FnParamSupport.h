#pragma once
/// What the declarable filter, parametric and interpolation functions share:
/// the member creation of MemberCreation.h (NewMember), reading and writing
/// float member data, the enumeration classes whose states are global
/// constants, and turning the numerical side's messages into user messages
/// on the right member.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "VynScript/MemberCreation.h"
#include "VynStd/StdPlaceholders.h"
#include "math/FunMessage.h"

class AData;
class VynFloat;
class VynMatrix;
class VynValue;

namespace fnparam {

/// The elements of float data (empty for data of another type or none).
std::span<const double> FloatsOf(const AData* data);
std::span<const double> FloatsOf(const VynValue* value);
/// The first three elements of float data (a colour, a scale, a point);
/// fallback's element where the value has fewer.
std::array<double, 3> ThreeOf(const VynValue* value, const std::array<double, 3>& fallback = {0.0, 0.0, 0.0});
/// The extents of data without the terminator; empty for a scalar.
std::vector<int32_t> ExtentsOf(const AData* data);
/// Gives data the extents (a terminator is appended) and copies values in.
void SetFloats(AData& data, std::vector<int32_t> extents, std::span<const double> values);
/// The first element as an integer, or fallback for empty or other data.
int32_t IntOf(const VynValue* value, int32_t fallback);
/// Element 0 of a float or int value as a double, or fallback for empty or
/// other data.
double FloatOf(const VynValue* value, double fallback);
/// The integer state value of element index of an enumeration value.
int32_t EnumValueOf(const VynValue* value, int32_t index = 0);
/// Sets element index of an enumeration value to the allowed state whose
/// integer value is stateValue (nothing when the class has none).
void SetEnumValue(VynValue* value, int32_t stateValue, int32_t index = 0);
/// Sets a switch to On.
void SetSwitchOn(VynValue* value);

/// The global root's states of the names, in order, null-terminated, in a
/// buffer of names.size() + 1 entries; empty unless every name is found.
VynEnumState* const* FindGlobalStates(std::span<const char* const> names, VynEnumState** buffer);

/// Reports one message of the numerical side: a file message on the member
/// it names (with its line), any other on that member or, when it names
/// none, on function. Errors of type 5 are thrown.
void ReportFunMessage(VynFolder* function, const AMath::FunMsg& message);
/// Reports the messages in order (a thrown error ends the list).
void ReportFunMessages(VynFolder* function, const AMath::FunMsgList& messages);

}  // namespace fnparam
