#pragma once
/// Three angle wedges with the labels "x", "y" and "z": the illustration of
/// a rotation's three angles. The children are made on first show and
/// placed in the node's own frame; the owner sets the pose and the angles.

#include <array>
#include <cstdint>
#include <vector>

#include "scene/ASGCompositeObject.h"

namespace asg {

class ASGPrimitivePieSlice;
class ASGPrimitiveText;

class ASGRotation : public ASGCompositeObject {
 public:
  /// Only mode 0 draws anything.
  ASGRotation(ASGContainer* container, ASGCompositeObject* parent, const double colour[3], int32_t mode,
              bool creationFlag, bool groupFlag);
  ~ASGRotation() override;
  /// On a full update: the angles, then the pose (offsets first).
  void Update(bool full, bool flag2, bool flag3) override;
  /// False when the children exist already.
  bool LazyBuild() override;
  /// Modes 0 and 1 for the current view also record the visibility the
  /// wedges return to.
  void SetVisible(bool visible, uint32_t view, uint32_t mode) override;
  virtual void CreatePrimitives(bool visible);
  /// Angle 2 to the x wedge, 1 to y, 0 to z; a wedge and its label hide
  /// below 0.001 in magnitude. Missing angles count as 0.
  virtual void UpdateAngles();
  /// Radians: index 0 about z, 1 about y, 2 about x.
  virtual void SetAngles(const std::vector<double>& angles);
  /// The wedges' radius; takes effect when the children are made.
  void SetSize(double size) { size_ = size; }

  /// The wedges and labels in the order x, y, z; null before the first show.
  ASGPrimitivePieSlice* GetWedge(int32_t i) const { return wedges_[i]; }
  ASGPrimitiveText* GetLabel(int32_t i) const { return labels_[i]; }

 private:
  int32_t mode_;
  std::array<double, 3> colour_;
  double size_ = 1.0;
  std::vector<double> angles_;
  bool visible_ = false;
  bool created_ = false;
  std::array<ASGPrimitivePieSlice*, 3> wedges_{};
  std::array<ASGPrimitiveText*, 3> labels_{};
};

}  // namespace asg
