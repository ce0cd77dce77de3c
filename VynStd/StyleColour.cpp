#include "VynStd/StyleColour.h"

#include <algorithm>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/Parser/AData.h"
#include "VynStd/StdClassLibraryMessages.h"

VYN_IMPLEMENT_CLASS(VynRGBs)
VYN_IMPLEMENT_CLASS(VynRGB)

namespace {

constexpr int32_t kTriple[] = {3, -2};

}  // namespace

VynRGBs::VynRGBs(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynFloat(owner, name, std::move(attributes)) {}
VynRGBs::~VynRGBs() = default;

void VynRGBs::ValidateObject() {
  AData* data = GetData();
  const int32_t count = data->GetNumberOfElements();
  const int32_t rank = data->GetNumberOfDimensions();
  if (count > 0 && (rank == 0 || data->GetDimension(rank - 1) != 3)) AErrorInStyle_RGBsIllegalDimensions(this).Raise();
  double* colour = data->GetDoubleData();
  for (int32_t i = 0; i < count / 3; ++i, colour += 3) {
    double before[3];
    bool corrected = false;
    for (int32_t k = 0; k < 3; ++k) {
      // Written so that a NaN fails the test and is set to 1.
      if (colour[k] >= 0.0 && colour[k] <= 1.0) continue;
      if (!corrected) {
        std::copy(colour, colour + 3, before);
        corrected = true;
      }
      colour[k] = colour[k] < 0.0 ? 0.0 : 1.0;
    }
    if (corrected) AErrorInStyle_RGBValueOutOfRange(this, before, colour).Report();
  }
  VynFloat::ValidateObject();
}

VynRGB::VynRGB(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynRGBs(owner, name, std::move(attributes)) {
  GetData()->SetDimensions(kTriple);
}
VynRGB::~VynRGB() = default;

void VynRGB::SetColour(double red, double green, double blue) {
  AData* data = GetData();
  data->SetDouble(red, 0);
  data->SetDouble(green, 1);
  data->SetDouble(blue, 2);
}
