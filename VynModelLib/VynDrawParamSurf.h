#pragma once
/// The two lighter surface drawings: VynDrawParamSurf samples its owner, an
/// analytic parametric surface, on a 30 x 30 parameter grid again whenever
/// the surface's shape changes; VynDrawSTL shows the triangles of an STL
/// file at its frame, offset by RelPos and RelRotMat in the frame's axes.

#include <array>
#include <cstdint>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/DrawObjectRigid.h"

class VynFileVar;
class VynMat33;
class VynParamSurf;
class VynSwitchVar;

class VynDrawParamSurf : public VynDrawObjectRigidFormatted {
  VYN_RUNTIME_CLASS(VynDrawParamSurf)

  VynDrawParamSurf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawParamSurf() override;

  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// 1 plus the member folders' counts.
  uint32_t CountSceneNodes() const override;
  /// Both corners at the drawn frame's position.
  void GetBoundingBox(double min[3], double max[3]) override;

  /// The value of ScaleXYZ.
  virtual std::array<double, 3> GetScale() const;
  VynParamSurf* GetSurface() const { return surface_; }
  bool IsWireFrameOn() const;

 private:
  VynSwitchVar* wireFrameOnOff_;
  VynParamSurf* surface_;
};

class VynDrawSTL : public VynDrawObjectRigidFormatted {
  VYN_RUNTIME_CLASS(VynDrawSTL)

  VynDrawSTL(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawSTL() override;

  /// At FileName's moment a file that does not exist stops the load.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  uint32_t CountSceneNodes() const override;
  /// Both corners at the drawn frame's position.
  void GetBoundingBox(double min[3], double max[3]) override;

  std::array<double, 3> GetRelPos() const;
  /// RelRotMat as Euler parameters (w, x, y, z).
  std::array<double, 4> GetRelOrientation() const;
  VynFileVar* GetFileName() const { return fileName_; }
  /// The path of the file's first element.
  std::string GetFilePath() const;

 private:
  VynFileVar* fileName_;
  VynVec3* relPos_;
  VynMat33* relRotMat_;
};
