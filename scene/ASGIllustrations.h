#pragma once
/// Small illustrations assembled from primitives, each in its own frame:
/// asg::ASGRefFrame three coordinate axes with arrow heads, asg::ASGVector a
/// line with a cone at its tip, asg::ASGArrow a force or moment arrow of a
/// cylinder shaft, a line and cone heads. Their children are made the first
/// time the node is shown; the owner sets the pose and the quantity shown.

#include <array>
#include <cstdint>

#include "scene/ASGCompositeObject.h"

namespace asg {

class ASGPLine2D;
class ASGPrimitiveCone;
class ASGPrimitiveCylinder;

class ASGRefFrame : public ASGCompositeObject {
 public:
  ASGRefFrame(ASGContainer* container, ASGCompositeObject* parent, const double colour[3], bool creationFlag,
              bool groupFlag);
  /// Places the frame on a full update.
  void Update(bool full, bool flag2, bool flag3) override;
  bool LazyBuild() override;
  virtual void CreatePrimitives(bool visible);

  /// Take effect when the children are made.
  void SetAxisLength(double length) { length_ = length; }
  void SetAxisThickness(double thickness) { thickness_ = thickness; }

 private:
  std::array<double, 3> colour_;
  double length_ = 1.0;
  double thickness_ = 0.008;
  bool created_ = false;
  std::array<ASGPrimitiveCylinder*, 3> axes_{};
  std::array<ASGPrimitiveCone*, 3> heads_{};
  std::array<ASGPrimitiveCone*, 3> origins_{};
};

class ASGVector : public ASGCompositeObject {
 public:
  /// width: the line's width in pixels and the size of the cone.
  ASGVector(ASGContainer* container, ASGCompositeObject* parent, const double colour[3], int32_t width,
            bool creationFlag, bool groupFlag);
  /// Redraws after SetVector; places the node on a full update.
  void Update(bool full, bool flag2, bool flag3) override;
  bool LazyBuild() override;
  virtual void CreatePrimitives(bool visible);
  /// Line from the origin to the vector, cone at its tip; the cone is hidden
  /// for the zero vector.
  virtual void UpdateGeometry();
  virtual void SetVector(double x, double y, double z);

  ASGPLine2D* GetLine() const { return line_; }
  ASGPrimitiveCone* GetCone() const { return cone_; }

 private:
  std::array<double, 3> colour_;
  int32_t width_;
  std::array<double, 3> vector_{0, 0, 0};
  bool changed_ = false;
  bool created_ = false;
  ASGPLine2D* line_ = nullptr;
  ASGPrimitiveCone* cone_ = nullptr;
};

class ASGArrow : public ASGCompositeObject {
 public:
  /// style: 0 shaft only, 1 one head, 2 two heads, above 2 neither shaft nor
  /// heads; a nonzero tip flag adds a pointed tip.
  ASGArrow(ASGContainer* container, ASGCompositeObject* parent, const double colour[3], int32_t style, int32_t tipFlag,
           bool creationFlag, bool groupFlag);
  ~ASGArrow() override;
  /// Rebuilds on a full update, and on a viewport update when it scales
  /// with the view. A full update passes to the children only when one of
  /// them would change: a new layout, a solid whose pose or matrix is not
  /// the one it applied, a line that is dirty or shown at another opacity,
  /// or sizes set on the spheres since.
  void Update(bool full, bool flag2, bool flag3) override;
  void SetSphereSize(double size) override;
  /// Writes the matrix the node is drawn with into its transform's own,
  /// for writers of node files, which read the latter.
  void FinishDeferredWork() override;
  /// False when the children exist already.
  bool LazyBuild() override;
  virtual void CreatePrimitives(bool visible);
  /// Lays the children out for the length, line length, thickness, line
  /// width and direction; nothing when they are those laid out last.
  virtual void UpdateGeometry();
  /// Asks for the lines of the node a refresh reads and writes, ahead of
  /// it: an owner refreshing hundreds of arrows asks for the next ones'
  /// while it works on one, instead of waiting for each line in turn.
  void PrefetchRefresh() const;
  /// Asks for the lines a layout writes in the pieces (the pieces' own
  /// pointers must have been asked for by PrefetchRefresh).
  void PrefetchPieces() const;
  virtual void SetLength(double length) { length_ = length; }
  virtual void SetThickness(double thickness) { thickness_ = thickness; }
  virtual void SetLineLength(double length) { lineLength_ = length; }
  virtual void SetTipColor(double r, double g, double b) { tipColour_ = {r, g, b}; }
  virtual void ApplyTipColor();
  virtual void SetLineWidth(double width) { lineWidth_ = width; }
  virtual void SetDirection(double x, double y, double z) { direction_ = {x, y, z}; }

