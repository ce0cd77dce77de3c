// The three length calibrations of the calibration study: fibre and tendon
// lengths from the fibre-length ratios at the shortest and longest posture,
// tendon lengths that put the fibre at its optimal length mid-range, and
// ligament slack lengths mid-range. Every calibration reads the recorded
// series once and never searches the output tree per object.
#include <algorithm>
#include <cmath>
#include <limits>

#include "VynModelLib/CalibrationStudy.h"
#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/VynLigament.h"
#include "VynModelLib/VynMuscle.h"
#include "VynModelLib/VynMuscleModel3E.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OutputFloat.h"
#include "VynStd/OutputFolder.h"
#include "base/LogFlushBatch.h"
#include "base/LogStream.h"
#include "base/StrUtil.h"

namespace {

constexpr const char* kRmaxMissing =
    "No value in RmaxMuscleFiber was given for this muscle; to few elements in RmaxMuscleFiber. The last value is "
    "used.";
constexpr const char* kRminMissing =
    "No value in RminMuscleFiber was given for this muscle; to few elements in RminMuscleFiber. The last value is "
    "used.";
constexpr const char* kPerpendicular =
    "Pennation angle of the muscle is so large that Rmin value cannot be attained before fiber become perpendicular "
    "earlier. Calibration has set minimum length to fit perpendicular case.";
constexpr const char* kLigamentNotSupported =
    "Ligament '%s' was not calibrated. This type of ligament is not supported by this calibration operation.\n";
// The shortest tendon a calibration leaves.
constexpr double kMinTendon = 0.0005;
constexpr double kDefaultRmin = 0.5;
constexpr double kDefaultRmax = 1.2;
const int32_t kScalar[] = {-2};

// Failures and the interval warning print as errors; the calibration goes on.
void ReportMuscle(const VynMuscle* muscle, const char* text) {
  const bool error =
      text == CalibrationMessageTexts::kCalibrationFailed || text == CalibrationMessageTexts::kInsufficientLmtInterval;
  AMessageMuscSystem_MuscleCalibration(muscle, text, error ? 4 : 2).Report();
}

void ReportLigament(const VynLigament* ligament, const char* text) {
  const int32_t type = text == CalibrationMessageTexts::kCalibrationFailed ? 4 : 2;
  AMessageMuscSystem_LigamentCalibration(ligament, text, type).Report();
}

double FirstValue(const VynVar* member) {
  double value = std::numeric_limits<double>::quiet_NaN();
  member->GetData()->GetDouble(value, 0);
  return value;
}

// Element i of a ratio vector; past its end the last element with the
// message, and for an empty vector the default with the same message (a
// read of an empty vector would be outside its data).
double Ratio(const VynMuscle* muscle, const VynVector* ratios, int32_t i, const char* missing, double fallback) {
  const AData* data = ratios->GetData();
  const int32_t n = data->GetNumberOfElements();
  double value = fallback;
  if (i < n) {
    data->GetDouble(value, i);
    return value;
  }
  ReportMuscle(muscle, missing);
  if (n > 0) data->GetDouble(value, n - 1);
  return value;
}

// The supported models, with their tendon strain and pennation at the
// optimal fibre length; null for any other model.
struct AModelFacts {
  VynMuscleModel* model = nullptr;
  double epsilon0 = 0.0;
  double gamma0 = 0.0;
  bool supported = false;
};

AModelFacts FactsOf(VynMuscle* muscle) {
  AModelFacts facts;
  facts.model = muscle->GetModel();
  if (facts.model == nullptr) return facts;
  if (facts.model->IsKindOf(VynMuscleModel3E::RuntimeClass())) {
    auto* model = static_cast<VynMuscleModel3E*>(facts.model);
    facts.epsilon0 = FirstValue(model->GetEpsilon0());
    facts.gamma0 = FirstValue(model->GetGamma0());
    facts.supported = true;
  } else if (facts.model->IsKindOf(VynMuscleModel2ELin::RuntimeClass())) {
    facts.epsilon0 = FirstValue(static_cast<VynMuscleModel2ELin*>(facts.model)->GetEpsilon0());
    facts.supported = true;
  }
  return facts;
}

}  // namespace

