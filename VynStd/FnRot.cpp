/*
 * Evaluates cross products and 3x3 rotation matrices for script calls. The function objects only
 * create their signatures; a signature's Evaluate reads the arguments by index, writes into its
 * one return member and answers that member, so the next evaluation of the same signature
 * overwrites the result. The argument members are therefore created in the order in which Evaluate
 * reads them. The three-point matrix formula stands apart in fnrot and works on plain doubles.
 */
#include "VynStd/FnRot.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/EnumValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFunctionElementwise.h"
#include "VynScript/VynValueClasses.h"
#include "math/Rotation3x3.h"

VYN_IMPLEMENT_CLASS(VynFunCross)
VYN_IMPLEMENT_CLASS(VynFunRotMat)

namespace fnrot {

void CalcAxisRotation(double R[9], double angle, int axis) { AMath::AxisRotationMatrix(R, angle, axis); }

// Example: p1 = (0, 0, 0), p2 = (2, 0, 0), p3 = (1, 3, 0) give e1 = (1, 0, 0), e2 = (0, 1, 0) and
// e3 = (0, 0, 1), the identity. Only the directions count: moving p2 to (5, 0, 0) changes nothing.
void CalcThreePointRotation(double R[9], const double p1[3], const double p2[3], const double p3[3]) {
  double e1[3], v[3], e2[3];
  for (int i = 0; i < 3; ++i) {
    e1[i] = p2[i] - p1[i];
    v[i] = p3[i] - p1[i];
  }
  // Lengths are not tested for zero. With p1 equal to p2 the inverse is infinite, zero times
  // infinity gives NaN in e1, and from there it reaches all three columns.
  const double inverseD = 1.0 / std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
  const double inverseV = 1.0 / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int i = 0; i < 3; ++i) {
    e1[i] *= inverseD;
    v[i] *= inverseV;
  }
  // Both vectors have unit length here, so t is the cosine of the angle between them; subtracting
  // t * e1 leaves the part of v perpendicular to e1.
  const double t = v[0] * e1[0] + v[1] * e1[1] + v[2] * e1[2];
  for (int i = 0; i < 3; ++i) e2[i] = v[i] - t * e1[i];
  // That remainder is as long as the sine of the angle, so it has to be normalised again.
  const double inverseW = 1.0 / std::sqrt(e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2]);
  for (double& c : e2) c *= inverseW;
  // The cross product of two perpendicular unit vectors already has length 1 and needs no scaling.
  const double e3[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  for (int r = 0; r < 3; ++r) {
    // Row-major storage: element (r, c) is at 3 * r + c, so each vector fills a column.
    R[3 * r] = e1[r];
    R[3 * r + 1] = e2[r];
    R[3 * r + 2] = e3[r];
  }
}

}  // namespace fnrot

namespace {

// The cross product a x b of two Float 3-vectors.
class VynMonoFunCross_Arg2 final : public VynMonoFunElemOprBaseArg2<VynFloat, VynVec3, VynVec3> {
 public:
  using VynMonoFunWithMembers::VynMonoFunWithMembers;

  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    // Runs before the element pointers are taken, since it also shapes the return data that r
    // points into.
    CheckArgsAndShapeReturn(return_, function, call, arguments, false);
    const double* a = ElementsOf<double>(*arguments[0]);
    const double* b = ElementsOf<double>(*arguments[1]);
    double* r = ElementsOf<double>(*return_->GetData());
    // Example: a = (1, 0, 0) and b = (0, 1, 0) give (0, 0, 1); the last element is 1 * 1 - 0 * 0.
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = b[0] * a[2] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
    return return_;
  }
};

// The global root's axis state of that name.
const VynObject* FindAxisState(const char* name) {
  // Looked up at each call and not kept, so the state belongs to the current global root; null
  // without a root.
  VynFolder* global = GetGlobalRoot();
  return global ? global->FindMemberByName(ACollectedStr::Get(name)) : nullptr;
}

