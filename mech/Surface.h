#pragma once
/// The abstract geometric surface: point, normal, tangent, curvature,
/// closest-point and normal-derivative queries, and a read-only mesh view.
///
/// A surface has no pose: every point, direction and matrix is expressed in
/// the surface's own frame (lengths in the model's length unit). A location
/// is a record of four doubles whose meaning belongs to the surface kind; a
/// caller keeps one record per tracked location and passes it back to the
/// next query of the same surface. Matrices are stored row by row.

#include <cstdint>

#include "math/ErrVal.h"
#include "mech/MechObject.h"

namespace AMech {

/// Number of doubles a caller reserves for one surface location.
inline constexpr int kSurfaceLocationSize = 4;

/// Base of all geometric surfaces. Queries never throw for geometric
/// reasons; closest-point searches report doubt through their status and
/// always write a location. Not safe from two threads at once: reading the
/// mesh view may build the mesh.
class Surface : public CMechObject {
 public:
  ~Surface() override = default;

  /// Componentwise bounds of a valid location; writes only the numbers the
  /// kind uses.
  virtual void GetLocationLowerBounds(double* /*location*/) const {}
  virtual void GetLocationUpperBounds(double* /*location*/) const {}

  /// The surface point at the location.
  virtual void GetPoint(double* /*point*/, const double* /*location*/) const {}
  /// The outward unit normal at the location.
  virtual void GetNormal(double* /*normal*/, const double* /*location*/) const {}
  /// Both of the above at once, the same numbers; a kind that evaluates
  /// the same angles for either answers it in one pass.
  virtual void GetPointAndNormal(double* point, double* normal, const double* location) const;
  /// A unit tangent; the default removes the normal part of the reference
  /// vector (index 0) or turns it by n x (index 1), and answers the length
  /// of that vector before normalising.
  virtual double GetTangent(double* tangent, int index, const double* location, const double* reference) const;
  /// The tangent t1 of the curvature matrix's basis.
  virtual void GetFirstTangent(double* tangent, const double* location) const = 0;
  /// t2 = n x t1.
  virtual void GetSecondTangent(double* tangent, const double* location) const;
  /// The 2 x 2 second fundamental form t_i . (dn/dt_j) in the (t1, t2) basis;
  /// positive on a convex surface seen from outside.
  virtual void GetCurvature(double* curvature, const double* location) const = 0;
  /// Derivative of the unit tangent `tangentIndex` with respect to the
  /// surface parameter `parameterIndex` (parametric surfaces only).
  virtual void GetTangentDerivative(double* /*derivative*/, int /*tangentIndex*/, int /*parameterIndex*/,
                                    const double* /*location*/) const {}
  /// Writes the location of the surface point closest to `point`. With
  /// `restart` false the record's content is the start of an iterative
  /// search; with true the surface searches from its own start.
  virtual t_ErrVal FindClosestPoint(const double* point, double* location, bool restart) const = 0;
  /// FindClosestPoint, then the point and normal at the location found; a
  /// kind whose search ends at the point itself answers without turning the
  /// location back into it (equal to rounding). `root`, when not null, is
  /// the caller's memory of this query point: a search that iterates on one
  /// scalar (the ellipsoid's Lagrange root) starts there unless `restart`,
  /// and leaves its end there. 0 is the start of a search from nothing.
  virtual t_ErrVal FindClosestPointAndNormal(const double* point, double* location, bool restart, double* closest,
                                             double* normal, double* root) const;
  /// FindClosestPointAndNormal for a caller that keeps `closest` and the
  /// query point beside the record: a kind whose location costs angles that
  /// the rest of the answer does not need may leave the record and set
  /// `located` false, CompleteLocation writing it later from those two;
  /// true: the location is written. A kind leaves it only where its
  /// searches never start from the record's content, so such a record may
  /// go to the next search of the same surface as it is.
  virtual t_ErrVal FindClosestPointAndNormalDeferred(const double* point, double* location, bool restart,
                                                     double* closest, double* normal, double* root,
                                                     bool& located) const;
  /// Writes the location a deferred search left, from that search's query
  /// point and closest point: the numbers FindClosestPointAndNormal would
  /// have written there. Kinds that never leave one write nothing.
  virtual void CompleteLocation(double* /*location*/, const double* /*point*/, const double* /*closest*/) const {}
  /// 3 x 3 derivative of the unit normal at the closest point with respect
  /// to the query point (the closest point following the query point). The
  /// default works from the curvature matrix and the signed distance.
  virtual void GetNormalDerivative(double* derivative, const double* location, const double* point) const;
  /// GetNormalDerivative for a caller that holds the closest point itself
  /// (FindClosestPointAndNormal's `closest` for this location): a kind that
  /// would rebuild that point from the location reads it instead; the same
  /// numbers when `closest` is GetPoint(location). The default ignores it.
  /// A null `location` is one a deferred search left, `point` being that
  /// search's query point: a kind that needs it completes a copy.
  virtual void GetNormalDerivativeAt(double* derivative, const double* location, const double* closest,
                                     const double* point) const;

  // Mesh view: arrays owned by the surface, valid for its life once built.
  virtual int32_t GetNumVertices() const { return 0; }
  virtual const double* GetVertices() const { return nullptr; }
  virtual const double* GetVertexNormals() const { return nullptr; }
  virtual const double* GetCornerMax() const { return nullptr; }
  virtual const double* GetCornerMin() const { return nullptr; }
  virtual int32_t GetNumTriangles() const { return 0; }
  virtual const int32_t* GetTriangles() const { return nullptr; }
  /// Three neighbour triangles per triangle (edges a-b, b-c, a-c), -1 for none.
  virtual const int32_t* GetTriangleNeighbours() const { return nullptr; }
  virtual const double* GetTriangleNormals() const { return nullptr; }
  virtual const double* GetTriangleValues() const { return nullptr; }
  virtual const double* GetTriangleAreas() const { return nullptr; }
  virtual double GetTriangleArea(int32_t /*triangle*/) const { return 0.0; }
  /// The mesh triangle holding the location; may normalise the location.
  virtual int32_t GetTriangleIndex(double* /*location*/) const { return 0; }

  /// Cheap test whether the point lies in the bounding volume grown by the
  /// margin (a negative margin counts as 0); false: the surface does not
  /// claim the point.
  virtual bool IsNear(const double* /*point*/, double /*margin*/) const { return false; }
  virtual double GetBoundingRadius() const { return 0.0; }
  /// Triangulated surfaces only.
  virtual int RefineMesh() { return 0; }
  virtual void WriteCacheFile() {}

  /// The kinds whose searches a caller that asks many times may take
  /// through their own inline members instead of a virtual call; both are
  /// final classes, so the kind names the whole behaviour. Every other
  /// kind is kOther.
  enum class Shape : uint8_t { kOther, kCylinder, kEllipsoid };
  Shape GetShape() const { return shape_; }

 protected:
  void SetShape(Shape shape) { shape_ = shape; }

 private:
  Shape shape_ = Shape::kOther;
};

}  // namespace AMech