void RecordedRanges(const double* series, int64_t rows, int32_t n, std::vector<ACalibrationRange>& out) {
  out.assign(static_cast<size_t>(std::max(n, 0)), ACalibrationRange{});
  if (series == nullptr || n <= 0 || rows <= 0) return;
  for (int32_t i = 0; i < n; ++i) out[i] = {series[i], series[i], true};
  // Branch-free minimum and maximum over the rows; a NaN is caught apart by
  // the sum, which it poisons, since the comparisons pass it by.
  double poison = 0.0;
  for (int64_t r = 1; r < rows; ++r) {
    const double* row = series + r * n;
    for (int32_t i = 0; i < n; ++i) {
      const double x = row[i];
      ACalibrationRange& range = out[i];
      range.lmin = x < range.lmin ? x : range.lmin;
      range.lmax = x > range.lmax ? x : range.lmax;
      poison += x * 0.0;
    }
  }
  if (!std::isnan(poison)) return;
  // Rare: find the columns that hold a NaN; their ranges must not be used.
  for (int64_t r = 0; r < rows; ++r)
    for (int32_t i = 0; i < n; ++i)
      if (std::isnan(series[r * n + i])) out[i].lmin = out[i].lmax = series[r * n + i];
}

// Only the steps of the last analysis count: rows of an earlier run, or
// storage that no run has filled yet, are not lengths of this motion.
void OsmiraCalibrationStudy::ReadRanges(VynVector* value, int32_t n, std::vector<ACalibrationRange>& out) {
  VynOutputFolder* output = GetOutput();
  VynOutputFloatLink* recorded = output != nullptr ? FindInTree(output, value) : nullptr;
  const AFloatData* data = recorded != nullptr ? recorded->GetData() : nullptr;
  int64_t rows = 0;
  if (data != nullptr && n > 0 && output->GetAbscissa() != nullptr && output->GetAbscissa()->GetCurrentState() > 0) {
    const int64_t stored = data->GetNumberOfElements() / n;
    while (rows < stored && output->IsStepOfCurrentState(static_cast<int32_t>(rows))) ++rows;
  }
  RecordedRanges(data != nullptr ? data->GetDoubleData() : nullptr, rows, n, out);
}

void OsmiraCalibrationStudy::CalibrateMuscleFiberAndTendon(OsmiraMusFibAndTenLenCalOpr* operation) {
  const std::vector<VynMuscle*> muscles = GetMuscles();
  const LogFlushBatch notices;  // one flush for the notices of every object
  ReadRanges(lmt_, static_cast<int32_t>(muscles.size()), ranges_);
  const bool atMaxForce = operation == nullptr || operation->CalibratesTendonAtMaxForce();
  for (size_t i = 0; i < muscles.size(); ++i) {
    if (muscles[i] != nullptr) CalibrateFiberAndTendonOf(muscles[i], static_cast<int32_t>(i), ranges_[i], atMaxForce);
  }
}

void OsmiraCalibrationStudy::CalibrateFiberAndTendonOf(VynMuscle* muscle, int32_t i, const ACalibrationRange& range,
                                                       bool atMaxForce) {
  if (!range.recorded) {
    ReportMuscle(muscle, CalibrationMessageTexts::kCalibrationFailed);
    return;
  }
  double rmax = Ratio(muscle, rmax_, i, kRmaxMissing, kDefaultRmax);
  double rmin = Ratio(muscle, rmin_, i, kRminMissing, kDefaultRmin);
  if (rmax - rmin <= 0.1) ReportMuscle(muscle, CalibrationMessageTexts::kInsufficientLmtInterval);
  const AModelFacts facts = FactsOf(muscle);
  if (facts.supported) {
    if (facts.model->IsKindOf(VynMuscleModel3E::RuntimeClass())) {
      const double s = std::sin(facts.gamma0);
      rmax = std::sqrt(rmax * rmax - s * s);
      if (rmin > s) {
        rmin = std::sqrt(rmin * rmin - s * s);
      } else {
        ReportMuscle(muscle, kPerpendicular);
        rmin = 0.0;
      }
    }
    double lf = (range.lmax - range.lmin) / (rmax - rmin);
    double lt = range.lmax - lf * rmax;
    if (lt < kMinTendon) {
      ReportMuscle(muscle, CalibrationMessageTexts::kInsufficientLmtInterval);
      lf = range.lmax / rmax;
      lt = kMinTendon;
    }
    const double tendon = atMaxForce ? lt / (facts.epsilon0 + 1.0) : lt;
    // A square root of a negative number or 0/0 must not reach the model.
    if (!std::isfinite(lf) || !std::isfinite(tendon)) {
      ReportMuscle(muscle, CalibrationMessageTexts::kCalibrationFailed);
      return;
    }
    facts.model->SetCalibratedFiberLength(*this, lf);
    facts.model->SetCalibratedTendonLength(*this, tendon);
    ReportMuscle(muscle, CalibrationMessageTexts::kMuscleCalibrated);
  } else {
    ReportMuscle(muscle, CalibrationMessageTexts::kMuscleNotCalibrated);
    ReportMuscle(muscle, CalibrationMessageTexts::kMuscleNotCalibrated);
  }
  if (facts.model != nullptr) facts.model->AfterCalibration();
}

