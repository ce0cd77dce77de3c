/*
 * Creates colour values and keeps their components in [0, 1]. Setting a colour only stores the
 * numbers; the check in VynRGBs later tests the shape, corrects the triples in place and reports
 * each correction. A single colour inherits that check and merely fixes its shape at creation.
 */
#include "VynStd/StyleColour.h"

#include <algorithm>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/ADimensions.h"
#include "VynScript/Parser/TypedData.h"
#include "VynStd/StdClassLibraryMessages.h"

VYN_IMPLEMENT_CLASS(VynRGBs)
VYN_IMPLEMENT_CLASS(VynRGB)

namespace {

constexpr int32_t kTriple[] = {3, -2};

bool InUnitRange(double component) { return component >= 0.0 && component <= 1.0; }

}  // namespace

VynRGBs::VynRGBs(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynFloat(owner, name, std::move(attributes)) {}
VynRGBs::~VynRGBs() = default;

void VynRGBs::ValidateObject() {
  // Run after every update of a run-time colour, so the float data is read
  // directly rather than through the data interface's type-checked calls.
  AFloatData& data = *VynFloat::GetData();
  const ADimensions& shape = *data.GetDimensions();
  const int32_t count = shape.GetElementCount();
  const int32_t rank = shape.GetDimensionCount();
  // The last extent decides, not the element count: {2, 3} is two triples, while {3, 2} is refused
  // although it also has 6 elements. Testing for rank 0 first keeps the index rank - 1 from going
  // negative.
  if (count > 0 && (rank == 0 || shape.GetExtents()[rank - 1] != 3)) AErrorInStyle_RGBsIllegalDimensions(this).Raise();
  double* colour = static_cast<double*>(data.GetElements());
  for (int32_t i = 0; i < count / 3; ++i, colour += 3) {
    // Written so that a NaN fails the test and is set to 1.
    if (InUnitRange(colour[0]) && InUnitRange(colour[1]) && InUnitRange(colour[2])) continue;
    // The given values are kept for the notice because the correction overwrites them: (-0.2, 0.5,
    // NaN) is reported together with (0, 0.5, 1).
    double before[3];
    std::copy(colour, colour + 3, before);
    for (int32_t k = 0; k < 3; ++k)
      if (!InUnitRange(colour[k])) colour[k] = colour[k] < 0.0 ? 0.0 : 1.0;
    AErrorInStyle_RGBValueOutOfRange(this, before, colour).Report();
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
