#pragma once
/// Polylines: asg::ASGPLine2D draws its points as a line strip of constant
/// pixel width, asg::ASGPLine3D as a lit tube of 12-sided cross-section whose
/// thickness and colour follow the points. The tube's mesh is written through
/// asg::CGeometryBase, so the builder itself needs no OpenSceneGraph type.
///
/// The three point lists (points, widths, colours) always have one entry per
/// point. Changing them rebuilds nothing: the owner sets the dirty flag and
/// the next Update rebuilds, or calls Rebuild.

#include <array>
#include <cstdint>
#include <vector>

#include "scene/ASGPrimitive.h"

namespace osg {
class Geometry;
class LineWidth;
}  // namespace osg

namespace asg {

/// One polyline point as the tube builder takes it.
struct TubePoint {
  std::array<double, 3> position{0, 0, 0};
  std::array<double, 4> colour{0, 0, 0, 0};
  /// The tube's diameter at the point.
  double width = 1.0;
};

/// One mesh vertex; the normal need not be of unit length.
struct TubeVertex {
  std::array<double, 3> position{0, 0, 0};
  std::array<double, 3> normal{0, 0, 0};
  std::array<double, 4> colour{0, 0, 0, 0};
};

/// Vertices a mesh output lets the builder write in place, in the single
/// precision the scene keeps: three floats per position and normal, four
/// per colour, starting at vertex index first.
struct TubeVertexBlock {
  float* positions = nullptr;
  float* normals = nullptr;
  float* colours = nullptr;
  int first = 0;
};

/// Where the tube builder writes its mesh.
class CGeometryBase {
 public:
  virtual ~CGeometryBase() = default;
  /// Returns the new vertex's index.
  virtual int AddVertex(const TubeVertex& vertex) = 0;
  /// Room for count more vertices, written in place instead of one call
  /// per vertex; a block without positions (this default) asks for
  /// AddVertex. Every vertex of the block must then be written.
  virtual TubeVertexBlock AppendVertices(size_t /*count*/) { return {}; }
  /// kind 0 triangles, 1 triangle fan, 2 triangle strip; the new set becomes
  /// current.
  virtual void BeginPrimitiveSet(int kind, size_t reserve) = 0;
  /// Appends to the current set; throws std::overflow_error above 32 bits.
  virtual void AddIndex(uint64_t index) = 0;
  /// AddIndex for each of count indices.
  virtual void AddIndices(const uint64_t* indices, size_t count) {
    for (size_t i = 0; i < count; ++i) AddIndex(indices[i]);
  }
  /// AddIndices for indices the builder knows to fit in 32 bits.
  virtual void AddIndices32(const uint32_t* indices, size_t count) {
    for (size_t i = 0; i < count; ++i) AddIndex(indices[i]);
  }

  /// The colour array is attached only when this is 1.
  int colourFlag = 0;
};

class ASGPLine2D : public ASGPrimitive {
 public:
  using Point = std::array<double, 3>;
  using Colour = std::array<double, 3>;

  ASGPLine2D(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag);
  ~ASGPLine2D() override;

  osg::Node* BuildNode() override;
  /// Rebuilds when full or dirty, then clears the dirty flag.
  void Update(bool full, bool flag2, bool flag3) override;
  /// One entry of radius 0 per point.
  void ComputeBound() override;

  /// Draws the current points: a line strip of as many points as the one
  /// drawn is refilled in place (and left alone when nothing moved), any
  /// other count gets a new geometry.
  virtual void Rebuild();
  /// Null with fewer than two points.
  virtual osg::Geometry* CreateGeometry();
  virtual bool AddPoint(const Point& point, double width, const Colour& colour);
  /// index equal to the count appends; false above it or below 0.
  virtual bool InsertPoint(const Point& point, int index, double width, const Colour& colour);
  virtual bool RemovePoint(int index);
  virtual bool SetPoint(int index, const Point& point, double width, const Colour& colour);
  /// Moves a point, keeping its width and colour; false outside the list.
  bool MovePoint(int index, const Point& point);
  /// Changes whenever a width or colour may have changed (a point added,
  /// inserted, removed or set, a width set, the list cleared or thinned):
  /// an owner that set them and finds the same count may move the points
  /// alone.
  uint64_t GetStrokeCount() const { return strokeCount_; }
  /// (0, 0, 0) outside the list.
  virtual Point GetPoint(int index) const;
  /// -2 outside the list.
  virtual double GetWidth(int index) const;
  /// The last width above -0.5 up to index (the whole list when index is
  /// outside it); -2 when there is none.
  virtual double GetEffectiveWidth(int index) const;
  virtual void SetWidth(int index, double width);
  virtual bool ClearPoints();
  virtual void SetLineSmooth(bool on);
  virtual void SetBlend(bool on);
  virtual void SetStipple(bool on);
  /// Drops repeated points and points in the middle of straight runs.
  virtual void RemoveRedundantPoints();

  size_t GetPointCount() const { return points_.size(); }
  /// Asks for the lines a refill of the strip with moved points reads
  /// first: the flags, the point list and its points.
  void PrefetchRefill() const {
    __builtin_prefetch(this, 1);
    __builtin_prefetch(&points_, 1);
    __builtin_prefetch(points_.data(), 1);
  }
  const std::vector<double>& GetWidths() const { return widths_; }
  const std::vector<Colour>& GetColours() const { return colours_; }
  bool GetLineSmooth() const { return lineSmooth_; }
  bool GetBlend() const { return blend_; }
  bool GetStipple() const { return stipple_; }

