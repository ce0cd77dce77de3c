#pragma once
/// The scene nodes of kinematic-measure, line and vector drawings.
///
/// A measure node draws a label (the measure's values below it when asked)
/// with thin lines to the measure's frames; its subclasses add the
/// illustration of linear measures (shaft, arrow head, end spheres), driver
/// markers (a line and end spheres) and rotational measures of axes angles
/// (three wedges). Measure nodes build their primitives on first show.
///
/// Line and vector nodes place a tube, guide lines, a text and the caps of
/// the drawing's line style; their primitives exist from the start. Every
/// position they use is in global coordinates, computed by the drawing.

#include <array>
#include <string>
#include <vector>

#include "VynModelLib/Draw/DrawNode.h"
#include "scene/ASGDrawObject.h"

class VynDrawKinMeasure;
class VynDrawLine;
class VynDrawLineBase;
class VynDrawVector;
class VynKinMeasureBase;
class VynRefFrame;
struct ALineCapRecord;
struct ADrawNodeMakers;

namespace asg {

class ASGPLine2D;
class ASGPLine3D;
class ASGPrimitive;
class ASGPrimitiveCone;
class ASGPrimitiveSphere;
class ASGPrimitiveText;
class ASGRotation;

namespace measuredraw {

using Vec3 = std::array<double, 3>;
using Quat = std::array<double, 4>;

/// The cap styles' values.
enum ACapStyle : int32_t { CapVoid = 0, CapNone = 1, CapDisk = 2, CapCylinder = 3, CapEllipsoid = 4, CapArrow = 5 };

/// The primitive one cap style gives: none, a cylinder (radius, height), an
/// ellipsoid (per-axis scale) or a cone (radius, height); the inset is what
/// the first style of a cap takes off the shaft.
struct ACapShape {
  enum Kind { None, Cylinder, Ellipsoid, Cone } kind = None;
  double radius = 0.0;
  double height = 0.0;
  Vec3 scale{1.0, 1.0, 1.0};
  double inset = 0.0;
};

/// The shape of style for a cap of thickness and length; atEnd picks the
/// end cap's arrow inset.
ACapShape CapShape(int32_t style, double thickness, double length, bool atEnd);

/// The rotation (w, x, y, z) taking (0, 0, 1) onto the unit direction u; a
/// half turn about a perpendicular axis when u points the other way.
Quat RotationFromZ(const Vec3& u);

/// The shaft, arrow head and spheres of a linear measure from a to b.
struct ALinearArrow {
  bool head = false;  // false below a length of 1e-4
  Vec3 shaftEnd{};    // b - h u
  double width = 0.0;
  double headRadius = 0.0;
  double headLength = 0.0;
  Quat headOrientation{1.0, 0.0, 0.0, 0.0};
};
ALinearArrow LayOutLinearArrow(const Vec3& a, const Vec3& b);

/// The automatic label position: g + (0.3 d + 0.3) u for the frames'
/// centroid g, the diagonal d of their box and u the unit direction from
/// the model's centre m to g ((0.5745, 0.5745, 0.5745) when they coincide).
Vec3 AutomaticLabelPosition(const std::vector<Vec3>& frames, const Vec3& m);

/// The label text: the label, then for each of n components a line break
/// and the component times its factor; scaling with fewer than two elements
/// gives every component its first (1 when empty), with more, component j
/// element j, and 1 past its end. format prints one value.
template <class Format>
void BuildValueText(std::string& out, const std::string& label, const double* values, int32_t n, const double* scaling,
                    size_t scalingCount, Format&& format) {
  out = label;
  for (int32_t j = 0; j < n; ++j) {
    double factor = 1.0;
    if (scalingCount < 2) {
      if (scalingCount == 1) factor = scaling[0];
    } else if (static_cast<size_t>(j) < scalingCount) {
      factor = scaling[j];
    }
    out += '\n';
    format(out, values[j] * factor);
  }
}

}  // namespace measuredraw

/// The label, values and label lines of any measure.
class ASGDrawKinMeasureBase : public ASGDeferringNode<ASGLazyDrawNode> {
 public:
  ASGDrawKinMeasureBase(ASGContainer* container, ASGCompositeObject* parent, VynKinMeasureBase* measure,
                        VynDrawKinMeasure* drawing, bool creationFlag, bool groupFlag);
  ~ASGDrawKinMeasureBase() override;
  /// On a full update the primitives, then the children; the drawing's
  /// visibility and opacity act only at creation. A built node that shows
  /// nothing in the shown view leaves both for later (DefersUpdate).
  void Update(bool full, bool flag2, bool flag3) override;
  /// Mode 6 too, so that it also builds the node on first show.
  bool PropagatesToChildren(uint32_t mode) const override { return mode == 6 || mode < 2; }
  void CreatePrimitives(bool visible) override;
  virtual void RefreshPrimitives();
  virtual measuredraw::Vec3 ComputeLabelPosition();

