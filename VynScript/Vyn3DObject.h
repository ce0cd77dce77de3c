#pragma once
/// 3-D objects: configuration folders with a place in space. The pose
/// accessors answer none here; frames, segments and what hangs on them give
/// their own. The scene services read the drawing size and the drawings
/// that show an object through these operations (the drawings themselves
/// are classes of the standard library: VynStd/DrawObject.h).

#include <vector>

#include "VynScript/ClassTable.h"
#include "VynScript/ConfigFolder.h"

class Vyn3DObject : public VynConfigFolder {
  VYN_RUNTIME_CLASS_NO_FACTORY(Vyn3DObject)

  Vyn3DObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~Vyn3DObject() override;

  /// Global position, 3 numbers; none without a pose.
  virtual const double* GetPosition() const { return nullptr; }
  /// Rotation matrix row by row, local to global; none without a pose.
  virtual const double* GetAxes() const { return nullptr; }
  /// Euler parameters (e0 scalar); none without a pose.
  virtual const double* GetEulerParameters() const { return nullptr; }
  /// Brings the Euler parameters in line with the axes.
  virtual void UpdateEulerParameters() {}
  /// The object's characteristic drawing size: the model-wide one here.
  virtual double GetDrawSize() const { return GetModelDrawSize(); }
  /// Takes the model-wide drawing size into the object's drawings.
  virtual void ApplyDrawSize() {}

  /// The largest drawing size of the loaded model's 3-D objects, set by the
  /// scene services after the load; 0 before.
  static double GetModelDrawSize();
  static void SetModelDrawSize(double size);

  /// Records a drawing member that the object's class made itself; such
  /// drawings do not count as drawings the model declared.
  void MarkDefaultDrawing(const VynObject* drawing) { defaultDrawings_.push_back(drawing); }
  bool IsDefaultDrawing(const VynObject* drawing) const;

 private:
  std::vector<const VynObject*> defaultDrawings_;
};