// RotMat of an angle (class AngleValue: Float or Int scalar) about an axis.
template <class AngleValue>
class VynMonoFunRotMatXYZAxis final : public VynMonoFunRotMatBase {
 public:
  VynMonoFunRotMatXYZAxis(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunRotMatBase(owner, name, std::move(attributes)) {
    NewMember<AngleValue>(GetArgList(), ACollectedStr::Get("Angle"), ArgumentAttributes());
    NewMember<VynEnum>(GetArgList(), ACollectedStr::Get("Axis"), ArgumentAttributes());
  }

  VynValue* Evaluate(VynFunction* function, AExpression3Gen*, const ADataList& arguments) override {
    using Element = std::conditional_t<std::is_base_of_v<VynInt, AngleValue>, int32_t, double>;
    // Element follows the class of the angle member: integer data is read as int32_t and then
    // widened, never reinterpreted as double.
    const double angle = static_cast<double>(ElementsOf<Element>(*arguments[0])[0]);
    const AData& axis = *arguments[1];
    // An axis without elements has no state to compare: the axis error too.
    const VynObject* state = axis.GetNumberOfElements() > 0 ? ElementsOf<VynEnumState*>(axis)[0] : nullptr;
    // Stays -1 for an empty axis, a null state or a state other than the three, and then leads to
    // the axis error.
    int index = -1;
    // States are compared by address, so a different state object that is also called z does not
    // match. The test for null matters: FindAxisState answers null for a name it cannot find, and
    // a null state would otherwise equal it and select an axis.
    if (state && state == FindAxisState("z"))
      index = 2;
    else if (state && state == FindAxisState("y"))
      index = 1;
    else if (state && state == FindAxisState("x"))
      index = 0;
    if (index < 0) {
      const VynErrorInObject_IncompleteCppCodedError message(function, kWrongAxis, 5);
      message.Raise();
    }
    // The extents are set before the element pointer is taken in the next line.
    return_->GetData()->SetDimensions(kMat33Extents);
    fnrot::CalcAxisRotation(ElementsOf<double>(*return_->GetData()), angle, index);
    return return_;
  }

 private:
  static constexpr int32_t kMat33Extents[] = {3, 3, ADimensions::kTerminator};
};

// A point argument: a Float 3-vector, or an Int member of shape [3].
struct FloatPoint {
  static void Create(VynFolder* owner, const char* name) {
    NewMember<VynVec3>(owner, ACollectedStr::Get(name), ArgumentAttributes());
  }
  static void Read(const AData& data, double p[3]) {
    for (int i = 0; i < 3; ++i) p[i] = ElementsOf<double>(data)[i];
  }
};
// Offers the same Create and Read as FloatPoint, so the signature template below accepts either
// kind in each place. Read must use the element type that Create declares.
struct IntPoint {
  static void Create(VynFolder* owner, const char* name) {
    static constexpr int32_t kExtents[] = {3, ADimensions::kTerminator};
    NewMember<VynInt>(owner, ACollectedStr::Get(name), ArgumentAttributes(), kExtents);
  }
  static void Read(const AData& data, double p[3]) {
    for (int i = 0; i < 3; ++i) p[i] = static_cast<double>(ElementsOf<int32_t>(data)[i]);
  }
};

// The kind of each point is a separate template parameter; two kinds in three places make 2 * 2 *
// 2 = 8 signatures.
template <class P1, class P2, class P3>
class VynMonoFunRotMat3Points final : public VynMonoFunRotMatBase {
 public:
  VynMonoFunRotMat3Points(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunRotMatBase(owner, name, std::move(attributes)) {
    P1::Create(GetArgList(), "Pnt1");
    P2::Create(GetArgList(), "Pnt2");
    P3::Create(GetArgList(), "Pnt3");
  }

  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    // The points are copied into local doubles first, so the formula sees one type whatever the
    // arguments hold, and all reading is done before the return data is reshaped.
    double p1[3], p2[3], p3[3];
    P1::Read(*arguments[0], p1);
    P2::Read(*arguments[1], p2);
    P3::Read(*arguments[2], p3);
    static constexpr int32_t kExtents[] = {3, 3, ADimensions::kTerminator};
    return_->GetData()->SetDimensions(kExtents);
    fnrot::CalcThreePointRotation(ElementsOf<double>(*return_->GetData()), p1, p2, p3);
    return return_;
  }
};

}  // namespace

VynFunCross::VynFunCross(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFun3D(owner, name, std::move(attributes)),
      signature_(AddSignature<VynMonoFunCross_Arg2>(this, "FloatFloatFunction")) {}
VynFunCross::~VynFunCross() = default;

VynMonoFunRotMatBase::VynMonoFunRotMatBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMonoFunction(owner, name, std::move(attributes)) {
  // Created in the base constructor, so return_ is set before a derived constructor adds its
  // arguments.
  return_ = NewMember<VynMat33>(this, ACollectedStr::Get("Return"), ArgumentAttributes());
  DocumentReturnMember(return_);
}
VynMonoFunRotMatBase::~VynMonoFunRotMatBase() = default;

VynFunRotMat::VynFunRotMat(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFun3D(owner, name, std::move(attributes)) {
  // Slots 0 and 1 take an angle and an axis, slots 2 to 9 three points. The point slots count in
  // binary with Int as 0 and Vec3 as 1, the first point weighing most: Vec3, Int, Vec3 is 101, or
  // 5, and sits in slot 2 + 5 = 7.
  signatures_[0] = AddSignature<VynMonoFunRotMatXYZAxis<VynFloatVar>>(this, "RotMatXYZFloat");
  signatures_[1] = AddSignature<VynMonoFunRotMatXYZAxis<VynIntVar>>(this, "RotMatXYZInt");
  signatures_[2] = AddSignature<VynMonoFunRotMat3Points<IntPoint, IntPoint, IntPoint>>(this, "RotMat3PointsIntIntInt");
  signatures_[3] =
      AddSignature<VynMonoFunRotMat3Points<IntPoint, IntPoint, FloatPoint>>(this, "RotMat3PointsIntIntVec3");
  signatures_[4] =
      AddSignature<VynMonoFunRotMat3Points<IntPoint, FloatPoint, IntPoint>>(this, "RotMat3PointsIntVec3Int");
  signatures_[5] =
      AddSignature<VynMonoFunRotMat3Points<IntPoint, FloatPoint, FloatPoint>>(this, "RotMat3PointsIntVec3Vec3");
  signatures_[6] =
      AddSignature<VynMonoFunRotMat3Points<FloatPoint, IntPoint, IntPoint>>(this, "RotMat3PointsVec3IntInt");
  signatures_[7] =
      AddSignature<VynMonoFunRotMat3Points<FloatPoint, IntPoint, FloatPoint>>(this, "RotMat3PointsVec3IntVec3");
  signatures_[8] =
      AddSignature<VynMonoFunRotMat3Points<FloatPoint, FloatPoint, IntPoint>>(this, "RotMat3PointsVec3Vec3Int");
  signatures_[9] =
      AddSignature<VynMonoFunRotMat3Points<FloatPoint, FloatPoint, FloatPoint>>(this, "RotMat3PointsVec3Vec3Vec3");
}
VynFunRotMat::~VynFunRotMat() = default;
