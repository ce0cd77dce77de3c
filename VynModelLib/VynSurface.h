#pragma once
/// Script surfaces: a surface hangs in a reference frame (its owner) and
/// carries a geometry object that answers point, normal, closest-point and
/// normal-derivative queries in the owner frame's coordinates. Measures,
/// contact forces and wrapping lines query every kind of surface through
/// VynSurface. The analytic shapes rebuild their geometry each time the
/// design values are validated.

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "VynModelLib/VynMechObject.h"

namespace AMech {
class Surface;
}

class VynSwitchVar;

class VynSurface : public VynMechObject {
  VYN_RUNTIME_CLASS(VynSurface)

  VynSurface(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSurface() override;

  /// The owner frame joins the parent list; any other owner stops the load.
  void UpdateConfig() override;
  /// Configures the owner frame and binds its pose.
  void AfterLoad() override;
  VynRefFrame* GetRefFrame() const override { return ownerFrame_; }

  virtual int32_t GetParamCount() const { return 0; }
  virtual void GetParamLowerBounds(double* /*bounds*/) const {}
  virtual void GetParamUpperBounds(double* /*bounds*/) const {}
  /// The surface point of the parameters, in surface coordinates. Without
  /// geometry: the not-fully-equipped lines and a zero point.
  virtual void GetPoint(double* point, const double* params) const;
  /// The outward unit normal; zeros without geometry.
  virtual void GetNormal(double* normal, const double* params) const;
  /// Both of the above in one query.
  virtual void GetPointAndNormal(double* point, double* normal, const double* params) const;
  /// The parameters of the surface point closest to point. False, with
  /// nothing written, when there is no geometry; a doubtful answer is
  /// reported as a warning on the reporting object and still true.
  virtual bool ClosestPoint(const double* point, double* params, const VynObject* reporter, bool restart) const;
  /// ClosestPoint, then GetPointAndNormal at the parameters, in one query
  /// of the geometry; `root` is the asker's memory of the point's last
  /// search (AMech::Surface::FindClosestPointAndNormal), null for none.
  bool ClosestPointAndNormal(const double* point, double* params, const VynObject* reporter, bool restart,
                             double* closest, double* normal, double* root = nullptr) const;
  /// ClosestPointAndNormal that may leave the parameters for later
  /// (`located` false; AMech::Surface::FindClosestPointAndNormalDeferred):
  /// CompleteParams writes them from the query point and `closest`.
  bool ClosestPointAndNormalDeferred(const double* point, double* params, const VynObject* reporter, bool restart,
                                     double* closest, double* normal, double* root, bool& located) const;
  /// The parameters a deferred query left, from its point and closest point.
  void CompleteParams(double* params, const double* point, const double* closest) const;
  /// 3 x 3 derivative (row by row) of the normal at the closest point with
  /// respect to the query point; zeros without geometry.
  virtual void GetNormalDerivatives(double* derivative, const double* params, const double* point) const;
  /// The same for an asker that holds the closest point (`closest`, surface
  /// axes) the parameters stand for (AMech::Surface::GetNormalDerivativeAt);
  /// null parameters: a deferred query at `point` left them.
  void GetNormalDerivativesAt(double* derivative, const double* params, const double* closest,
                              const double* point) const;
  AMech::Surface* GetGeometry() const { return geometry_.get(); }
  virtual bool CheckOpenSurface() const { return false; }
  virtual bool CheckDegenerateTriangles() const { return false; }

  /// The log lines of a query the surface cannot answer (no geometry).
  void ReportNotFullyEquipped(const char* word) const;

  /// The owner frame's pose, global components (none before AfterLoad).
  const double* GetFramePosition() const { return r_; }
  const double* GetFrameAxes() const { return axes_; }

 protected:
  /// Replaces the geometry (the old one is deleted first).
  void SetGeometry(std::unique_ptr<AMech::Surface> geometry);

 private:
  VynRefFrame* ownerFrame_ = nullptr;
  std::unique_ptr<AMech::Surface> geometry_;
  const double* r_ = nullptr;
  const double* axes_ = nullptr;
  const double* rDot_ = nullptr;
  const double* rDDot_ = nullptr;
  const double* omega_ = nullptr;
  const double* omegaDot_ = nullptr;
};

class VynParamSurf : public VynSurface {
  VYN_RUNTIME_CLASS(VynParamSurf)

  VynParamSurf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynParamSurf() override;

  /// DesignVar counts the geometry version up by one.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void CollectDependencies(std::unordered_set<VynObject*>& objects) const override;
  /// The binding, then the default visibility of viewSurface.
  void AfterLoad() override;
  int32_t GetParamCount() const override { return 2; }
  void GetParamLowerBounds(double* bounds) const override;
  void GetParamUpperBounds(double* bounds) const override;

  /// 0 after construction, one more at every validation of DesignVar.
  int64_t GetGeometryVersion() const { return geometryVersion_; }
  VynObject* GetDrawing() const { return viewSurface_; }

 private:
  VynObject* viewSurface_;
  int64_t geometryVersion_ = 0;
};

class VynParamSurfAnalytical : public VynParamSurf {
  VYN_RUNTIME_CLASS(VynParamSurfAnalytical)
  using VynParamSurf::VynParamSurf;
  ~VynParamSurfAnalytical() override;
};

class VynSurfCylinder : public VynParamSurfAnalytical {
  VYN_RUNTIME_CLASS(VynSurfCylinder)

  VynSurfCylinder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSurfCylinder() override;

  /// DesignVar: CapRatio2 and CircularCap2 follow their first-end members
  /// unless the model sets them; then a new geometry.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

 protected:
  VynVar* GetRadiusMember() const { return radius_; }
  VynVar* GetLengthMember() const { return length_; }
  VynVar* GetCapRatioMember() const { return capRatio_; }
  VynVar* GetCapRatio2Member() const { return capRatio2_; }

 private:
  VynVar* radius_;
  VynVar* length_;
  VynVar* capRatio_;
  VynVar* capRatio2_;
  VynSwitchVar* circularCap_;
  VynSwitchVar* circularCap2_;
  double builtRadius_ = 0.0, builtLength_ = 0.0, builtCap1_ = 0.0, builtCap2_ = 0.0;
  bool builtCircular1_ = false, builtCircular2_ = false;
};

class VynSurfEllipsoid : public VynParamSurfAnalytical {
  VYN_RUNTIME_CLASS(VynSurfEllipsoid)

  VynSurfEllipsoid(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSurfEllipsoid() override;

  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

 protected:
  VynVec3* GetRadiusMember() const { return radius_; }

 private:
  VynVec3* radius_;
  const double* builtRadii_ = nullptr;
};

class VynSurfSphere : public VynParamSurfAnalytical {
  VYN_RUNTIME_CLASS(VynSurfSphere)

  VynSurfSphere(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSurfSphere() override;

  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

 private:
  VynVar* radius_;
  double builtRadius_ = 0.0;
};

class VynSurfTorus : public VynParamSurfAnalytical {
  VYN_RUNTIME_CLASS(VynSurfTorus)

  VynSurfTorus(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSurfTorus() override;

  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

 private:
  VynVar* major_;
  VynVar* minor_;
  double builtMajor_ = 0.0, builtMinor_ = 0.0;
};
