#include "VynStd/StyleColour.h"

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/Parser/AData.h"

VYN_IMPLEMENT_CLASS(VynRGBs)
VYN_IMPLEMENT_CLASS(VynRGB)

namespace {

constexpr int32_t kTriple[] = {3, -2};

}  // namespace

VynRGBs::VynRGBs(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynFloat(owner, name, std::move(attributes)) {}
VynRGBs::~VynRGBs() = default;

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
