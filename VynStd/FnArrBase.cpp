/*
 * Implements the helpers with which the array built-ins create members, size results, copy
 * elements and report errors. A result passes through two steps in a fixed order: FitsElementRange
 * proves that the extents fit into 32 bits, then SetExtents checks the memory and reshapes the
 * data. After that CopyBlock can fill it. The report functions end by raising an error and do not
 * return to their caller.
 */
#include "VynStd/FnArrBase.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "base/StrUtil.h"
#include "base/UsrMsg.h"

VynFloatVar* CreateFloatVarMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return NewMember<VynFloatVar>(owner, name, std::move(attributes));
}

VynIntArray* CreateIntArrayMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return NewMember<VynIntArray>(owner, name, std::move(attributes));
}

VynIntVar* CreateIntVarMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return NewMember<VynIntVar>(owner, name, std::move(attributes));
}

AMemberAttributes DeniedAttributes(TEvaluationMoment moment) {
  return AMemberAttributes(AMemberAttributes::Denied, moment, AMemberAttributes::Normal);
}

namespace arrfn {

// Works from the last extent forward so that the strides are checked as well as the total. {0,
// 65536, 65536} is refused although it holds no elements, because its trailing product is 2^32. An
// empty list, a scalar, passes with product 1.
bool FitsElementRange(const std::vector<int64_t>& extents) {
  int64_t product = 1;
  for (auto it = extents.rbegin(); it != extents.rend(); ++it) {
    if (*it < 0 || *it > kMaxElements) return false;
    product *= *it;  // both factors are at most 2^31: no 64-bit overflow
    if (product > kMaxElements) return false;
  }
  return true;
}

double AllocatableBytes() {
  const double page = static_cast<double>(sysconf(_SC_PAGESIZE));
  double bytes = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * page;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    // The first number of statm is the address space held, in pages.
    double held = 0.0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      unsigned long long pages = 0;
      if (std::fscanf(statm, "%llu", &pages) == 1) held = static_cast<double>(pages) * page;
      std::fclose(statm);
    }
    // The smaller bound wins: with 16 GB of memory, a 4 GB limit and 1 GB held, the answer is 3
    // GB. A process already above its limit gets 0 and not a negative number.
    bytes = std::min(bytes, std::max(0.0, static_cast<double>(limit.rlim_cur) - held));
  }
  return bytes;
}

namespace {

[[noreturn]] void ReportNoMemory(const VynObject* owner, int64_t count, double bytes, double allocatable) {
  const std::string text =
      StrUtil::Format(kResultNoMemory, static_cast<long long>(count), bytes / 1e6, allocatable / 1e6);
  VynErrorInObject_IncompleteCppCodedError(owner, text.c_str(), 5).Raise();
}

// Below this the allocation is simply tried: the memory left is read from
// the system only for results that may not fit.
constexpr double kCheckedFromBytes = 64e6;

}  // namespace

void SetExtents(const VynObject* owner, AData& data, const std::vector<int64_t>& extents) {
  std::vector<int32_t> list;
  list.reserve(extents.size() + 1);
  int64_t count = 1;
  for (int64_t extent : extents) {
    // This narrowing and the 64-bit product below lose nothing only because the caller has tested
    // the extents with FitsElementRange.
    list.push_back(static_cast<int32_t>(extent));
    count *= extent;
  }
  list.push_back(ADimensions::kTerminator);
  const double bytes = static_cast<double>(count) * data.GetElementSize();
  // For 8-byte elements, 8,000,000 of them make exactly 64e6 bytes and are simply tried; one more
  // element brings in the check.
  if (bytes > kCheckedFromBytes) {
    const double allocatable = AllocatableBytes();
    if (bytes > allocatable) ReportNoMemory(owner, count, bytes, allocatable);
  }
  // The storage is sized before the shape changes: a failed allocation
  // leaves both as they were.
  try {
    data.SetDimensions(list.data());
  } catch (const std::bad_alloc&) {
    // The memory is read here again because a result below the threshold fails without having been
    // measured before.
    ReportNoMemory(owner, count, bytes, AllocatableBytes());
  }
}

std::vector<int32_t> ExtentsOf(const AData& data) {
  const std::vector<int32_t>& extents = data.GetDimensions()->GetExtents();
  const int32_t n = data.GetDimensions()->GetDimensionCount();
  // The list is cut to the dimension count, so entries stored behind the last real extent do not
  // reach the caller.
  return std::vector<int32_t>(extents.begin(), extents.begin() + std::min<size_t>(n, extents.size()));
}

void CopyBlock(AData& out, int32_t at, const AData& source) {
  const int32_t count = source.GetNumberOfElements();
  if (count > 0) out.CopyElements(source.GetElements(), at, 0, count);
}

// Data without elements reads as 0 here, whereas ReadFirstNumber raises an error for it.
int32_t ReadInt(const AData& data) { return data.GetNumberOfElements() > 0 ? ElementsOf<int32_t>(data)[0] : 0; }

double ReadFirstNumber(const VynFunction* function, const AExpression3Gen* call, const AData& data,
                       int32_t argumentNumber) {
  if (data.GetNumberOfElements() < 1)
    AErrorInFunction_General(function, call, kEmptyArgument, argumentNumber, &data).Raise();
  // Only Int data is told apart; data of another type code is read as doubles, so String or
  // pointer data must not be passed in.
  if (data.GetTypeCode() == kAIntDataCode) return ElementsOf<int32_t>(data)[0];
  return ElementsOf<double>(data)[0];
}

void ReportIntRange(const VynMonoFunction* signature, int32_t argumentIndex, std::optional<int64_t> lower,
                    std::optional<int64_t> upper) {
  auto clamp = [](const std::optional<int64_t>& limit) {
    // An upper limit of 3000000000 is passed on as 2147483647. A missing limit becomes 0, which
    // carries no meaning because the flags in the call below mark that side as unbounded.
    return limit ? static_cast<int32_t>(std::clamp<int64_t>(*limit, INT32_MIN, INT32_MAX)) : 0;
  };
  AErrorInObject_IntegerValueOutOfRange(signature, argumentIndex, clamp(lower), true, true, clamp(upper),
                                        !lower.has_value(), !upper.has_value())
      .Raise();
}

void ReportSignatureError(const VynMonoFunction* signature, const char* text) {
  VynErrorInObject_IncompleteCppCodedError(signature, text, 5).Raise();
}

}  // namespace arrfn
