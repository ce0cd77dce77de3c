#pragma once
/// Writes one triangle geometry of a primitive as text: a VRML 2.0 Transform
/// node with an IndexedFaceSet, or the same as an X3D Transform element.
///
/// Triangles come from the geometry's triangle, strip and fan sets, indexed
/// (osg::DrawElements) or consecutive (osg::DrawArrays); other modes write
/// nothing. A triangle that names a vertex beyond the vertex array is left
/// out of every index list, and one warning per call names the primitive.
/// Every computed number uses the stream's precision and float field, as
/// the stream itself would print it; the text is written in chunks.

#include <iosfwd>
#include <string_view>

namespace osg {
class Geometry;
class MatrixTransform;
}  // namespace osg

namespace asg {

/// Both writers take the same arguments. The colour is red, green, blue;
/// the transparency (VRML only) runs from 0 opaque to 1 invisible; the
/// translation is the transform node's when one is given, else the
/// position; the rotation is Euler parameters (w, x, y, z). `owner` names
/// the primitive in the warning about bad indices.

/// The VRML 2.0 node, two-sided ("solid FALSE"), one normal per vertex.
void ExportVRML(std::ostream& os, const osg::Geometry* geometry, const double colour[3], double transparency,
                const osg::MatrixTransform* transform, const double rotation[4], const double scale[3],
                const double position[3], std::string_view owner = {});
/// The X3D element, whose faces are one-sided: each triangle keeps the
/// front face OpenGL draws, and when the scale mirrors (its product is
/// negative) every triangle is written reversed so that its front stays
/// outside.
void ExportX3D(std::ostream& os, const osg::Geometry* geometry, const double colour[3], double transparency,
               const osg::MatrixTransform* transform, const double rotation[4], const double scale[3],
               const double position[3], std::string_view owner = {});

}  // namespace asg
