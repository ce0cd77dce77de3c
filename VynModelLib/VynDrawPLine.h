#pragma once
/// Polyline drawings: one tube through the points of the object a
/// VynDrawPLine is declared in (the frames of a folder, a measure's frames
/// with a wrapping line's wrap points, a muscle's via and wrap points), or
/// a mesh of longitudinal and lateral tubes over a wrapping sheet.
/// VynDrawViaPointMuscle is the same drawing under another name.
///
/// The points are pointers into the model's own position arrays, gathered
/// after the load: the model overwrites those in place, so the tubes follow
/// it. A wrapping line keeps its wrap points in storage that is laid out
/// anew when their number changes; the gathering remembers the counts and
/// the storage it saw, and a drawing whose owner has moved on gathers again
/// before it is read (RegatherIfStale).

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/DrawObject.h"

class VynFloat;
class VynFolder;
class VynObject;
class VynRefFrame;
class VynRGBs;

class VynDrawPLine : public VynDrawObject {
  VYN_RUNTIME_CLASS(VynDrawPLine)

  VynDrawPLine(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawPLine() override;

  /// At ModelSceneVar: Thickness 0.005 and RGB (0, 0, 1) where the model
  /// gave none; true at that moment.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;

  /// After load: the points and the sheet's line bookkeeping, then the
  /// shape checks of RGB and Thickness (errors stop the load).
  void Update() override { GatherPoints(); }
  virtual void GatherPoints();
  /// Starts from (1e10, ...) and (-1e10, ...) and widens by every point.
  void GetBoundingBox(double min[3], double max[3]) override;

  /// Start or end point index of a line; group 0 longitudinal, 1 lateral.
  virtual bool GetLineStart(uint64_t& out, int group, uint64_t line) const;
  virtual bool GetLineEnd(uint64_t& out, int group, uint64_t line) const;
  virtual bool GetNodeIndex(uint64_t& out, uint64_t i) const;

  /// Gathers again when a wrapping owner's wrap-point counts or storage
  /// changed since the last gathering; true when it did.
  bool RegatherIfStale();

  const std::vector<const double*>& GetPoints() const { return points_; }
  uint64_t GetPointCount() const { return points_.size(); }
  bool IsSheet() const { return sheet_; }
  /// Lines per group (longitudinal, lateral).
  uint64_t GetLineCount(int group) const { return lineCount_[group]; }
  const std::vector<uint64_t>& GetNodeIndices() const { return nodeIndex_; }
  /// Node rows of a sheet (0 for other owners).
  int GetNodeRows() const { return nodeRows_; }

  VynFloat* GetThickness() const { return thickness_; }
  VynRGBs* GetRGB() const { return rgb_; }
  /// Thickness of entry i, the last for i beyond it; 0.005 for none.
  double ThicknessAt(uint64_t i) const;
  /// Colour of row i, the last for i beyond it; (0, 0, 1) for none.
  std::array<double, 3> ColourAt(uint64_t i) const;
  int GetThicknessCount() const;
  int GetColourCount() const;

 private:
  void GatherSheet();
  void AppendMemberFrames(const VynFolder* folder, std::vector<const double*>& points);
  void CheckShapes();

  VynFloat* thickness_;
  VynRGBs* rgb_;
  std::vector<const double*> points_;
  std::array<uint64_t, 2> lineCount_{0, 0};
  std::vector<uint64_t> nodeIndex_;
  std::array<std::vector<uint64_t>, 2> lineStart_;
  std::array<std::vector<uint64_t>, 2> lineEnd_;
  int nodeRows_ = 0;
  bool sheet_ = false;
  /// What the points were read through: wrap counts and the first wrap
  /// point's address per string or part.
  std::vector<const void*> signature_;
  /// The member frames of a folder as gathered last, with what they were
  /// read through: the folder's member list and the target each of its
  /// references had. A gathering that finds all of these as they were
  /// takes the frames without reading the other members, which a muscle
  /// has dozens of.
  struct AMemberFrames {
    const VynFolder* folder = nullptr;
    int32_t changes = 0;
    const VynObject* const* list = nullptr;
    size_t count = 0;
    std::vector<std::pair<const VynObject*, const VynObject*>> references;
    std::vector<const VynRefFrame*> frames;
  };
  AMemberFrames memberFrames_;
};

class VynDrawViaPointMuscle : public VynDrawPLine {
  VYN_RUNTIME_CLASS(VynDrawViaPointMuscle)

  VynDrawViaPointMuscle(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawViaPointMuscle() override;
};

/// The wrap-point signature of a measure or muscle path: for a wrapping
/// line each string's count and first point, for a sheet each part's.
std::vector<const void*> WrapSignatureOf(const VynObject* owner);
/// The same into a kept list, which allocates nothing once it has room.
void ReadWrapSignature(const VynObject* owner, std::vector<const void*>& signature);
/// True while the owner's wrap points are still where the signature saw
/// them; reads in place, for the check at every step.
bool WrapSignatureHolds(const VynObject* owner, const std::vector<const void*>& signature);
