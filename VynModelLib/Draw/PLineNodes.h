#pragma once
/// The scene nodes of polyline and muscle drawings. A polyline node owns
/// one tube per line and refills it with the current points, widths and
/// colours at every full update; a muscle node feeds its path to one
/// muscle primitive, a tube that lays out tendons, blends and the belly
/// profile (MuscleShape.h) each time it rebuilds.

#include <array>
#include <iosfwd>
#include <vector>

#include "VynModelLib/Draw/DrawNode.h"
#include "VynModelLib/Draw/MuscleShape.h"
#include "scene/ASGDrawObject.h"
#include "scene/ASGPLine.h"

class VynDrawMuscle;
class VynDrawPLine;
struct ADrawNodeMakers;

namespace asg {

class ASGDrawPLine : public ASGLazyDrawNode {
 public:
  ASGDrawPLine(ASGContainer* container, ASGCompositeObject* parent, VynDrawPLine* drawing, bool creationFlag,
               bool groupFlag);
  ~ASGDrawPLine() override;
  void Update(bool full, bool flag2, bool flag3) override;
  /// One tube, or for a sheet one per longitudinal and lateral line.
  void CreatePrimitives(bool visible) override;
  /// The tubes take the current points, widths and colours.
  void RefreshPoints();

  const std::vector<ASGPLine3D*>& GetTubes() const { return tubes_; }

 private:
  void AddTubes(size_t count, bool visible);
  void RefreshSheet();

  VynDrawPLine* drawing_;
  std::vector<ASGPLine3D*> tubes_;
};

/// The muscle's tube: tendon-coloured ends, a belly coloured by activity,
/// strength or force that may swell.
class ASGPrimitiveMuscle : public ASGPLine3D {
 public:
  ASGPrimitiveMuscle(ASGContainer* container, ASGCompositeObject* parent, VynDrawMuscle* drawing, bool groupFlag);
  ~ASGPrimitiveMuscle() override;
  /// The muscle's current values, colours and swelling, and the points
  /// with repeats and straight runs dropped.
  void TakeStepInput() override;
  /// The muscle's shape of the input taken last: its tube's records.
  const std::vector<TubePoint>& ComputeTubeRecords() override;
  void ExportVRML(std::ostream& os) override;
  void ExportX3D(std::ostream& os) override;

  /// The shape of the current points and the muscle's current values,
  /// without a mesh; what CreateGeometry builds its tube from.
  const std::vector<TubePoint>& ComputeRecords();
  const std::vector<TubePoint>& GetRecords() const { return records_; }
  /// The bulging mode as it now stands (4 falls back to 0 without Lf0).
  int GetBulgingMode() const { return bulgingMode_; }
  const drawlayout::AMuscleShaper& GetShaper() const { return shaper_; }

 private:
  VynDrawMuscle* drawing_;
  int colourMode_;
  int bulgingMode_;
  std::array<double, 3> colour_;
  std::array<double, 3> scaleColour_;
  std::array<double, 3> tendonColour_;
  drawlayout::AMuscleShaper shaper_;
  std::vector<std::array<double, 3>> points_;
  drawlayout::AMuscleShapeInput input_;
  std::vector<TubePoint> records_;
};

class ASGDrawMuscle : public ASGDrawObject {
 public:
  ASGDrawMuscle(ASGContainer* container, ASGCompositeObject* parent, VynDrawMuscle* drawing, bool creationFlag,
                bool groupFlag);
  ~ASGDrawMuscle() override;
  void Update(bool full, bool flag2, bool flag3) override;
  /// Also for mode 3, which reaches the muscle drawings alone.
  bool PropagatesToChildren(uint32_t mode) const override { return mode == 3 || mode < 2; }
  /// The node has no lazy primitives: it counts as built once it has this.
  void SetMusclePrimitive(ASGPrimitiveMuscle* primitive) {
    primitive_ = primitive;
    SetLazilyBuilt(true);
  }
  ASGPrimitiveMuscle* GetMusclePrimitive() const { return primitive_; }

 private:
  VynDrawMuscle* drawing_;
  ASGPrimitiveMuscle* primitive_ = nullptr;
};

/// Sets the polyline and muscle makers.
void FillPLineNodeMakers(ADrawNodeMakers& makers);

}  // namespace asg
