#pragma once
/// A triangle mesh loaded from an STL file or a VYNSURF cache file, with
/// everything derived from it (merged vertices, normals, neighbours, angles
/// between neighbours, areas, box, mesh scale). Objects that load the same
/// cache file share one copy of the mesh through a process-wide registry;
/// the registry is not safe for concurrent use.

#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "mech/LargeArrayAllocator.h"
#include "mech/PointMap3D.h"
#include "mech/STLFile.h"

namespace AMech {

/// What the script classes see of a surface file.
class CVynSurfFile {
 public:
  virtual ~CVynSurfFile() = 0;

  virtual void CopyFrom(const CVynSurfFile& source) = 0;
  virtual int32_t GetNumVertices() const = 0;
  virtual double* GetVertices() = 0;
  virtual const double* GetVertices() const = 0;
  virtual double* GetVertexNormals() = 0;
  virtual const double* GetVertexNormals() const = 0;
  virtual const double* GetBoundingBoxMax() const = 0;
  virtual const double* GetBoundingBoxMin() const = 0;
  /// Inserts into set the triangles around vertex reachable from triangle
  /// across edges bent less than angleLimit (radians); triangle itself is
  /// not inserted, previous is not crossed back to.
  virtual void CollectSmoothTriangles(int32_t vertex, int32_t triangle, int32_t previous, double angleLimit,
                                      std::set<int32_t>& set) const = 0;
  virtual int32_t GetNumTriangles() const = 0;
  virtual const int32_t* GetTriangles() const = 0;
  virtual const int32_t* GetTriangleNeighbours() const = 0;
  virtual const double* GetTriangleNormals() const = 0;
  virtual const double* GetTriangleValues() const = 0;
  virtual double GetMeshScale() const = 0;
  virtual const double* GetTriangleAreas() const = 0;
  virtual bool GetOrientation() const = 0;
  /// Recomputes everything but the topology after the vertices moved.
  virtual void UpdateDerivedData() = 0;
  virtual void TransformVertices(const CPointMap3D* map) = 0;
  /// A mirroring scale (negative product) flips the orientation flag.
  virtual void ScaleVertices(double sx, double sy, double sz) = 0;
  virtual void TranslateVertices(double dx, double dy, double dz) = 0;
  /// matrix holds 9 numbers row by row.
  virtual void RotateVertices(const double* matrix) = 0;
  virtual bool IsOpen() const = 0;
  virtual bool HasCollapsedTriangles() const = 0;
  /// numberFormat is one printf floating conversion, e.g. "%25.15e"; any
  /// other text falls back to that default.
  virtual void WriteASCIISTL(std::ostream& out, const char* solidName, const char* numberFormat) const = 0;
  virtual void WriteBinarySTL(std::ostream& out, const char* header) const = 0;
  virtual bool ReadCacheFile() = 0;
  virtual bool WriteCacheFile(const std::u16string* path) const = 0;
  virtual bool ReadSTL(const std::u16string& path) = 0;
};

namespace detail {
struct SurfFileGroup;
struct SurfFileRegistry;
class CacheText;
class STLCornerReader;
}  // namespace detail

/// The one surface file implementation.
class CVynSurfFile_Implementation : public CVynSurfFile {
 public:
  /// Stores the name; nothing is read.
  explicit CVynSurfFile_Implementation(std::u16string fileName);
  /// A private copy of the other object's mesh, in no group.
  CVynSurfFile_Implementation(const CVynSurfFile_Implementation& other);
  CVynSurfFile_Implementation& operator=(const CVynSurfFile_Implementation&) = delete;
  ~CVynSurfFile_Implementation() override;

  static CVynSurfFile* Clone(const CVynSurfFile_Implementation& source);

