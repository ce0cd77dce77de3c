#pragma once
/// The surface-file functions: "STL_Size" and "STL_Vertices" read an STL
/// file with VTK's reader (points merged or not) and answer its point count
/// or the coordinates of chosen points; GetVertices, the member function of
/// measured surfaces and surface drawings, answers the coordinates of chosen
/// vertices of the surface its owner has loaded, without reading anything.

#include <cstdint>
#include <string>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/StdPlaceholders.h"

namespace AMech {
class CVynSurfFile;
}
class VynFloat;
class VynInt;
class VynIntVar;

/// Base of the signatures that answer from a loaded surface.
class VynMonoFunSurfVYNSURFBase : public VynMonoFunction {
 public:
  VynMonoFunSurfVYNSURFBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMonoFunSurfVYNSURFBase() override;

  /// The surface a surface-file value loaded, a measured surface's mesh or
  /// the surface a drawing shows; null for any other object or before the
  /// load.
  virtual const AMech::CVynSurfFile* GetSurface(const VynObject* object) const;
};

class VynFunSurfSTLSize : public VynFun3D {
  VYN_RUNTIME_CLASS(VynFunSurfSTLSize)
  VynFunSurfSTLSize(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunSurfSTLSize() override;
};

class VynFunSurfSTLVertices : public VynFun3D {
  VYN_RUNTIME_CLASS(VynFunSurfSTLVertices)
  VynFunSurfSTLVertices(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunSurfSTLVertices() override;
};

/// GetVertices: counts UpdFun up whenever the owner's surface may have
/// changed, so that every expression calling it is evaluated again.
class VynFunSurfVertices : public VynFun3D {
  VYN_RUNTIME_CLASS(VynFunSurfVertices)
  VynFunSurfVertices(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunSurfVertices() override;

  /// The update callback of UpdFun.
  virtual void UpdateFunction();
  /// UpdFun follows the owner's UpdDesign, and for a dynamic-shape drawing
  /// its UpdDynShape at RuntimeVar.
  void DoLoad_LookUpDependencies() override;

  VynIntVar* GetUpdFun() const { return updFun_; }

 private:
  VynIntVar* updFun_;
};

/// The texts of the surface-file functions' errors.
namespace fnsurface {
/// "\"<path>\" could not be found, please check the file path."
std::string FileNotFoundText(const std::string& path);
/// "\"<path>\" could not be read as an STL file." (a file the reader
/// refused).
std::string UnreadableText(const std::string& path);
/// The negative-index text; STL_Vertices says "vertex number array",
/// GetVertices "vertex indices array".
std::string NegativeIndexText(bool numberArray, int64_t value, int64_t position);
std::string IndexTooLargeText(int64_t value, int64_t count);
}  // namespace fnsurface
