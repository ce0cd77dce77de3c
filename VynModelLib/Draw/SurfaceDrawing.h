#pragma once
/// The scene nodes of the surface drawings. asg::ASGDrawSurf holds one
/// asg::ASGPrimitiveGeometry, which draws the drawing's shown surface with
/// smooth or creased corner normals and rebuilds when the drawing reports a
/// new surface; asg::ASGDrawParamSurf holds the sampled parametric surface
/// (asg::ASGPrimitiveParamGeometry), which samples again when the surface's
/// shape stamp grows; asg::ASGDrawSTL holds the STL geometry primitive of
/// its file. Each may show its surface's normals as white lines on request.

#include <array>
#include <cstdint>
#include <string>

#include "VynModelLib/Draw/SurfaceCorners.h"
#include "scene/ASGDrawObject.h"
#include "scene/ASGPrimitive.h"

struct ADrawNodeMakers;
class VynDrawParamSurf;
class VynDrawSTL;
class VynDrawSurf;
class VynFile;
class VynParamSurf;

namespace osg {
class Geometry;
}

namespace asg {

class ASGPrimitiveSTLGeometry;

/// The triangles of a surface drawing's shown surface, or its vertex
/// normals as lines (normals mode).
class ASGPrimitiveGeometry : public ASGPrimitive {
 public:
  ASGPrimitiveGeometry(ASGContainer* container, ASGCompositeObject* parent, VynDrawSurf* drawing, const double scale[3],
                       const double colour[3], bool normalsMode, bool groupFlag);
  ~ASGPrimitiveGeometry() override;

  /// Updates with the container's flags and answers the transform.
  osg::Node* BuildNode() override;
  osg::Node* GetNode() override;
  /// Forced only: a surface the drawing changed is drawn again, then the
  /// transform places the offsets (RelRotMat, RelPos) inside the pose.
  void Update(bool forced, bool flag2, bool flag3) override;
  void ExportVRML(std::ostream& os) override;
  void ExportX3D(std::ostream& os) override;

  const osg::Geometry* GetGeometry() const { return geometry_; }
  bool IsNormalsMode() const { return normalsMode_; }
  /// How many times the geometry was built from a surface.
  uint64_t GetBuildCount() const { return builds_; }
  /// The crease settings of the drawing's material, or the defaults.
  drawlayout::ACreaseSettings CreaseSettings() const;

 private:
  void Build(bool first);
  void FillTriangles(const AMech::CVynSurfFile_Implementation& surface);
  void FillNormals(const AMech::CVynSurfFile_Implementation& surface);
  MaterialState ShownMaterial() const;

  osg::Geometry* geometry_ = nullptr;  // holds a reference
  std::array<double, 3> scale_;
  VynDrawSurf* drawing_;
  bool normalsMode_;
  drawlayout::ASurfaceCorners corners_;
  uint64_t builds_ = 0;
};

class ASGDrawSurf : public ASGDrawObject {
 public:
  ASGDrawSurf(ASGContainer* container, ASGCompositeObject* parent, const double scale[3], const double colour[3],
              VynDrawSurf* drawing, bool creationFlag, bool groupFlag);
  ~ASGDrawSurf() override;
  /// Forced: the primitives take the frame's pose; the node's own transform
  /// stays the identity.
  void Update(bool forced, bool flag2, bool flag3) override;
  /// The normals display (white lines), added at once.
  void CreateGeometry() override;
  void ReleaseGeometry() override;

  void SetGeometryPrimitive(ASGPrimitiveGeometry* primitive) { geometry_ = primitive; }
  ASGPrimitiveGeometry* GetGeometryPrimitive() const { return geometry_; }
  ASGPrimitiveGeometry* GetNormalsDisplay() const { return normals_; }

 private:
  bool normalsShown_ = false;
  ASGPrimitiveGeometry* geometry_ = nullptr;
  ASGPrimitiveGeometry* normals_ = nullptr;
  std::array<double, 3> scale_;
  std::array<double, 3> colour_;
  VynDrawSurf* drawing_;
};

/// A parametric surface sampled on a 30 x 30 grid of its parameters.
class ASGPrimitiveParamGeometry : public ASGPrimitive {
 public:
  /// The grid's size along each parameter.
  static constexpr int kSamples = 30;

  ASGPrimitiveParamGeometry(ASGContainer* container, ASGCompositeObject* parent, VynParamSurf* surface,
                            const double scale[3], const double colour[3], bool groupFlag);
  ~ASGPrimitiveParamGeometry() override;

  /// Marks the primitive built and answers its transform.
  osg::Node* BuildNode() override;
  osg::Node* GetNode() override;
  /// Forced only: samples again when the surface's shape stamp grew, then
  /// the own pose.
  void Update(bool forced, bool flag2, bool flag3) override;

  const osg::Geometry* GetGeometry() const { return geometry_; }
  uint64_t GetSampleCount() const { return samplings_; }

 private:
  void Sample();

  std::array<double, 3> scale_;
  osg::Geometry* geometry_ = nullptr;  // holds a reference
  VynParamSurf* surface_;
  uint64_t stamp_ = 0;
  bool hasStamp_ = false;
  uint64_t samplings_ = 0;
};

class ASGDrawParamSurf : public ASGDrawObject {
 public:
  ASGDrawParamSurf(ASGContainer* container, ASGCompositeObject* parent, VynParamSurf* surface, const double scale[3],
                   const double colour[3], VynDrawParamSurf* drawing, bool creationFlag, bool groupFlag);
  ~ASGDrawParamSurf() override;
  /// Forced: ScaleXYZ in the surface's axes, then the surface's pose.
  void Update(bool forced, bool flag2, bool flag3) override;

  void SetGeometryPrimitive(ASGPrimitiveParamGeometry* primitive) { geometry_ = primitive; }
  ASGPrimitiveParamGeometry* GetGeometryPrimitive() const { return geometry_; }

 private:
  VynParamSurf* surface_;
  VynDrawParamSurf* drawing_;
  ASGPrimitiveParamGeometry* geometry_ = nullptr;
  std::array<double, 3> scale_;
  std::array<double, 3> colour_;
};

class ASGDrawSTL : public ASGDrawObject {
 public:
  ASGDrawSTL(ASGContainer* container, ASGCompositeObject* parent, VynFile* fileValue, VynDrawSTL* drawing,
             const double scale[3], const double colour[3], bool creationFlag, bool groupFlag);
  ~ASGDrawSTL() override;
  /// Forced: RelRotMat and RelPos in the frame's axes, then the frame's pose.
  void Update(bool forced, bool flag2, bool flag3) override;
  /// The facet normals of the file as white lines, added at once.
  void CreateGeometry() override;
  void ReleaseGeometry() override;

  void SetGeometryPrimitive(ASGPrimitiveSTLGeometry* primitive) { geometry_ = primitive; }
  ASGPrimitiveSTLGeometry* GetGeometryPrimitive() const { return geometry_; }
  ASGPrimitiveSTLGeometry* GetNormalsDisplay() const { return normals_; }

 private:
  VynFile* fileValue_;
  VynDrawSTL* drawing_;
  bool normalsShown_ = false;
  ASGPrimitiveSTLGeometry* geometry_ = nullptr;
  ASGPrimitiveSTLGeometry* normals_ = nullptr;
  std::array<double, 3> scale_;
  std::array<double, 3> colour_;
};

/// Enters the surface drawings' makers.
void InstallSurfaceDrawNodeMakers(ADrawNodeMakers& makers);

/// Whether the named file opens for reading; a file that does not gets a
/// warning naming it.
bool CanOpenSTLFile(const std::string& path);

}  // namespace asg