  ASGPrimitiveText* GetLabel() const { return label_; }
  const std::vector<ASGPLine2D*>& GetLabelLines() const { return labelLines_; }
  const std::string& GetLabelString() const { return labelString_; }
  const std::vector<VynRefFrame*>& GetFrames() const { return frames_; }
  bool ShowsLine() const { return showLine_; }
  bool ShowsIllustration() const { return showIllustration_; }

 protected:
  void SetLabelString(const char* text) { labelString_ = text; }
  VynDrawKinMeasure* Drawing() const { return drawing_; }
  VynKinMeasureBase* Measure() const { return measure_; }
  measuredraw::Vec3 FramePosition(size_t i) const;
  /// RGB2, or the default y-axis colour without a drawing.
  std::array<double, 3> LineColour() const;
  /// Adds and shows a new primitive of this node.
  template <class P>
  P* NewShown(P* primitive, bool visible);
  void MarkBuilt() { SetLazilyBuilt(true); }
  /// A hidden node (every linear measure's own one) would otherwise ask
  /// the whole scene's box for its label at every step; from a bounds
  /// request, the label's model centre must not start that walk again.
  void FinishPendingUpdateForBounds() override;

 private:
  void RefreshLabelText();

  VynKinMeasureBase* measure_;
  VynDrawKinMeasure* drawing_;
  std::vector<ASGPLine2D*> labelLines_;
  std::vector<VynRefFrame*> frames_;
  ASGPrimitiveText* label_ = nullptr;
  std::array<double, 3> textColour_{0.0, 0.0, 0.0};
  std::array<double, 3> lineColour_{0.3, 0.8, 0.3};
  bool showLabel_ = true, showLine_ = true, showIllustration_ = true, showLabelLines_ = true, showValue_ = true,
       showLabelBorder_ = true;
  int32_t labelFrame_ = -2, illustrationFrame_ = -2;
  std::string labelString_ = "KMB";
  // The text being built and the last one handed to the label.
  std::string valueText_;
  std::string shownText_;
  std::vector<measuredraw::Vec3> framePositions_;
};

/// Any other measure of the kinematic-measure branch.
class ASGDrawKinMeasure : public ASGDrawKinMeasureBase {
 public:
  ASGDrawKinMeasure(ASGContainer* container, ASGCompositeObject* parent, VynKinMeasureBase* measure,
                    VynDrawKinMeasure* drawing, bool creationFlag, bool groupFlag);
  ~ASGDrawKinMeasure() override;
};

/// A linear measure: shaft and arrow head from a to b, spheres at both.
class ASGDrawKinLinear : public ASGDrawKinMeasureBase {
 public:
  ASGDrawKinLinear(ASGContainer* container, ASGCompositeObject* parent, VynKinMeasureBase* measure,
                   VynDrawKinMeasure* drawing, bool creationFlag, bool groupFlag);
  ~ASGDrawKinLinear() override;
  void CreatePrimitives(bool visible) override;
  void RefreshPrimitives() override;

  ASGPLine3D* GetShaft() const { return shaft_; }
  ASGPrimitiveCone* GetArrowHead() const { return head_; }
  bool HasArrowHead() const { return hasHead_; }
  ASGPrimitiveSphere* GetSphere(int i) const { return spheres_[i]; }

 protected:
  /// The end points; false when the frames give none.
  virtual bool EndPoints(measuredraw::Vec3& a, measuredraw::Vec3& b) const;
  virtual std::array<double, 3> SecondSphereColour() const { return LineColour(); }

 private:
  void ColourSpheres();

  ASGPLine3D* shaft_ = nullptr;
  ASGPrimitiveCone* head_ = nullptr;
  bool hasHead_ = false;
  std::array<ASGPrimitiveSphere*, 2> spheres_{};
};

/// A trajectory measure: from its first frame towards the trajectory point.
class ASGDrawKinLinear2 : public ASGDrawKinLinear {
 public:
  ASGDrawKinLinear2(ASGContainer* container, ASGCompositeObject* parent, VynKinMeasureBase* measure,
                    VynDrawKinMeasure* drawing, bool creationFlag, bool groupFlag);
  ~ASGDrawKinLinear2() override;