  double GetLength() const { return length_; }
  double GetThickness() const { return thickness_; }
  double GetLineLength() const { return lineLength_; }
  const std::array<double, 3>& GetDirection() const { return direction_; }
  const std::array<double, 3>& GetTipColor() const { return tipColour_; }
  const std::array<double, 3>& GetArrowColor() const { return colour_; }
  ASGPrimitiveCylinder* GetShaft() const { return shaft_; }
  ASGPLine2D* GetLine() const { return line_; }
  ASGPrimitiveCone* GetHead() const { return head_; }
  ASGPrimitiveCone* GetSecondHead() const { return secondHead_; }
  ASGPrimitiveCone* GetTip() const { return tip_; }

 private:
  // What the children were laid out for and where the node was placed:
  // force drawings refresh every arrow at every step, and most arrows keep
  // their shape, many their place too. The node's transform draws with the
  // place kept here (its own matrix is written only for node files), so a
  // new place writes no matrix.
  struct ALayout {
    double length, lineLength, thickness, lineWidth;
    std::array<double, 3> direction;
    bool operator==(const ALayout& other) const = default;
  };
  struct APlace {
    std::array<double, 3> position{0, 0, 0};
    std::array<double, 4> orientation{1, 0, 0, 0};
    bool operator==(const APlace& other) const = default;
  };
  /// Whether a full update of the children would change nothing.
  bool ChildrenCurrent() const;
  /// Whether the children are the pieces made here and the solids' updates
  /// would change nothing, so that only the line may need one.
  bool SolidsCurrent() const;

  // What a refresh reads and writes comes first, on four lines of its own:
  // a force drawing refreshes hundreds of arrows at every step, and each
  // line an arrow touches costs a cache miss.
  alignas(64) double length_ = 1.0;
  double lineLength_ = 1.0;
  double thickness_ = 0.05;
  std::array<double, 3> direction_{0, 0, 0};
  double lineWidth_ = 1.0;
  bool created_ = false;
  bool laidOut_ = false;
  bool placed_ = false;
  // The children had a full update after their last change from here; the
  // line's shown opacity then. A force drawing refreshes every arrow at
  // every step, and many keep their shape and place (hidden ones, unit
  // loads along fixed axes).
  bool childrenCurrent_ = false;
  // A piece laid out in this update marked the group's bound stale (each
  // piece's holder is the group).
  bool groupMarked_ = false;
  ALayout laid_{};
  APlace place_{};
  double walkedLineOpacity_ = 0.0;
  // The line's stroke count after its points were last set here, and the
  // width they were set with.
  uint64_t lineStroke_ = 0;
  double lineStrokeWidth_ = 0.0;
  ASGPrimitiveCylinder* shaft_ = nullptr;
  ASGPLine2D* line_ = nullptr;
  ASGPrimitiveCone* head_ = nullptr;
  ASGPrimitiveCone* secondHead_ = nullptr;
  ASGPrimitiveCone* tip_ = nullptr;
  int32_t style_;
  int32_t tipFlag_;
  std::array<double, 3> colour_;
  std::array<double, 3> tipColour_{0, 0, 0};
};

}  // namespace asg
