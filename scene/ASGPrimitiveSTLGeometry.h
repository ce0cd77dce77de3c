#pragma once
/// The triangles of an STL file named by a script file value, read once at
/// construction by a reader of the scene's own. The surface mode draws a lit
/// triangle geometry from an ASCII or binary file; the normals mode draws,
/// for every facet of an ASCII file, a short line from its centroid along
/// its normal. The geometry is kept for the VRML 2.0 and X3D exports.

#include <array>
#include <string>

#include "scene/ASGPrimitive.h"

class VynFile;

namespace osg {
class Geometry;
}

namespace asg {

class ASGPrimitiveSTLGeometry : public ASGPrimitive {
 public:
  /// Reads element 0 of the file value. A file that cannot be read, or a
  /// binary file shorter than its triangle count says, leaves the primitive
  /// without drawable, with a warning on the "VYNSCRIPT" channel.
  /// The colour is white in normals mode.
  ASGPrimitiveSTLGeometry(ASGContainer* container, ASGCompositeObject* parent, VynFile* fileValue,
                          const double scale[3], const double colour[3], bool normalsMode, bool groupFlag);
  ~ASGPrimitiveSTLGeometry() override;

  /// The transform, placed first: the parent attaches what this returns.
  osg::Node* BuildNode() override;
  /// On the full flag: rotation by the orientation, then the translation.
  void Update(bool full, bool flag2, bool flag3) override;
  /// The kept geometry in the primitive's colour and pose; nothing without
  /// geometry. The VRML transparency is one minus the opacity.
  void ExportVRML(std::ostream& os) override;
  void ExportX3D(std::ostream& os) override;

  /// The geometry read from the file; null when there is none.
  const osg::Geometry* GetGeometry() const { return geometry_; }
  bool IsNormalsMode() const { return normalsMode_; }

 private:
  osg::Geometry* ReadSurface();
  osg::Geometry* ReadNormals();
  std::string OwnerName();
  MaterialState ShownMaterial() const;

  osg::Geometry* geometry_ = nullptr;  // holds a reference
  std::array<double, 3> scale_;
  bool normalsMode_;
  /// Read once, at construction; the file value need not outlive it.
  VynFile* fileValue_;
  std::string fileName_;
};

}  // namespace asg