 protected:
  bool EndPoints(measuredraw::Vec3& a, measuredraw::Vec3& b) const override;
  std::array<double, 3> SecondSphereColour() const override;
};

/// A driver marker: the line of its trajectory measure and its end spheres.
class ASGDrawKinDriverMarker : public ASGDrawKinMeasureBase {
 public:
  ASGDrawKinDriverMarker(ASGContainer* container, ASGCompositeObject* parent, VynKinMeasureBase* measure,
                         VynDrawKinMeasure* drawing, bool creationFlag, bool groupFlag);
  ~ASGDrawKinDriverMarker() override;
  void CreatePrimitives(bool visible) override;
  void RefreshPrimitives() override;

  ASGPLine2D* GetLine() const { return line_; }
  ASGPrimitiveSphere* GetSphere(int i) const { return spheres_[i]; }

 private:
  void ColourSpheres();

  ASGPLine2D* line_ = nullptr;
  std::array<ASGPrimitiveSphere*, 2> spheres_{};
};

/// A rotational measure: the wedges of its three angles, for axes angles.
class ASGDrawKinRotational : public ASGDrawKinMeasureBase {
 public:
  ASGDrawKinRotational(ASGContainer* container, ASGCompositeObject* parent, VynKinMeasureBase* measure,
                       VynDrawKinMeasure* drawing, bool creationFlag, bool groupFlag);
  ~ASGDrawKinRotational() override;
  void Update(bool full, bool flag2, bool flag3) override;
  void CreatePrimitives(bool visible) override;
  void RefreshPrimitives() override;

  ASGRotation* GetIllustration() const { return rotation_; }

 private:
  bool IllustrationExists() const;

  ASGRotation* rotation_ = nullptr;
  std::vector<double> angles_;
};

/// What the line and vector nodes share: the tube, the text and the caps.
class ASGDrawLineBase : public ASGDrawObject {
 public:
  ASGDrawLineBase(ASGContainer* container, ASGCompositeObject* parent, VynDrawLineBase* drawing, bool creationFlag,
                  bool groupFlag);
  ~ASGDrawLineBase() override;
  /// On a full update the geometry, then the drawing-object refresh.
  void Update(bool full, bool flag2, bool flag3) override;
  virtual void RefreshGeometry() = 0;

  ASGPLine3D* GetShaft() const { return shaft_; }
  const std::vector<ASGPLine2D*>& GetGuideLines() const { return guides_; }
  ASGPrimitiveText* GetText() const { return text_; }
  const std::vector<ASGPrimitive*>& GetStartCaps() const { return startCaps_; }
  const std::vector<ASGPrimitive*>& GetEndCaps() const { return endCaps_; }
  double GetStartInset() const { return startInset_; }
  double GetEndInset() const { return endInset_; }

  /// Shaft and guide lines, added to the node (the maker's part).
  void CreateLines(size_t guideCount);
  /// The text, then the start and end caps.
  void CreateTextAndCaps();

 protected:
  /// Shaft from a to b along u, text at T, caps at both ends.
  void PlaceShaftTextCaps(const measuredraw::Vec3& a, const measuredraw::Vec3& b, const measuredraw::Vec3& u,
                          const measuredraw::Vec3& T);
  void SetGuide(size_t i, const measuredraw::Vec3& p, const measuredraw::Vec3& q, double width);
  std::array<double, 3> colour_{0.0, 0.0, 1.0};
  double width_ = 0.0;

 private:
  void CreateCaps(const ALineCapRecord* cap, bool atEnd, std::vector<ASGPrimitive*>& list, double& inset,
                  double& length);

  VynDrawLineBase* drawing_;
  ASGPLine3D* shaft_ = nullptr;
  std::vector<ASGPLine2D*> guides_;
  ASGPrimitiveText* text_ = nullptr;
  std::vector<ASGPrimitive*> startCaps_, endCaps_;
  double startInset_ = 0.0, endInset_ = 0.0;
  double startLength_ = 0.0, endLength_ = 0.0;
};

class ASGDrawLine : public ASGDrawLineBase {
 public:
  ASGDrawLine(ASGContainer* container, ASGCompositeObject* parent, VynDrawLine* drawing, bool creationFlag,
              bool groupFlag);
  ~ASGDrawLine() override;
  void RefreshGeometry() override;

 private:
  VynDrawLine* line_;
};

class ASGDrawVector : public ASGDrawLineBase {
 public:
  ASGDrawVector(ASGContainer* container, ASGCompositeObject* parent, VynDrawVector* drawing, bool creationFlag,
                bool groupFlag);
  ~ASGDrawVector() override;
  void RefreshGeometry() override;

 private:
  VynDrawVector* vector_;
};

/// Sets the measure, line and vector makers in makers.
void AddMeasureDrawNodeMakers(ADrawNodeMakers& makers);

}  // namespace asg