 protected:
  const std::vector<Point>& Points() const { return points_; }
  /// Puts the geometry in place of the current drawable; null removes it.
  void ReplaceDrawable(osg::Geometry* geometry);
  /// The same mode on the geode and, when there is one, the back geode.
  void SetGeodeMode(uint32_t mode, bool on);

 private:
  bool InRange(int index) const { return index >= 0 && static_cast<size_t>(index) < points_.size(); }
  /// Writes the points into the strip made last; false when the drawn
  /// geometry is another or holds another count.
  bool RefillStrip();
  void CountStrokeChange() { ++strokeCount_; }

  // What a refill of a strip whose look stands reads comes first, on the
  // line after the primitive's pose: force drawings refill hundreds of
  // arrows' lines at every step, and spread over three lines these cost a
  // cache miss each.
  std::vector<Point> points_;
  /// The strip CreateGeometry made last, held so that a geometry made later
  /// at the same address is never taken for it.
  osg::Geometry* strip_ = nullptr;
  // The strip holds the colours, at the opacity below, and the line width
  // of the stroke count below: arrows and measure lines move their points
  // at every step and keep their look, and comparing each colour again read
  // two lists and the strip's colour array for nothing.
  uint64_t strokeCount_ = 1;
  uint64_t heldStroke_ = 0;
  float heldOpacity_ = 0.0f;
  bool lineSmooth_ = false;
  bool blend_ = false;
  bool stipple_ = false;
  std::vector<double> widths_;
  std::vector<Colour> colours_;
  /// RemoveRedundantPoints' marks, one per point.
  std::vector<unsigned char> redundant_;
  /// The strip's line width, kept by its state set; found once so that a
  /// refill needs no attribute search.
  osg::LineWidth* stripWidth_ = nullptr;
};

class ASGPLine3D : public ASGPLine2D {
 public:
  ASGPLine3D(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag);
  ~ASGPLine3D() override;

  /// The vertex alphas follow at once.
  void SetTransparency(double opacity, uint32_t view, uint32_t mode) override;
  void ReapplyMaterial() override;
  void SetUseSharedMaterial(bool on) override;
  /// A tube hidden in the shown view takes the step's input at once but
  /// shapes and meshes it only when it is shown or exported: hidden tubes
  /// (every muscle's default drawing) would otherwise cost as much per step
  /// as the drawn ones. Asked for its bounds it gives the spheres of the
  /// step's points, which are what a mesh would give, and goes on waiting.
  void Update(bool full, bool flag2, bool flag3) override;
  /// Shown again, a tube meshes the records it took while hidden.
  void ApplyVisible(bool on) override;
  void AppendBoundingSpheres(std::vector<BoundingSphere>& list, bool visibleOnly, double minSize) override;
  std::vector<BoundingSphere> GetBoundingSpheres(bool visibleOnly, double minSize) override;
  void FinishDeferredWork() override { FinishPendingMesh(); }
  /// Refills the tube's arrays in place; the drawable stays the same object
  /// while the tube has two points or more.
  void Rebuild() override;
  /// The tube of the step's input (TakeStepInput, ComputeTubeRecords),
  /// built into the kept geometry; null with fewer than two records.
  osg::Geometry* CreateGeometry() final;
  /// Reads what the tube's shape depends on besides its point lists, as
  /// it stands in this step; nothing for a plain tube.
  virtual void TakeStepInput() {}
  /// The records of the point lists and the input taken last; a tube that
  /// shapes its points otherwise (a muscle) gives its own.
  virtual const std::vector<TubePoint>& ComputeTubeRecords();
  /// True while the input of a hidden update waits for its mesh.
  bool IsMeshPending() const { return meshPending_; }
  /// Builds the mesh of the records into the kept geometry.
  virtual osg::Geometry* BuildTubeGeometry(const std::vector<TubePoint>& records);
  /// Writes 12 n + 2 vertices, n - 1 strips of 26 indices and two fans of
  /// 14; nothing when every point lies within 1e-6 of the first. Work lists
  /// are kept between builds.
  virtual void BuildTubeMesh(const std::vector<TubePoint>& records, CGeometryBase& output);

 protected:
  /// Shapes and meshes the input a hidden update took, if any.
  void FinishPendingMesh();
  /// The spheres of the points a hidden update left, if any, without the
  /// mesh.
  void RefreshPendingBounds();

 private:
  /// Puts the geometry built last in place of the drawable when it is
  /// another, with the material, faces and bin a new drawable needs.
  void PlaceGeometry(osg::Geometry* geometry);
  /// The work lists of one build: every tube of the thread shares one set,
  /// so that a scene of hundreds of tubes keeps one in the cache instead
  /// of walking hundreds.
  struct ATubeWork;
  /// Rings, strips and caps, written through Output's own calls: the
  /// tube's own arrays (CGeometryOSG) without a virtual call per strip.
  template <class Output>
  void EmitMesh(const std::vector<TubePoint>& records, ATubeWork& work, Output& output);
  template <class Output>
  void EmitRings(const std::vector<TubePoint>& records, ATubeWork& work, Output& output);
  template <class Output>
  void EmitStrips(size_t n, ATubeWork& work, Output& output);
  template <class Output>
  void EmitCaps(const std::vector<TubePoint>& records, ATubeWork& work, Output& output);
  void EnsureTubeGeometry();
  /// Marks the vertex, normal and colour arrays for upload.
  void MarkArraysChanged();

  std::vector<TubePoint> records_;
  /// A hidden update took its input and left the mesh for later.
  bool meshPending_ = false;

  osg::Geometry* tube_ = nullptr;
  struct OsgArrays;
  OsgArrays* arrays_ = nullptr;
};

}  // namespace asg