  void CopyFrom(const CVynSurfFile& source) override;
  int32_t GetNumVertices() const override { return nV_; }
  double* GetVertices() override { return Data(&Arrays::vertices); }
  const double* GetVertices() const override { return Data(&Arrays::vertices); }
  double* GetVertexNormals() override { return Data(&Arrays::vertexNormals); }
  const double* GetVertexNormals() const override { return Data(&Arrays::vertexNormals); }
  const double* GetBoundingBoxMax() const override { return boxMax_; }
  const double* GetBoundingBoxMin() const override { return boxMin_; }
  void CollectSmoothTriangles(int32_t vertex, int32_t triangle, int32_t previous, double angleLimit,
                              std::set<int32_t>& set) const override;
  int32_t GetNumTriangles() const override { return nT_; }
  const int32_t* GetTriangles() const override { return Data(&Arrays::triangles); }
  const int32_t* GetTriangleNeighbours() const override { return Data(&Arrays::neighbours); }
  const double* GetTriangleNormals() const override { return Data(&Arrays::triangleNormals); }
  const double* GetTriangleValues() const override { return Data(&Arrays::triangleValues); }
  double GetMeshScale() const override { return meshScale_; }
  const double* GetTriangleAreas() const override { return Data(&Arrays::areas); }
  bool GetOrientation() const override { return orientation_; }
  void UpdateDerivedData() override;
  void TransformVertices(const CPointMap3D* map) override;
  void ScaleVertices(double sx, double sy, double sz) override;
  void TranslateVertices(double dx, double dy, double dz) override;
  void RotateVertices(const double* matrix) override;
  bool IsOpen() const override;
  bool HasCollapsedTriangles() const override;
  void WriteASCIISTL(std::ostream& out, const char* solidName, const char* numberFormat) const override;
  void WriteBinarySTL(std::ostream& out, const char* header) const override;
  bool ReadCacheFile() override;
  bool WriteCacheFile(const std::u16string* path) const override;
  bool ReadSTL(const std::u16string& path) override;
  /// What the last ReadSTL found wrong with its file.
  const detail::STLReport& GetSTLReport() const { return stlReport_; }
  /// Takes the mesh in memory as the content of the object's cache file,
  /// just written from it, instead of reading the file back: the object
  /// then stands as if ReadCacheFile had read it, and joins the group of
  /// that file when one exists. False, with nothing changed, without a mesh.
  bool AdoptWrittenCacheFile();

  /// The number after "FORMAT" in the last cache file read; -1 before, after
  /// a copy, or when none was read.
  int32_t GetFormatNumber() const { return format_; }
  const std::u16string& GetFileName() const { return fileName_; }
  /// Angles between each triangle and its three neighbours; -1 for none.
  const double* GetNeighbourAngles() const { return Data(&Arrays::angles); }
  /// The triangles using a vertex, ascending; count receives their number.
  const int32_t* GetVertexTriangles(int32_t vertex, int32_t& count) const;
  /// True when this object took its mesh from another member of its group.
  bool IsJoined() const { return joined_; }

  /// The mesh arrays; shared between the members of a group.
  struct Arrays {
    LargeVector<double> vertices, vertexNormals, triangleNormals, triangleValues, angles, areas;
    LargeVector<int32_t> triangles, neighbours;
    LargeVector<int32_t> incidentStart, incident;  // per vertex: incident[incidentStart[v] ...]
  };

 private:
  template <class T>
  T* Data(LargeVector<T> Arrays::*member) const {
    return arrays_ && !(arrays_.get()->*member).empty() ? (arrays_.get()->*member).data() : nullptr;
  }
  /// Arrays for a mesh of this size; without zero their numbers are unset,
  /// for a caller that writes every one.
  void Allocate(int32_t nV, int32_t nT, bool zero = true);
  void ReleaseArrays();
  void LeaveGroup();
  bool JoinGroupOf(const std::u16string& name);
  /// Reads the cache file open as fd, of fileSize bytes when opened.
  bool ReadCacheFrom(int fd, uint64_t fileSize);
  /// The FORMAT 1 rest of a cache file, after its counts.
  bool ReadCacheText(detail::CacheText& text, int64_t nV, int64_t nT);
  void ComputeNormals();
  void ComputeNeighbours();
  void ComputeMeshScaleAreasBox();
  /// incidenceBuilt: the incident lists already belong to these triangles.
  void ComputeAnglesAndIncidence(bool incidenceBuilt = false);
  /// Merges the reader's corners into vertices and triangles; false, with
  /// nothing changed, when the file fails to read.
  bool MergeCorners(detail::STLCornerReader& reader);

  std::u16string fileName_;
  detail::STLReport stlReport_;
  int32_t format_ = -1;
  int32_t nV_ = 0, nT_ = 0;
  double meshScale_ = 0.0;
  std::shared_ptr<Arrays> arrays_;
  bool orientation_ = true;
  double boxMax_[3] = {0, 0, 0};
  double boxMin_[3] = {0, 0, 0};
  detail::SurfFileGroup* group_ = nullptr;
  bool joined_ = false;
  std::shared_ptr<detail::SurfFileRegistry> registry_;

  friend class SurfCacheIO;
};

}  // namespace AMech
