#pragma once
/// Style folders: the settings that say how something is drawn or printed
/// (lines and caps, markers, surfaces, materials, fonts). They are system
/// folders that other classes create as members; a model assigns their
/// members, and may declare the two material styles itself. The number
/// formats derive from VynStyle too (StyleNumeric.h).
///
/// The script core's placeholder list includes this header, so it may only
/// include the object model, never PlaceholderClasses.h.

#include <cstdint>
#include <vector>

#include "VynScript/SystemFolder.h"
#include "VynStd/StdClassTable.h"

/// The base of every style folder; declares no members.
class VynStyle : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynStyle)

  VynStyle(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynStyle() override;

  /// The folder check of VynFolder; every style calls it after its own.
  void ValidateObject() override;
};

/// The base of the drawing styles.
class VynStyleDraw : public VynStyle {
  VYN_RUNTIME_CLASS(VynStyleDraw)

  VynStyleDraw(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynStyleDraw() override;

  /// Called on every drawing style of a loaded model before the drawings
  /// update; nothing in the system's own styles.
  virtual void PrepareDrawing() {}
};

/// What the scene's line drawings read of a cap style after its check:
/// plain pointers into the members' data, valid until the next check.
struct ALineCapRecord {
  uint64_t count = 0;
  int32_t* styleValues = nullptr;  // count integer values of the Style states
  double* colour = nullptr;        // 3 doubles
  double* thickness = nullptr;
  double* length = nullptr;
};

/// What the scene's line drawings read of a line style after its check.
struct ALineRecord {
  int32_t styleValue = 0;
  int32_t* styleValues = nullptr;  // the address of styleValue
  double* colour = nullptr;        // 3 doubles
  double* thickness = nullptr;
  ALineCapRecord* startCap = nullptr;  // null without caps
  ALineCapRecord* endCap = nullptr;
};

/// A 3-D line: Style, Thickness (1.0, must be positive), RGB (black).
class VynStyleDrawLine : public VynStyleDraw {
  VYN_RUNTIME_CLASS(VynStyleDrawLine)

  VynStyleDrawLine(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynStyleDrawLine() override;

  /// Refuses a Thickness not above 0, then the base check, then fills the
  /// line record.
  void ValidateObject() override;

  VynEnumLine3DStyle* GetStyle() const { return style_; }
  VynVar* GetThickness() const { return thickness_; }
  VynRGB* GetRGB() const { return rgb_; }
  const ALineRecord& GetLineRecord() const { return record_; }

 protected:
  ALineRecord record_;

 private:
  VynEnumLine3DStyle* style_;
  VynVar* thickness_;
  VynRGB* rgb_;
};

/// A cap at one end of a line; its owner must be a line style. Members not
/// set by the model take their values from the owning line at the check.
class VynStyleDrawLineCap : public VynStyleDraw {
  VYN_RUNTIME_CLASS(VynStyleDrawLineCap)

  VynStyleDrawLineCap(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynStyleDrawLineCap() override;

  /// At Const, before the model's values: a Style the model sets may be an
  /// array of cap styles, so it drops its scalar shape for the model's.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// Fills the defaults from the owning line, runs the base check and
  /// rebuilds the cap record.
  void ValidateObject() override;

  VynEnumLine3DCapStyle* GetStyle() const { return style_; }
  VynRGB* GetRGB() const { return rgb_; }
  VynVar* GetThickness() const { return thickness_; }
  VynVar* GetLength() const { return length_; }
  const ALineCapRecord& GetCapRecord() const { return record_; }
  ALineCapRecord* UpdCapRecord() { return &record_; }

 private:
  void FillDefaultsFromLine();

  VynEnumLine3DCapStyle* style_;
  VynRGB* rgb_;
  VynVar* thickness_;
  VynVar* length_;
  std::vector<int32_t> styleValues_;
  ALineCapRecord record_;
};

/// A line with a cap style at each end: Thickness 0.005, blue, Start, End.
class VynStyleDrawLineWithCaps : public VynStyleDrawLine {
  VYN_RUNTIME_CLASS(VynStyleDrawLineWithCaps)

  VynStyleDrawLineWithCaps(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynStyleDrawLineWithCaps() override;

  /// The line's check, then both caps', then the cap pointers of the record.
  void ValidateObject() override;

  VynStyleDrawLineCap* GetStart() const { return start_; }
  VynStyleDrawLineCap* GetEnd() const { return end_; }

 private:
  VynStyleDrawLineCap* start_;
  VynStyleDrawLineCap* end_;
};

/// The curves of a chart series: Visible, Style, RGB (one row per colour),
/// Thickness (any shape, each element positive).
class VynStyleDrawLines : public VynStyleDraw {
  VYN_RUNTIME_CLASS(VynStyleDrawLines)

