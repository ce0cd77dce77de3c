/*
 * Defines the style enumerations from tables of state names. One macro writes each class: the
 * constructor makes a scalar and hands it the state table, and GetStates turns the names into
 * state objects found in the global root. That lookup runs at creation and again at every later
 * GetStates call.
 */
#include "VynStd/StyleEnum.h"

#include <iterator>

#include "VynScript/ClassRecordImpl.h"
#include "VynStd/FnParamSupport.h"

namespace {

constexpr int32_t kScalar[] = {-2};

constexpr const char* kFloatNumberStates[] = {"DecimalNumber", "ScientificNumber", "CompactNumber"};
// The order counts: a new value holds the first state, here Void, and StyleFolder.cpp sets a cap's
// default by the number 1, the index of Line3DCapStyleNone.
constexpr const char* kLine3DCapStates[] = {"Line3DCapStyleVoid",     "Line3DCapStyleNone",      "Line3DCapStyleDisk",
                                            "Line3DCapStyleCylinder", "Line3DCapStyleEllipsoid", "Line3DCapStyleArrow"};
constexpr const char* kLine3DStates[] = {"Line3DStyleFull"};
constexpr const char* kLineStates[] = {"LineStyleNone", "LineStyleFull", "LineStyleHidden"};
constexpr const char* kPointMarkerStates[] = {"PointStyleNone", "PointStyleBox",   "PointStyleSphere",
                                              "PointStyleStar", "PointStyleCross", "PointStyleCross2"};

}  // namespace

// The global root may be replaced between loads, so each call looks the
// states up again (FindGlobalStates) into a buffer of the class's own.
#define VYN_STYLE_ENUM_IMPLEMENT(Name, States)                                   \
  VYN_IMPLEMENT_CLASS(Name)                                                      \
  Name::Name(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) \
      : VynEnum(owner, name, std::move(attributes), kScalar) {                   \
    SetStateTable(GetStates());                                                  \
  }                                                                              \
  Name::~Name() = default;                                                       \
  VynEnumState* const* Name::GetStates() const {                                 \
    static thread_local VynEnumState* states[std::size(States) + 1] = {};        \
    return fnparam::FindGlobalStates(States, states);                            \
  }

// The constructor's call to GetStates reaches the class's own version, because the object already
// has that type in the constructor body. Each class has one buffer per thread, a slot longer than
// its name table, and the next call there fills it again.
VYN_STYLE_ENUM_IMPLEMENT(VynEnumFloatNumberStyle, kFloatNumberStates)
VYN_STYLE_ENUM_IMPLEMENT(VynEnumLine3DCapStyle, kLine3DCapStates)
VYN_STYLE_ENUM_IMPLEMENT(VynEnumLine3DStyle, kLine3DStates)
VYN_STYLE_ENUM_IMPLEMENT(VynEnumLineStyle, kLineStates)
VYN_STYLE_ENUM_IMPLEMENT(VynEnumPointMarkerStyle, kPointMarkerStates)

#undef VYN_STYLE_ENUM_IMPLEMENT
