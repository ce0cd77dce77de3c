/*
 * Writes a run's curves as text, resampled over the gait cycle, nearly all of it in WriteEnd,
 * which reads series that the output folder has recorded. Constants come first, then the foot-off
 * percentages, then the float columns. For a column, WriteColumn looks up the recorded series and
 * the selected abscissa, Sample interpolates them at the times CycleTimes yields for the left and
 * the right heel strikes, and the column's name decides which sections are printed. The number
 * format set on the stream in WriteEnd holds for everything written after it.
 */
#include "VynStd/OutputGCD.h"

#include <algorithm>
#include <iomanip>
#include <ostream>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OutputFloat.h"
#include "VynStd/OutputFolder.h"
#include "VynStd/Study.h"
#include "math/InterpolFunction.h"

VYN_IMPLEMENT_CLASS(VynOutputGCD)

namespace {

using M = AMemberAttributes;

constexpr const char* kHeader = "#!DST-2.0 GCD OSMIRA 4.1.1";
constexpr const char* kNotTimeStudy =
    "GCD files can only be saved from studies with time-dependences, i.e. VynTimeStudy and derived";
constexpr const char* kFootOffRange =
    "The value for toe off must be inside the interval of HeelStrike1 and HeelStrike2";
constexpr const char* kInvalidTime = "Time, 't', has an invalid value for this interpolation";
constexpr const char* kInterpolationFailed = "Interpolation failed !";
constexpr const char* kBothSides =
    "The output variable name contains both Left and Right in its complete name. The variable was not saved";
// Names that belong to the output itself. WriteConstants leaves out a constant whose name equals
// one of these exactly.
constexpr const char* kOwnMembers[] = {"LeftHeelStrike1",  "LeftHeelStrike2", "RightHeelStrike1",
                                       "RightHeelStrike2", "LeftFootOff",     "RightFootOff",
                                       "Digits",           "Points",          "Width"};

// Callers count on Raise not returning: WriteEnd uses the study right after its check, and Sample
// uses the interpolated values right after its own.
void Throw(const VynObject* owner, const char* text) {
  VynErrorInObject_IncompleteCppCodedError(owner, text, 5).Raise();
}

// Element 0 of the value; 0.0 stands if GetDouble leaves the number untouched. The value must have
// data.
double First(const VynValue* value) {
  double number = 0.0;
  value->GetData()->GetDouble(number, 0);
  return number;
}

int32_t ElementCount(const VynValue& value) {
  const AData* data = value.GetData();
  // A value without data, or with a negative count, has no elements, so loops over the result
  // simply do not run.
  return data ? std::max(data->GetDimensions()->GetElementCount(), 0) : 0;
}

/// "-" and the extent of each dimension, for a value of more than one element.
std::string Extents(const VynValue& value) {
  std::string text;
  // A single element gets no suffix even when it has dimensions. A 3 by 2 value gives "-3-2".
  if (ElementCount(value) <= 1) return text;
  // The extent list ends with a negative marker.
  for (int32_t extent : value.GetData()->GetDimensions()->GetExtents()) {
    if (extent < 0) break;
    text += "-" + std::to_string(extent);
  }
  return text;
}

std::string WithoutAll(std::string text, const std::string& part) {
  // The search resumes where the part was cut out, so an occurrence formed by joining the text
  // before and after the cut stays.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
  return text;
}

/// The recorded copy of a column: the column itself when it is one, else
/// the output recording it, the abscissa outputs included.
const VynValue* RecordedCopy(VynOutputFolder* output, VynValue* column) {
  if (VynOutputFloatLink::IsOutputLink(column)) return column;
  // Without abscissa outputs the tree search is the whole answer, and its null means the column
  // was not recorded.
  if (!output->GetAbscissa()) return FindInTree(output, column);
  if (VynOutputFloatLink* found = FindInTree(output, column)) return found;
  for (VynOutputFloat* abscissa : output->GetAbscissa()->GetAbscissaOutputs())
    if (abscissa->GetSource() == column) return abscissa;
  return nullptr;
}

}  // namespace