  VynStyleDrawLines(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynStyleDrawLines() override;

  void ValidateObject() override;

  VynSwitchVar* GetVisible() const { return visible_; }
  VynEnumLineStyle* GetStyle() const { return style_; }
  VynRGBs* GetRGB() const { return rgb_; }
  VynFloat* GetThickness() const { return thickness_; }

 private:
  VynSwitchVar* visible_;
  VynEnumLineStyle* style_;
  VynRGBs* rgb_;
  VynFloat* thickness_;
};

/// The base of the materials.
class VynStyleDrawMaterial : public VynStyleDraw {
  VYN_RUNTIME_CLASS(VynStyleDrawMaterial)

  VynStyleDrawMaterial(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynStyleDrawMaterial() override;
};

/// Creasing, wireframe and smoothing switches of a material (DesignVar).
class VynStyleDrawMaterialCrease : public VynStyleDrawMaterial {
  VYN_RUNTIME_CLASS(VynStyleDrawMaterialCrease)

  VynStyleDrawMaterialCrease(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                             bool mostDerived = true);
  ~VynStyleDrawMaterialCrease() override;
};

/// A material of fixed colours (run-time values): RGB, DiffuseRGB,
/// SpecularRGB, EmissionRGB, Shininess, Opacity.
class VynStyleDrawMaterial1 : public VynStyleDrawMaterialCrease {
  VYN_RUNTIME_CLASS(VynStyleDrawMaterial1)

  VynStyleDrawMaterial1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynStyleDrawMaterial1() override;
};

/// A colour scale: the run-time parameter Param picks a colour between the
/// rows of RGBArray given for the values of ParamArray.
class VynStyleDrawMaterialScale : public VynStyleDrawMaterialCrease {
  VYN_RUNTIME_CLASS(VynStyleDrawMaterialScale)

  VynStyleDrawMaterialScale(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                            bool mostDerived = true);
  ~VynStyleDrawMaterialScale() override;

  /// At Const: the default scale for each of the three arrays the model
  /// does not define; true at Const only.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// At Const, after the base: RGBArray and OpacityArray must have as many
  /// rows as ParamArray.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

  /// The colour at parameter x: linear between neighbouring parameters,
  /// the first colour at or below the first, the last segment continued
  /// above the last. An empty scale gives black.
  void InterpolateRGB(double out[3], double x) const;

  VynVar* GetParam() const { return param_; }
  VynVector* GetParamArray() const { return paramArray_; }
  VynRGBs* GetRGBArray() const { return rgbArray_; }
  VynVector* GetOpacityArray() const { return opacityArray_; }

 private:
  VynVar* param_;
  VynVector* paramArray_;
  VynRGBs* rgbArray_;
  VynVector* opacityArray_;
};

/// Point markers of a chart series: Visible, Style, Size (each positive),
/// SkipPoints (each not negative).
class VynStyleDrawPointMarkers : public VynStyleDraw {
  VYN_RUNTIME_CLASS(VynStyleDrawPointMarkers)

  VynStyleDrawPointMarkers(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynStyleDrawPointMarkers() override;

  void ValidateObject() override;

  VynSwitchVar* GetVisible() const { return visible_; }
  VynEnumPointMarkerStyle* GetStyle() const { return style_; }
  VynFloat* GetSize() const { return size_; }
  VynInt* GetSkipPoints() const { return skipPoints_; }

 private:
  VynSwitchVar* visible_;
  VynEnumPointMarkerStyle* style_;
  VynFloat* size_;
  VynInt* skipPoints_;
};

/// Surfaces of a chart series: RGB (filled by the series), Visible.
class VynStyleDrawSurfaces : public VynStyleDraw {
  VYN_RUNTIME_CLASS(VynStyleDrawSurfaces)

  VynStyleDrawSurfaces(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynStyleDrawSurfaces() override;

  VynRGBs* GetRGB() const { return rgb_; }

 private:
  VynRGBs* rgb_;
};

/// A font: RGB, FontName, Height, Width, Bold, Italic.
class VynStyleFont : public VynStyle {
  VYN_RUNTIME_CLASS(VynStyleFont)

  VynStyleFont(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynStyleFont() override;
};

/// A font of text in the 3-D view: billboard, model sizing, rotation and
/// overlay besides the font's members.
class VynStyleFont3DView : public VynStyleFont {
  VYN_RUNTIME_CLASS(VynStyleFont3DView)

  VynStyleFont3DView(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynStyleFont3DView() override;
};
