#pragma once
/// The parts a chart is assembled from: the common base of every chart
/// folder, the chart's style folder and legend, the texts of chart and axis
/// titles, the cursor each series carries and the plotting-area style.

#include <cstdint>

#include "VynScript/EnumValue.h"
#include "VynStd/StyleFolder.h"

class VynChartSerie;
class VynIntArray;
class VynStringVar;
class VynSwitch;
class VynSwitchVar;
class VynVec3;

/// Integer values of the plotting-area styles.
enum class AChartStyle : int32_t { CartesianChart2D = 0, CartesianChart3D = 1 };

/// Plotting-area style: CartesianChart2D, CartesianChart3D.
class VynChartStyle : public VynEnum {
  VYN_RUNTIME_CLASS(VynChartStyle)

  VynChartStyle(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynChartStyle() override;
  VynEnumState* const* GetStates() const override;
};

/// The base of every chart part; no members.
class VynChartObject : public VynStyleDraw {
  VYN_RUNTIME_CLASS(VynChartObject)

  VynChartObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynChartObject() override;
};

/// A shown text: Visible (On) and Font.
class VynChartText : public VynChartObject {
  VYN_RUNTIME_CLASS(VynChartText)

  VynChartText(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynChartText() override;

  VynSwitchVar* GetVisible() const { return visible_; }
  VynStyleFont3DView* GetFont() const { return font_; }

 private:
  VynSwitchVar* visible_;
  VynStyleFont3DView* font_;
};

/// A shown text with its string Text ("").
class VynChartTextField : public VynChartText {
  VYN_RUNTIME_CLASS(VynChartTextField)

  VynChartTextField(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynChartTextField() override;

  VynStringVar* GetText() const { return text_; }
  /// The string ("" without an element).
  const char* GetTextString() const;
  /// Writes the string only when it differs, so an unchanged title costs
  /// no allocation.
  void SetTextString(const char* text);

 private:
  VynStringVar* text_;
};

/// The chart's Style folder.
class VynChartStyleFolder : public VynChartObject {
  VYN_RUNTIME_CLASS(VynChartStyleFolder)

  VynChartStyleFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynChartStyleFolder() override;

  VynChartStyle* GetStyle() const { return style_; }
  VynVec3* GetSizes() const { return sizes_; }
  VynSwitchVar* GetAutoSizes() const { return autoSizes_; }
  VynSwitchVar* GetAutoPosition() const { return autoPosition_; }
  VynSwitchVar* GetLinkCursors() const { return linkCursors_; }
  VynStyleDrawLine* GetAxes() const { return axes_; }
  VynChartTextField* GetTitle() const { return title_; }
  VynStyleFont3DView* GetMessageFont() const { return messageFont_; }

 private:
  VynChartStyle* style_;
  VynVec3* sizes_;
  VynSwitchVar* autoSizes_;
  VynSwitchVar* autoPosition_;
  VynSwitchVar* linkCursors_;
  VynStyleDrawLine* axes_;
  VynChartTextField* title_;
  VynStyleFont3DView* messageFont_;
};

/// The chart's Legend folder: Visible (a VynSwitch, Off).
class VynChartLegendFolder : public VynChartObject {
  VYN_RUNTIME_CLASS(VynChartLegendFolder)

  VynChartLegendFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynChartLegendFolder() override;

  VynSwitch* GetVisible() const { return visible_; }

 private:
  VynSwitch* visible_;
};

/// The Cursor folder of a series: per abscissa (0 primary, 1 secondary) the
/// active abscissa, the data index and how many points to show around it.
/// A linked cursor moves together with the cursor it is linked to.
class VynChartCursor : public VynChartObject {
  VYN_RUNTIME_CLASS(VynChartCursor)

  VynChartCursor(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynChartCursor() override;

  /// Element i of the member; 0 when i is not 0 or 1 or the member holds
  /// no element i.
  int32_t GetAbsIndex(int32_t i) const;
  int32_t GetPreVisualize(int32_t i) const;
  int32_t GetPostVisualize(int32_t i) const;
  /// The index of the last cursor of the link chain, also stored in every
  /// cursor of the chain on the way. A chain that comes back to a cursor
  /// stops there.
  int32_t GetDataIndex(int32_t i);
  /// Sets DataIndex[i] of every cursor of the link chain; false and no
  /// change for an index outside the array.
  bool SetDataIndex(int32_t i, int32_t value);
  bool SetLinkedCursor(VynChartCursor* cursor);
  VynChartCursor* GetLinkedCursor() const { return linked_; }
  /// The owner as a series, or null.
  VynChartSerie* GetSerie() const;

  VynSwitchVar* GetVisible() const { return visible_; }
  VynIntArray* GetAbsIndexArray() const { return absIndex_; }
  VynIntArray* GetDataIndexArray() const { return dataIndex_; }

 private:
  /// Fills chain with this cursor and the cursors it links to, each once;
  /// the count.
  int32_t CollectChain(VynChartCursor** chain, int32_t capacity);

  VynSwitchVar* visible_;
  VynIntArray* absIndex_;
  VynIntArray* dataIndex_;
  VynIntArray* preVisualize_;
  VynIntArray* postVisualize_;
  VynChartCursor* linked_ = nullptr;
};