void OsmiraCalibrationStudy::CalibrateMuscleTendon(VynMechOpr*) {
  const std::vector<VynMuscle*> muscles = GetMuscles();
  const LogFlushBatch notices;  // one flush for the notices of every object
  ReadRanges(lmt_, static_cast<int32_t>(muscles.size()), ranges_);
  for (size_t i = 0; i < muscles.size(); ++i) {
    if (muscles[i] != nullptr) CalibrateTendonOf(muscles[i], ranges_[i]);
  }
}

void OsmiraCalibrationStudy::CalibrateTendonOf(VynMuscle* muscle, const ACalibrationRange& range) {
  if (!range.recorded) {
    ReportMuscle(muscle, CalibrationMessageTexts::kCalibrationFailed);
    return;
  }
  const AModelFacts facts = FactsOf(muscle);
  if (!facts.supported) {
    ReportMuscle(muscle, CalibrationMessageTexts::kMuscleNotCalibrated);
    if (facts.model != nullptr) facts.model->AfterCalibration();
    return;
  }
  const double w = (range.lmin + range.lmax) * 0.5;
  // The projection of the fibre on the line of the tendon.
  const double cosine = facts.model->IsKindOf(VynMuscleModel3E::RuntimeClass()) ? std::cos(facts.gamma0) : 1.0;
  const double c = cosine * FirstValue(facts.model->GetEffectiveLf0());
  const bool room = w - c > kMinTendon;
  // Without room the tendon keeps its minimum and the fibre takes the rest,
  // projected back along the pennation.
  const double tendon = room ? (w - c) / (facts.epsilon0 + 1.0) : kMinTendon;
  const double fiber = room ? 0.0 : (w - kMinTendon) / cosine;
  if (!std::isfinite(tendon) || !std::isfinite(fiber)) {
    ReportMuscle(muscle, CalibrationMessageTexts::kCalibrationFailed);
    return;
  }
  facts.model->SetCalibratedTendonLength(*this, tendon);
  if (!room) {
    facts.model->SetCalibratedFiberLength(*this, fiber);
    ReportMuscle(muscle, CalibrationMessageTexts::kNoRoomForTendon);
  }
  ReportMuscle(muscle, CalibrationMessageTexts::kMuscleCalibrated);
  facts.model->AfterCalibration();
}

void OsmiraCalibrationStudy::CalibrateLigaments(VynMechOpr*) {
  const std::vector<VynLigament*> ligaments = GetLigaments();
  const LogFlushBatch notices;  // one flush for the notices of every object
  ReadRanges(llig_, static_cast<int32_t>(ligaments.size()), ranges_);
  for (size_t i = 0; i < ligaments.size(); ++i) {
    if (ligaments[i] != nullptr) CalibrateLigament(ligaments[i], ranges_[i]);
  }
}

void OsmiraCalibrationStudy::CalibrateLigament(VynLigament* ligament, const ACalibrationRange& range) {
  VynLigamentModel* model = ligament->GetModel();
  const double length = (range.lmin + range.lmax) * 0.5;
  if (!range.recorded ||
      (model != nullptr && model->IsKindOf(VynLigamentModelPol::RuntimeClass()) && !std::isfinite(length))) {
    ReportLigament(ligament, CalibrationMessageTexts::kCalibrationFailed);
    return;
  }
  if (model != nullptr && model->IsKindOf(VynLigamentModelPol::RuntimeClass())) {
    // The slack length is overwritten as it stands; "Reset Value" does not
    // bring it back.
    AData* data = static_cast<VynLigamentModelPol*>(model)->GetL0()->GetData();
    data->SetDimensions(kScalar);
    data->SetDouble(length, 0);
    ReportLigament(ligament, CalibrationMessageTexts::kLigamentCalibrated);
  } else {
    LogStream(LogChan::VYNSCRIPT.Warning) << StrUtil::Format(kLigamentNotSupported, GetCompleteName(ligament).c_str());
    ReportLigament(ligament, CalibrationMessageTexts::kLigamentNotCalibrated);
  }
  if (model != nullptr) model->AfterCalibration();
}
