#include "VynStd/OutputFileNumbers.h"

#include "VynScript/MemberCreation.h"
#include "VynStd/StyleNumeric.h"

namespace {

constexpr int32_t kDigits = 15;
// Room for the sign, the leading digit, the point and the exponent.
constexpr int32_t kWidth = kDigits + 8;

}  // namespace

VynStyleNumeric1f* NewOutputNumberFormat(VynFolder* owner) {
  auto* format =
      NewMember<VynStyleNumeric1f>({owner, "NumberFormat", AMemberAttributes::Optional, AMemberAttributes::Const});
  format->SetFormatDefaults(kDigits, kWidth, AFloatNumberStyle::ScientificNumber);
  // Objects made outside a load are written with these defaults too.
  format->ReconcileFormat();
  return format;
}

std::string GetNumberFormatText(const VynStyleNumeric1f* format) { return format->GetFormatText(); }

const ANumberStyle* GetOutputNumberStyle(const VynStyleNumeric1f* format) { return format; }

std::string FormatOutputNumber(const VynStyleNumeric1f* format, double value) { return format->Format(value); }