// With start 1, end 3 and 5 points the times are 1, 1.5, 2, 2.5 and 3. One point gives the start
// alone, and zero or fewer give an empty list.
std::vector<double> CycleTimes(double start, double end, int32_t points) {
  std::vector<double> times;
  if (points < 1) return times;
  times.reserve(static_cast<size_t>(points));
  times.push_back(start);
  // Each time from its index, never by adding steps: the sum drifts past the
  // second heel strike, which may be the last recorded time.
  for (int32_t i = 1; i < points - 1; ++i) times.push_back(start + i * (end - start) / (points - 1));
  if (points > 1) times.push_back(end);
  return times;
}

VynOutputGCD::VynOutputGCD(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynOutputFile(owner, name, std::move(attributes)) {
  leftHeelStrike1_ = NewVectorMember({this, "LeftHeelStrike1", M::Obligatory, M::DesignVar});
  leftHeelStrike2_ = NewVectorMember({this, "LeftHeelStrike2", M::Obligatory, M::DesignVar});
  leftFootOff_ = NewVectorMember({this, "LeftFootOff", M::Optional, M::DesignVar});
  rightHeelStrike1_ = NewVectorMember({this, "RightHeelStrike1", M::Obligatory, M::DesignVar});
  rightHeelStrike2_ = NewVectorMember({this, "RightHeelStrike2", M::Obligatory, M::DesignVar});
  rightFootOff_ = NewVectorMember({this, "RightFootOff", M::Optional, M::DesignVar});
  right_ = NewFolderMember({this, "Right", M::Optional, M::Const});
  left_ = NewFolderMember({this, "Left", M::Optional, M::Const});
  points_ = NewIntVarMember({this, "Points", M::Optional, M::Const});
  // The end marker alone means no dimensions, so Points is a scalar; its shape is set before the
  // value is stored.
  const int32_t scalar[] = {-2};
  points_->GetData()->SetDimensions(scalar);
  // 51 points include both heel strikes, which leaves 50 intervals of 2 percent of the cycle each.
  points_->GetData()->SetInt(51, 0);
}

VynOutputGCD::~VynOutputGCD() = default;

void VynOutputGCD::WriteHeader(std::ostream& os) { os << kHeader << '\n'; }

void VynOutputGCD::WriteRow(std::ostream&) {}

void VynOutputGCD::WriteEnd(std::ostream& os) {
  VynStudy* study = GetStudy();
  // Checked before anything is written after the header, and before WriteColumn uses the study
  // without a test of its own.
  if (!study || !study->IsKindOf(VynTimeStudy::RuntimeClass())) Throw(this, kNotTimeStudy);
  os << std::fixed << std::setprecision(15);
  WriteConstants(os);
  WriteFootOff(os, leftFootOff_, leftHeelStrike1_, leftHeelStrike2_, "!LeftFootOff");
  WriteFootOff(os, rightFootOff_, rightHeelStrike1_, rightHeelStrike2_, "!RightFootOff");
  for (VynValue* column : GetColumns()) {
    if (column->IsKindOf(VynFloat::RuntimeClass())) WriteColumn(os, column);
  }
}

void VynOutputGCD::WriteConstants(std::ostream& os) const {
  for (const VynValue* constant : GetConstants()) {
    const std::string name = constant->GetName().CStr();
    // The name is a std::string, so the search compares text and not pointers.
    if (std::find(std::begin(kOwnMembers), std::end(kOwnMembers), name) != std::end(kOwnMembers)) continue;
    const bool isFloat = constant->IsKindOf(VynFloat::RuntimeClass());
    if (!isFloat && !constant->IsKindOf(VynInt::RuntimeClass())) continue;
    os << '!' << name << Extents(*constant) << '\n';
    for (int32_t i = 0; i < ElementCount(*constant); ++i) {
      if (isFloat) {
        double number = 0.0;
        constant->GetData()->GetDouble(number, i);
        os << number << ' ';
      } else {
        int number = 0;
        constant->GetData()->GetInt(number, i);
        os << number << ' ';
      }
    }
    os << '\n';
  }
}

void VynOutputGCD::WriteFootOff(std::ostream& os, VynVector* footOff, VynVector* strike1, VynVector* strike2,
                                const char* title) const {
  // Foot-off is optional; when the model leaves it out, neither title nor value is written.
  if (!footOff->IsDefinedInModel()) return;
  const double hs1 = First(strike1), hs2 = First(strike2), f = First(footOff);
  if (hs1 > f || hs2 < f) Throw(footOff, kFootOffRange);
  // With strikes at 1 and 3 and foot-off at 2.5 this is 1.5 / 2 * 100 = 75. Foot-off on a strike
  // is accepted and gives 0 or 100.
  os << title << '\n' << (f - hs1) / (hs2 - hs1) * 100.0 << '\n';
}

std::vector<double> VynOutputGCD::Sample(const double* times, const double* series, int32_t steps, int32_t count,
                                         double strike1, double strike2) const {
  // The interpolation takes each element's points as one row.
  std::vector<double> rows(static_cast<size_t>(steps) * static_cast<size_t>(count));
  // The recording is step by step, the rows are element by element. With 3 steps of 2 elements, a0
  // b0 a1 b1 a2 b2 becomes a0 a1 a2 b0 b1 b2.
  for (int32_t k = 0; k < steps; ++k)
    for (int32_t l = 0; l < count; ++l) rows[static_cast<size_t>(k + l * steps)] = series[k * count + l];
  APiecewiseLinearInterpol interpolation(steps, times, rows.data(), count);
  int points = 0;
  points_->GetData()->GetInt(points, 0);
  std::vector<double> samples;
  samples.reserve(static_cast<size_t>(std::max(points, 0)) * static_cast<size_t>(count));
  std::vector<double> values(static_cast<size_t>(count));
  for (double t : CycleTimes(strike1, strike2, points)) {
    // The step count is tested first so that times[0] and times[steps - 1] exist when read. The
    // negated range test also rejects a NaN time, and nothing is extrapolated beyond the recorded
    // run.
    if (steps < 1 || !(t >= times[0] && t <= times[steps - 1]) || !interpolation.SetParameter(t)) {
      Throw(this, kInvalidTime);
    }
    if (!interpolation.GetOutput(values.data(), 0)) Throw(this, kInterpolationFailed);
    samples.insert(samples.end(), values.begin(), values.end());
  }
  return samples;
}

void VynOutputGCD::WriteColumn(std::ostream& os, VynValue* column) const {
  VynOutputFolder* output = GetStudy()->GetOutput();
  const VynValue* recorded = output ? RecordedCopy(output, column) : nullptr;
  const VynValue* abscissa = output ? output->GetSelectedAbscissa() : nullptr;
  const int32_t count = ElementCount(*column);
  // A column that was not recorded is skipped silently, and a count of at least 1 is needed for
  // the divisions below.
  if (!recorded || !abscissa || count < 1) return;
  // The shorter of the two series limits the steps, so neither buffer is read past its end. With
  // 101 times and 300 recorded numbers of 3 elements each, 100 steps are used.
  const int32_t steps = std::min(ElementCount(*abscissa), ElementCount(*recorded) / count);
  const double* times = abscissa->GetData()->GetDoubleData();
  const double* series = recorded->GetData()->GetDoubleData();
  // Both sides are sampled before either is printed, even for a column that belongs to one side,
  // so the heel strikes of both feet must lie within the recorded times.
  const std::vector<double> left =
      Sample(times, series, steps, count, First(leftHeelStrike1_), First(leftHeelStrike2_));
  const std::vector<double> right =
      Sample(times, series, steps, count, First(rightHeelStrike1_), First(rightHeelStrike2_));
  const std::string name = GetCompleteName(column);
  const bool isLeft = name.find("Left") != std::string::npos;
  const bool isRight = name.find("Right") != std::string::npos;
  auto section = [&](const char* side, const std::vector<double>& samples) {
    // The side moves to the front and the dots go: "Main.Left.Knee" becomes "!LeftMainKnee",
    // followed by the extents.
    os << '!' << side << WithoutAll(WithoutAll(name, side), ".") << Extents(*column) << '\n';
    // One line per sample: the break comes after every count values.
    for (size_t i = 0; i < samples.size(); ++i) os << samples[i] << ((i + 1) % count == 0 ? " \n" : " ");
  };
  // A side is printed unless the name mentions the other one. "Main.Angle" gives both sections,
  // "Main.Left.Angle" only the left, and a name with both words gives none and is reported.
  for (const auto& [side, other, samples] : {std::tuple{"Left", isRight, &left}, std::tuple{"Right", isLeft, &right}}) {
    if (!other) {
      section(side, *samples);
    } else if (isLeft && isRight) {
      VynErrorInObject_IncompleteCppCodedError(column, kBothSides, 3).Report();
    }
  }
}
