#pragma once
/// The muscle drawing: a tube along the muscle's path with a tendon part
/// at each end and a belly between them whose colour follows the activity,
/// strength or tendon force and which may swell (VynDrawMuscle). The shape
/// itself is computed by the scene node's primitive from the values this
/// class hands out (AMuscleDrawValues); the class keeps the line colour of
/// the scene's VRML export and moves the deprecated DrawOnOff and
/// Transparency to Visible and Opacity.

#include <array>
#include <iosfwd>
#include <vector>

#include "VynModelLib/VynDrawPLine.h"

class VynMuscle;
class VynRGB;
class VynStyleDrawMaterialScale;
class VynSwitchVar;
class VynVar;

/// What the muscle primitive reads at each rebuild.
struct AMuscleDrawValues {
  /// The muscle's current tendon and fibre lengths.
  double Lt = 0.0;
  double Lm = 0.0;
  double activity = 0.0;
  double strength = 0.0;
  double tendonForce = 0.0;
  /// The muscle model's F0 and Lf0.
  double F0 = 0.0;
  double Lf0 = 0.0;
  double maxStress = 250000.0;
};

class VynDrawMuscle : public VynDrawPLine {
  VYN_RUNTIME_CLASS(VynDrawMuscle)

  VynDrawMuscle(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawMuscle() override;

  /// The polyline's defaults; at Const the deprecated members pass on.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// The per-step line colour of the export and the constant-volume check.
  /// A hidden drawing only notes that its state is behind: the export
  /// leaves it out, and most muscles carry a default drawing that stays
  /// hidden. Its export brings it up to date once it is shown.
  void RefreshGeometry() override;
  void UpdateDrawingState();
  /// True when a refresh passed while the drawing was hidden and no update
  /// of its state came since.
  bool IsDrawingStatePending() const { return statePending_; }
  /// One IndexedLineSet through the gathered points in the line colour;
  /// nothing while the drawing is hidden.
  void WriteVRML(std::ostream& os) override;

  /// The muscle's path: a sheet muscle's longitudinal line of its column,
  /// a wrapping line's via and wrap points, or its measure's frames.
  /// Gathered again when the wrap points moved to new storage.
  const std::vector<const double*>& GetPathPoints();
  VynMuscle* GetMuscle() const { return muscle_; }
  AMuscleDrawValues GetValues() const;

  /// 0 to 3, anything else 0.
  int GetColourMode() const;
  /// 0 to 4, anything else 0.
  int GetBulgingMode() const;
  std::array<double, 3> GetColour() const { return ColourAt(0); }
  std::array<double, 3> GetScaleColour() const;
  bool IsDrawScaleOn() const;
  /// The colour of DrawScale at x.
  std::array<double, 3> DrawScaleColour(double x) const;
  /// The line colour of the export, as the last update of the state left
  /// it (see IsDrawingStatePending).
  const std::array<float, 3>& GetLineColour() const { return lineColour_; }
  bool IsDrawOn() const;

  VynVar* GetBulging() const { return bulging_; }
  VynVar* GetColorScale() const { return colorScale_; }
  VynVar* GetDrawOnOff() const { return drawOnOff_; }
  VynVar* GetTransparency() const { return transparency_; }
  VynVar* GetMaxStress() const { return maxStress_; }
  VynSwitchVar* GetDrawScaleOnOff() const { return drawScaleOnOff_; }

  static constexpr std::array<double, 3> kTendonColour{0.70703125, 0.40234375, 0.40234375};
  static constexpr std::array<double, 3> kOverActiveColour{0.9765625, 0.0, 0.91796875};
  static constexpr const char* kZeroFibreLength = "Muscle bulging is disabled due to zero muscle fiber length";

 private:
  void GatherPathPoints();

  VynVar* transparency_;
  VynVar* drawOnOff_;
  VynVar* bulging_;
  VynVar* colorScale_;
  VynRGB* rgbColorScale_;
  VynVar* maxStress_;
  VynSwitchVar* drawScaleOnOff_;
  VynStyleDrawMaterialScale* drawScale_;
  VynMuscle* muscle_;
  std::array<float, 3> lineColour_{0.0f, 0.0f, 1.0f};
  bool statePending_ = false;
  std::vector<const double*> path_;
  std::vector<const void*> pathSignature_;
  bool pathGathered_ = false;
};

/// The belly colour factor f of a colour mode: 0; 1 - activity;
/// 1 - strength / F0; tendon force / F0.
double MuscleColourFactor(int colourMode, const AMuscleDrawValues& values);
/// The swelling factor B of a bulging mode: 1; activity; strength / F0;
/// tendon force / F0; sqrt(Lf0 / bellyLength) at constant volume.
double MuscleSwelling(int bulgingMode, const AMuscleDrawValues& values, double bellyLength);
/// The radius of the circle whose area is F0 / MaxStress.
double MuscleBaseRadius(const AMuscleDrawValues& values);
