#pragma once
/// The OpenGL entry points a chart draws its curves with, and the sink that
/// receives the points that carry point markers. The scene services fill
/// the table from the GL library of their rendering context; nothing below
/// them links GL, and without a complete table a chart draws nothing.

#include <cstdint>

class VynChartSerie;

/// The GL enumerants the chart passes (their values in the GL headers).
inline constexpr uint32_t kChartGLLineStrip = 0x0003;
inline constexpr uint32_t kChartGLLineStipple = 0x0B24;
/// Seven pixels drawn, nine left out: the pattern of hidden lines.
inline constexpr uint16_t kChartHiddenLinePattern = 0x007F;

/// A recorded point of a curve that carries a marker.
struct AChartMarker {
  const VynChartSerie* serie = nullptr;
  int32_t curve = 0;
  /// The state value of the curve's PointMarkers.Style (never PointStyleNone).
  int32_t style = 0;
  float size = 0.0f;
  /// The recorded row of the point.
  int32_t row = 0;
  /// The point in box coordinates.
  double point[3] = {0, 0, 0};
};

/// Functions with the signatures of the GL functions they stand for, so that
/// a host assigns glColor3dv, glLineWidth, ... directly.
struct AChartGLTable {
  void (*color3dv)(const double* rgb) = nullptr;
  void (*lineWidth)(float width) = nullptr;
  void (*enable)(uint32_t capability) = nullptr;
  void (*disable)(uint32_t capability) = nullptr;
  void (*lineStipple)(int32_t factor, uint16_t pattern) = nullptr;
  void (*begin)(uint32_t mode) = nullptr;
  void (*vertex3d)(double x, double y, double z) = nullptr;
  void (*end)() = nullptr;
  /// Optional: called for each marker point with markerContext; how a
  /// marker looks is the host's choice.
  void (*marker)(void* context, const AChartMarker& marker) = nullptr;
  void* markerContext = nullptr;

  /// Every GL function is present.
  bool IsComplete() const {
    return color3dv && lineWidth && enable && disable && lineStipple && begin && vertex3d && end;
  }
};

/// Installs the table every chart draws with (null: none). The table stays
/// the caller's and must outlive its installation.
void SetChartGLTable(const AChartGLTable* table);
const AChartGLTable* GetChartGLTable();
