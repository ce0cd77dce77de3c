#pragma once
/// 3-D point transforms a model declares: function objects called with one
/// point or a structure of points (last extent 3) that return the mapped
/// points in the same shape. The base chains pre-transforms, counts changes
/// of its definition in UpdFunData and maps points one at a time through
/// TransformPoint; the identity and the linear map M (p + o) are here, the
/// landmark, reference-frame and morphing transforms in the model library.
/// Surface meshes map their vertices through GetPointMap().

#include <cstdint>
#include <memory>
#include <vector>

#include "VynStd/StdPlaceholders.h"
#include "mech/PointMap3D.h"

class AFloatData;
class AValueDependencyCache;
class VynFloat;
class VynFunTransform3D;
class VynIntVar;
class VynMat33;
class VynObjectPtrArray;
class VynVec3;

/// The signature "Function" of every transform: T(Arg) for a Float argument
/// whose last extent is 3; Return takes the argument's shape.
class VynMonoFunTransform3D : public VynMonoFunction {
 public:
  VynMonoFunTransform3D(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMonoFunTransform3D() override;

  VynValue* GetReturn() const override;
  /// Shapes Return like the argument, refuses an argument that is not made
  /// of 3-D points, and maps the points through the owning transform.
  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override;

 protected:
  /// The transform a call maps through: the called function when it is a
  /// transform, else the signature's owner.
  VynFunTransform3D* TransformOf(VynFunction* function) const;

 private:
  VynFloat* return_;
};

/// The text of the argument error of every transform.
inline constexpr const char* kTransformArgumentText = "Argument must be a 3D vector or a structure of 3D vectors";

class VynFunTransform3D : public VynFun3D {
  VYN_RUNTIME_CLASS(VynFunTransform3D)

  /// Creates Function, PreTransforms and UpdFunData and wires UpdFunData as
  /// the change counter of the definition.
  VynFunTransform3D(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunTransform3D() override;

  /// The update callback of UpdFunData: counts one when an input of
  /// UpdFunData changed since the last count.
  virtual void UpdateFunData();
  /// Maps one point; in and out never alias. The identity here.
  virtual void TransformPoint(double* out, const double* in, VynMonoFunTransform3D* signature);
  /// Called by UpdateFunData before the counter moves.
  virtual void OnFunDataChanged() {}
  /// Maps n consecutive points (3 n doubles): the pre-transforms in list
  /// order, each on the result of the one before, then TransformPoint on
  /// every point. in and out may be the same array.
  virtual void TransformPoints(double* out, const double* in, int64_t n, VynMonoFunTransform3D* signature);
  virtual bool IsIdentity() const { return false; }

  /// The pre-transform half of TransformPoints.
  void ApplyPreTransforms(double* out, const double* in, int64_t n, VynMonoFunTransform3D* signature);

  /// At Const: resolves PreTransforms and makes UpdFunData depend on the
  /// counters of the pre-transforms.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// The function's own dependencies, then those of the pre-transforms.
  void EvaluateDependencies(TEvaluationMoment moment, bool once, bool relink) override;
  /// A value calling the transform also depends on what its pre-transforms
  /// depend on.
  void AddRegisteredDependencies(VynValue* value) override;

  const std::vector<VynFunTransform3D*>& GetResolvedPreTransforms() const { return preTransforms_; }
  VynIntVar* GetUpdFunData() const { return updFunData_; }
  int32_t GetUpdFunDataValue() const;
  VynMonoFunTransform3D* GetFunction() const { return function_; }
  /// The transform as a map of one point (no signature), for meshes.
  const AMech::CPointMap3D& GetPointMap() const { return pointMap_; }

 protected:
  /// Adds a member whose data defines the transform to UpdFunData's inputs.
  void AddDefiningMember(VynValue* member);

  /// The value of UpdFunData that a cached construction was built for.
  int32_t lastBuilt_ = -1;

 private:
  class APointMap final : public AMech::CPointMap3D {
   public:
    explicit APointMap(VynFunTransform3D* owner) : owner_(owner) {}
    void TransformPoint(const double* in, double* out) const override;

   private:
    VynFunTransform3D* owner_;
  };

  VynMonoFunTransform3D* function_;
  VynObjectPtrArray* preTransformsMember_;
  VynIntVar* updFunData_;
  std::unique_ptr<AValueDependencyCache> cache_;
  std::vector<VynFunTransform3D*> preTransforms_;
  /// The points between pre-transforms, kept across calls.
  std::vector<double> scratch_;
  APointMap pointMap_;
};

/// The identity; with pre-transforms, their chain.
class VynFunTransform3DIdentity : public VynFunTransform3D {
  VYN_RUNTIME_CLASS(VynFunTransform3DIdentity)
  VynFunTransform3DIdentity(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunTransform3DIdentity() override;

  /// True when there is no pre-transform.
  bool IsIdentity() const override { return GetResolvedPreTransforms().empty(); }
};

/// out = ScaleMat (in + Offset): the offset comes before the matrix.
class VynFunTransform3DLin : public VynFunTransform3D {
  VYN_RUNTIME_CLASS(VynFunTransform3DLin)
  VynFunTransform3DLin(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunTransform3DLin() override;

  void TransformPoint(double* out, const double* in, VynMonoFunTransform3D* signature) override;

 private:
  VynMat33* scaleMat_;
  VynVec3* offset_;
  // The members' data objects, which live as long as the members: reading
  // their elements needs no virtual call per point.
  const AFloatData* scaleData_;
  const AFloatData* offsetData_;
};
