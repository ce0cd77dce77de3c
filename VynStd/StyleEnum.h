#pragma once
/// The enumerations of the style members: float number styles, 3-D line
/// and cap styles, chart line styles and point markers. Their states are
/// global constants of the global root (made with the built-in functions),
/// so each class finds its list there by name; a new value is a scalar that
/// holds the first state.

#include "VynScript/EnumValue.h"
#include "VynStd/StdClassTable.h"

#define VYN_STYLE_ENUM_CLASS(Name)                                            \
  class Name : public VynEnum {                                               \
    VYN_RUNTIME_CLASS(Name)                                                   \
    Name(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes); \
    ~Name() override;                                                         \
    VynEnumState* const* GetStates() const override;                          \
  };

/// DecimalNumber, ScientificNumber, CompactNumber.
VYN_STYLE_ENUM_CLASS(VynEnumFloatNumberStyle)
/// Line3DCapStyleVoid, ...None, ...Disk, ...Cylinder, ...Ellipsoid, ...Arrow.
VYN_STYLE_ENUM_CLASS(VynEnumLine3DCapStyle)
/// Line3DStyleFull.
VYN_STYLE_ENUM_CLASS(VynEnumLine3DStyle)
/// LineStyleNone, LineStyleFull, LineStyleHidden.
VYN_STYLE_ENUM_CLASS(VynEnumLineStyle)
/// PointStyleNone, ...Box, ...Sphere, ...Star, ...Cross, ...Cross2.
VYN_STYLE_ENUM_CLASS(VynEnumPointMarkerStyle)

#undef VYN_STYLE_ENUM_CLASS
