#pragma once
/// Surface drawings: the triangles of a surface file (STL or surface cache)
/// at the drawing's frame, scaled per axis and bent by at most one 3-D
/// transform member. VynDrawSurf prepares its surface once per design
/// evaluation; VynDrawSurfDynShape prepares it again during a study
/// whenever its inputs (the offsets and the transform's members) change.
/// Either can write its surface as an ASCII STL file (the class operation
/// "Export surface") and as a VRML face set in the scene's export.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "VynModelLib/ModelLibClasses.h"
#include "VynScript/ClassOperationInterface.h"
#include "VynStd/DrawObjectRigid.h"

namespace AMech {
class CVynSurfFile_Implementation;
}
class AValueDependencyCache;
class VynFunTransform3D;
class VynIntVar;
class VynMat33;
class VynSurfFileVar;
class VynSwitchVar;

class VynDrawSurf : public VynDrawObjectRigidFormatted {
  VYN_RUNTIME_CLASS(VynDrawSurf)

  VynDrawSurf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawSurf() override;

  /// The transform member's inputs become inputs of UpdDesign (of
  /// UpdDynShape for the dynamic drawing).
  void DoLoad_LookUpDependencies() override;
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// 1 plus the member folders' counts.
  uint32_t CountSceneNodes() const override;
  /// The scaled and transformed copy when the design asks for one.
  void UpdateDesign() override;
  /// Loads the file's surface and shows it; an identity transform is left
  /// out.
  void AfterLoad() override;

  bool IsSurfaceChanged() const { return surfaceChanged_; }
  /// The shown surface; the change flag is cleared.
  const AMech::CVynSurfFile_Implementation* TakeSurface();
  std::array<double, 3> GetRelPos() const;
  /// RelRotMat as Euler parameters (w, x, y, z).
  std::array<double, 4> GetRelOrientation() const;
  /// Writes the file's surface, scaled by ScaleXYZ and transformed, in frame
  /// (local) or global coordinates, then scaled by scale, as ASCII STL.
  /// False when the file cannot be opened or the writing fails.
  virtual bool ExportSTL(const std::string& path, bool local, double scale);
  /// The shown surface's box corners, turned and moved with the frame.
  void GetBoundingBox(double min[3], double max[3]) override;
  /// One Transform with an IndexedFaceSet placed where the scene draws the
  /// surface.
  void WriteVRML(std::ostream& os) override;

  /// The handler of "Export surface".
  void ExportSurfaceOperation(const ACollectedStr& name, const IOsmira::ArgumentList* arguments, const char* context);

  const AMech::CVynSurfFile_Implementation* GetShownSurface() const { return shown_; }
  bool HasPrivateSurface() const { return private_ != nullptr; }
  VynFunTransform3D* GetTransform() const { return transform_; }
  /// The file's loaded surface; null before the load or without one.
  AMech::CVynSurfFile_Implementation* GetLoadedSurface() const;
  /// The drawn frame's position and rotation (row by row); the origin and
  /// the identity for an owner that has no pose.
  std::array<double, 3> GetFramePosition() const;
  std::array<double, 9> GetFrameRotation() const;

 protected:
  VynDrawSurf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, int32_t dynamicShape);
  /// Copies the loaded surface into the private one (made once), scales and
  /// transforms it and shows it, when the rebuild flag is set.
  void RebuildSurface();
  void SetRebuild() { rebuild_ = true; }
  bool IsDynamicShape() const { return dynamicShape_ != 0; }

 private:
  VynSurfFileVar* fileName_;
  VynVec3* relPos_;
  VynMat33* relRotMat_;
  VynSwitchVar* dynUpdateOnOff_;
  int32_t dynamicShape_;
  std::unique_ptr<AMech::CVynSurfFile_Implementation> private_;
  const AMech::CVynSurfFile_Implementation* shown_ = nullptr;
  VynFunTransform3D* transform_ = nullptr;
  bool surfaceChanged_ = true;
  bool rebuild_ = true;
  std::unique_ptr<AValueDependencyCache> designCache_;
};

class VynDrawSurfDynShape : public VynDrawSurf {
  VYN_RUNTIME_CLASS(VynDrawSurfDynShape)

  VynDrawSurfDynShape(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawSurfDynShape() override;

  void DoLoad_LookUpDependencies() override;
  /// The update of UpdDynShape: rebuilds and counts one when an input
  /// changed since the last rebuild.
  void UpdateDynShape();
  VynIntVar* GetUpdDynShape() const { return updDynShape_; }

 private:
  VynIntVar* updDynShape_;
  std::unique_ptr<AValueDependencyCache> shapeCache_;
};
