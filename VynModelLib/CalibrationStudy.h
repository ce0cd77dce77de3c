#pragma once
/// The length calibration study: a kinematic study whose three operations
/// first run its kinematic analysis, which records the muscle-tendon lengths
/// (Lmt) and ligament lengths (Llig) of the calibrated objects at every
/// step, then derive new fibre, tendon and ligament rest lengths from the
/// shortest and longest recorded length and write them into the models,
/// and finally re-evaluate the model's design variables.

#include <cstdint>
#include <memory>
#include <vector>

#include "VynModelLib/VynKinStudy.h"
#include "VynModelLib/VynMechOpr.h"
#include "VynModelLib/VynMuscleModel.h"

class AFloatData;
class VynLigament;
class VynMuscle;
class VynObjectPtrArray;
class VynSwitchVar;
class VynValue;
class VynVarRef;
class VynVector;

/// The shortest and longest recorded length of one calibrated object;
/// recorded is false when the analysis left no series for it.
struct ACalibrationRange {
  double lmin = 0.0;
  double lmax = 0.0;
  bool recorded = false;
};

/// The ranges of the n columns of a series of rows (row after row, n values
/// each), in one pass over the series. No rows, or no series: every range
/// is unrecorded.
void RecordedRanges(const double* series, int64_t rows, int32_t n, std::vector<ACalibrationRange>& out);

class OsmiraMusFibAndTenLenCalOpr;

class OsmiraCalibrationStudy : public VynKinStudy, private IMuscleCalibration {
  VYN_RUNTIME_CLASS(OsmiraCalibrationStudy)

  OsmiraCalibrationStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~OsmiraCalibrationStudy() override;

  /// After the base: the default muscle and ligament lists at Const, the
  /// default ratios and the sizes of Lmt and Llig at DesignVar.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// The calibrated muscles and ligaments may lie outside the study: the
  /// segments they depend on are checked first, then the base collection.
  void CollectObjects(const std::vector<VynMechObject*>& candidates, const std::vector<VynSeg*>& segments) override;

  /// Update functions of Lmt and Llig: the current length of each object.
  virtual void UpdateLmt();
  virtual void UpdateLlig();
  /// The three calibrations, from the series the last analysis recorded.
  virtual void CalibrateMuscleFiberAndTendon(OsmiraMusFibAndTenLenCalOpr* operation);
  virtual void CalibrateMuscleTendon(VynMechOpr* operation);
  virtual void CalibrateLigaments(VynMechOpr* operation);

  /// Writes x into value through "Set Value", so that "Reset Value" can
  /// restore it; a value that refuses it aborts the operation with
  /// AErrorInDesignStudy_WrongVarLink.
  void SetCalibratedValue(VynValue* value, double x);

  /// The calibrated objects; entries that name nothing are null.
  std::vector<VynMuscle*> GetMuscles() const;
  std::vector<VynLigament*> GetLigaments() const;
  VynVector* GetLmt() const { return lmt_; }
  VynVector* GetLlig() const { return llig_; }

 private:
  void SetCalibratedLength(VynVar* member, double value) override { SetCalibratedValue(member, value); }
  void FillDefaultLists();
  void FillDefaultRatios();
  /// The ranges of the recorded series of value, one per element.
  void ReadRanges(VynVector* value, int32_t n, std::vector<ACalibrationRange>& out);
  void CalibrateFiberAndTendonOf(VynMuscle* muscle, int32_t i, const ACalibrationRange& range, bool atMaxForce);
  void CalibrateTendonOf(VynMuscle* muscle, const ACalibrationRange& range);
  void CalibrateLigament(VynLigament* ligament, const ACalibrationRange& range);

  OsmiraMusFibAndTenLenCalOpr* fiberAndTendon_;
  VynMechOpr* tendon_;
  VynMechOpr* ligament_;
  VynObjectPtrArray* muscleArr_;
  VynObjectPtrArray* ligamentArr_;
  VynVector* rmin_;
  VynVector* rmax_;
  VynVector* lmt_;
  VynVector* llig_;
  VynVarRef* internalDependency_;
  // Kept between calibrations, so that repeated runs do not allocate.
  std::vector<ACalibrationRange> ranges_;
  std::unique_ptr<AFloatData> scalar_;
};

/// The three operations exist only as members of a calibration study: each
/// runs the study's kinematic analysis first (its PreOperation), then its
/// calibration and the design update, as two progress steps.
class OsmiraMusFibAndTenLenCalOpr : public VynMechOpr {
  VYN_RUNTIME_CLASS(OsmiraMusFibAndTenLenCalOpr)

  OsmiraMusFibAndTenLenCalOpr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~OsmiraMusFibAndTenLenCalOpr() override;

  void DoAnalysis(Control* control) override;
  int32_t GetStepCount() override { return 2; }

  /// Whether the tendon length allows for its stretch at maximum force.
  bool CalibratesTendonAtMaxForce() const;

 private:
  VynSwitchVar* atMaxForce_;
};

class OsmiraMusTenLenCalOpr : public VynMechOpr {
  VYN_RUNTIME_CLASS(OsmiraMusTenLenCalOpr)

  using VynMechOpr::VynMechOpr;
  ~OsmiraMusTenLenCalOpr() override;

  void DoAnalysis(Control* control) override;
  int32_t GetStepCount() override { return 2; }
};

class OsmiraLigamentLenCalOpr : public VynMechOpr {
  VYN_RUNTIME_CLASS(OsmiraLigamentLenCalOpr)

  using VynMechOpr::VynMechOpr;
  ~OsmiraLigamentLenCalOpr() override;

  void DoAnalysis(Control* control) override;
  int32_t GetStepCount() override { return 2; }
};
