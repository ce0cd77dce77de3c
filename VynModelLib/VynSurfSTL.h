#pragma once
/// Measured surfaces: VynSurfFile decides, for each file it names, whether
/// an STL file or a VYNSURF cache file is loaded, converts STL files into a
/// cache file beside them and keeps one mesh reader per file. VynSurfSTL
/// builds a triangulated surface from the first reader, scaled per axis and
/// moved by an optional point transform declared inside it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/VynSurface.h"
#include "VynScript/FileValue.h"

namespace AMech {
class CVynSurfFile_Implementation;
}
class AValueDependencyCache;
class VynFunTransform3D;
class VynVec3;

class VynSurfFile : public VynFile {
  VYN_RUNTIME_CLASS(VynSurfFile)

  VynSurfFile(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSurfFile() override;

  /// Resolution, then every file without a reader is converted when asked
  /// for and loaded. A second call loads nothing again.
  void ValidateTree() override;
  /// Decides for every file which file is loaded and what is converted.
  void ValidateObject() override;

  /// The reader of file i once loaded, else null.
  AMech::CVynSurfFile_Implementation* GetReader(size_t i) const;
  size_t GetReaderCount() const { return readers_.size(); }
  /// The cache file loaded for file i (after resolution).
  const std::string& GetLoadName(size_t i) const { return loadNames_[i]; }

  /// Set once the old-extension warning was given; cleared by every new
  /// surface-file value, so that a load warns at most once.
  static bool DeprecationWarned;

 private:
  void ResolveCache(size_t i, const std::string& name);
  void ResolveStl(size_t i, const std::string& name);
  void LoadFile(size_t i);

  std::vector<std::string> stlNames_, loadNames_, targetNames_;
  std::vector<char> convertFromSTL_, upgradeCache_;
  std::vector<std::unique_ptr<AMech::CVynSurfFile_Implementation>> readers_;
  bool resolved_ = false;
  size_t resolvedCount_ = 0;
};

class VynSurfFileVar : public VynSurfFile {
  VYN_RUNTIME_CLASS(VynSurfFileVar)
  using VynSurfFile::VynSurfFile;
  ~VynSurfFileVar() override;
};

class VynSurfFileArray : public VynSurfFile {
  VYN_RUNTIME_CLASS(VynSurfFileArray)
  using VynSurfFile::VynSurfFile;
  ~VynSurfFileArray() override;
};

class VynSurfSTL : public VynSurface {
  VYN_RUNTIME_CLASS(VynSurfSTL)

  VynSurfSTL(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSurfSTL() override;

  /// The first transform member, whose inputs become design inputs.
  void DoLoad_LookUpDependencies() override;
  /// A scaled or transformed copy of the file's mesh when asked for, and a
  /// new geometry whenever the mesh changed.
  void UpdateDesign() override;
  /// The frame binding, then the files loaded; the first one is the mesh.
  void AfterLoad() override;
  int32_t GetParamCount() const override { return 1; }
  void GetParamLowerBounds(double* bounds) const override { bounds[0] = 0.0; }
  void GetParamUpperBounds(double* bounds) const override { bounds[0] = double(triangleCount_) - 1.0; }
  /// Reported as a notice on the surface when some triangle has an open edge.
  bool CheckOpenSurface() const override;
  /// Reported as a warning on the surface once per call.
  bool CheckDegenerateTriangles() const override;
  void GetPointUnchecked(double* point, const double* params) const;
  void GetNormalUnchecked(double* normal, const double* params) const;

  /// The mesh the geometry is built from (the file's or the own copy).
  const AMech::CVynSurfFile_Implementation* GetActiveMesh() const { return activeMesh_; }
  bool UsesOwnMesh() const { return activeMesh_ != nullptr && activeMesh_ == ownMesh_.get(); }

 private:
  AMech::CVynSurfFile_Implementation* FileMesh() const;
  /// Whether the mesh changed.
  bool RebuildMesh();
  void RebuildGeometry();

  VynSurfFileVar* fileName_;
  VynVec3* scaleXYZ_;
  std::unique_ptr<AMech::CVynSurfFile_Implementation> ownMesh_;
  AMech::CVynSurfFile_Implementation* activeMesh_ = nullptr;
  VynFunTransform3D* transform_ = nullptr;
  int64_t triangleCount_ = 0;
  std::unique_ptr<AValueDependencyCache> designCache_;
};
