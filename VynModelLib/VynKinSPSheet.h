#pragma once
/// The wrapping sheet: parallel strings between the rows of a matrix of
/// frames (RefFrames, R rows by S columns), tied to their neighbours by
/// lateral springs and wrapping together over the surfaces among its
/// members. Each stretch between two rows (a part) is one spring-network
/// quadratic program over its mesh points, solved again with the surfaces'
/// tangent planes until the longest string settles. The value is one length
/// per string, the velocity one rate per string; the acceleration is 0.
///
/// Mesh points are numbered over the whole sheet in axial rows of S points:
/// part i starts at F_i = S (m_0 + ... + m_(i-1)), and point l of string s of
/// the part is F_i + l S + s.

#include <cstdint>
#include <memory>
#include <vector>

#include "VynModelLib/VynKinPLine.h"
#include "math/ErrVal.h"

class SPSheetPos;
class SPSheetVel;
class VynEnum;
class VynIntArray;
class VynIntArray2;
class VynMatrix;
class VynObjectPtr;
class VynSurface;
class VynSwitchVar;
class VynVar;
class VynVector;

class VynKinSPSheet : public VynKinPLine {
  VYN_RUNTIME_CLASS(VynKinSPSheet)

  VynKinSPSheet(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinSPSheet() override;

  void AfterLoad() override;
  void UpdatePos() override;
  void UpdateVel() override;
  void UpdateAcc() override;
  void ResetUpdateStamps() override;
  void CallResetUpdateStamps() override;
  /// nDim is the number of strings, the columns of RefFrames.
  void ComputeDimension() override;
  /// Rows by unit steps on the frames' velocities, the sheet's velocity
  /// state kept as it was.
  void EvaluateFrameJacobians() override;
  bool HasAcc() const override { return false; }

  /// Zeroes the output and, once set up, makes the initial wrap positions.
  void ClearOutputBuffer();
  /// Mesh points on the chords: point l at start + l d / m.
  void SeedStraight();
  /// Warns for every frame below a surface its string wraps on; true when
  /// one was reported.
  bool CheckViaPointPenetration();

  // ---- Accessors for drawing and tests ----

  /// Frames of string i mod S in part i div S; none outside the sheet.
  VynRefFrame* GetPartStartFrame(int i) const;
  VynRefFrame* GetPartEndFrame(int i) const;
  /// Row F_part + k of P, or none outside the part.
  const double* GetPartMeshPoint(int part, int k) const;
  /// S m_part, or -1 outside the sheet.
  int GetPartPointCount(int part) const;
  int GetStringCount() const { return nStrings_; }
  /// The entries of RefFrames in entry order, and the wrapping surfaces.
  const std::vector<VynRefFrame*>& GetFrames() const { return frames_; }
  const std::vector<VynSurface*>& GetSurfaces() const { return surfaces_; }
  int GetPartCount() const { return nParts_; }
  int GetPointCount() const { return nPoints_; }
  int GetPointsPerString() const { return pointsPerString_; }
  int GetPartFirstPoint(int part) const { return partFirst_.at(static_cast<size_t>(part)); }
  size_t GetSurfaceCount() const { return surfaces_.size(); }
  const double* GetMeshPoint(int point) const { return &meshPos_.at(3 * static_cast<size_t>(point)); }
  const double* GetMeshVelocity(int point) const { return &meshVel_.at(3 * static_cast<size_t>(point)); }
  /// The mesh points of a longitudinal or lateral distance constraint, as
  /// the part problem uses them.
  const std::vector<int>& GetLongConPoints(int k) const { return longConPoints_.at(static_cast<size_t>(k)); }
  const std::vector<int>& GetLatConPoints(int k) const { return latConPoints_.at(static_cast<size_t>(k)); }
  /// Contact passes of part i in the last position analysis.
  int GetPartPassCount(int part) const { return partPasses_.at(static_cast<size_t>(part)); }
  /// Position passes of all parts since load.
  int64_t GetPassCount() const { return passCount_; }
  const SPSheetPos* GetPositionProblem(int part) const { return posProblems_.at(static_cast<size_t>(part)).get(); }

 private:
  double Member(VynVar* v) const;
  double Time() const;
  /// Frames that are no mechanical members are not reached by the walk.
  void BringFramesUpToDate(bool velocity);
  void ReadFrames();
  VynRefFrame* CheckedFrame(VynObject* entry, const VynValue* member, int index);
  void ReadMeshCounts();
  /// Stops the load with a message on MeshLong for more points than a
  /// sheet can hold.
  void RefuseMeshCounts() const;
  void ReadSurfaceSwitch();
  void ReadLinearConstraints();
  void SetUpDistanceConstraints();
  void SetUpLongitudinalDistanceConstraints();
  void CheckRatioTables();
  void MakeProblems();
  bool Wraps(size_t surface, int string) const;
  /// The frame of entry e of RefFrames.
  const double* FramePos(int e) const { return framePos_[static_cast<size_t>(e)]; }
  const double* FrameVel(int e) const { return frameVel_[static_cast<size_t>(e)]; }
  int PartFrame(int i, int column) const { return i * nStrings_ + column; }
  void CopyToP(int first, int count);
  void SolvePart(int i, double relTol, double absTol, size_t& rowStart, bool& warned);
  void AddPartContacts(int i, bool first, size_t rowStart, size_t& row);
  void AddDistanceRows(int i, const std::vector<std::vector<int>>& lists, const std::vector<int>& parts,
                       const VynVector* values);
  void AddLinearRows(int i);
  void HandleSolveStatus(const t_ErrVal& status);
  double PartStringLengths(int i);
  void PartVelocity(int i, size_t rowStart);
  int AddDistanceRateRows(int i, const std::vector<std::vector<int>>& lists, const std::vector<int>& parts,
                          const VynVector* values, int running, bool lateral);
  void AddLinearRateRows(int i);
  /// Per string of part i, the length rate from the element vectors.
  void PartStringRates(int i);
  void ReadInitialArray(std::vector<const VynFloat*>& entries);

  // Members.
  VynIntArray* meshLong_;
  VynVar* thickness_;
  VynVar* stiffnessLong_;
  VynVar* stiffnessLat_;
  VynMatrix* ratiosLong_;
  VynMatrix* ratiosLat_;
  VynIntArray2* surfacesSwitch_;
  VynIntArray* conDistLongIndex_;
  VynIntArray2* conDistLongPointSwitch_;
  VynVector* conDistLongValue_;
  VynIntArray* conDistLatIndex_;
  VynIntArray2* conDistLatPointSwitch_;
  VynVector* conDistLatValue_;
  VynIntArray* conLinPointIndex_;
  VynObjectPtr* conLinRefFrame_;
  VynMatrix* conLinDir_;
  VynObjectPtr* conLinDirRefFrame_;
  VynObjectPtr* initArray_;
  VynSwitchVar* initOnly_;
  VynSwitchVar* initEachStep_;
  VynVar* relTol_;
  VynVar* absTol_;
  VynVar* contactActivationDist_;
  VynVar* augLagCoef_;
  VynEnum* solverType_;
  VynMatrix* p_;
  VynPick<VynSurface, VynPick_PickPolicy<VynSurface>>* surfacePick_;

  // Flags.
  bool viaPointCheckPending_ = true;
  bool reseedEnabled_ = false;
  bool positionsUpdated_ = true;
  bool fallbackNoticeGiven_ = false;
  bool configured_ = false;
  int64_t passCount_ = 0;

  // Set-up sizes.
  int nRows_ = 0, nStrings_ = 0, nParts_ = 0, pointsPerString_ = 0, nPoints_ = 0;
  std::vector<VynSurface*> surfaces_;
  std::vector<char> wraps_;  // surface j, string s: j * S + s
  std::vector<int> meshPerPart_, partCount_, partFirst_;
  std::vector<VynRefFrame*> frames_;  // R x S, none for a refused entry
  std::vector<const double*> framePos_, frameVel_;
  std::vector<VynRefFrame*> linFrame_, linDirFrame_;
  std::vector<int> linPoint_;
  std::vector<std::vector<int>> longConPoints_, latConPoints_;
  std::vector<int> longConPart_, latConPart_;
  std::vector<std::unique_ptr<SPSheetPos>> posProblems_;
  std::vector<std::unique_ptr<SPSheetVel>> velProblems_;

  // Working arrays, sized at set-up.
  std::vector<double> meshPos_, meshPosPrev_, meshVel_;
  std::vector<double> hints_;  // 4 per (point, surface) pair
  // A pair's hint that its last search left for later (hintLeft_ 1) is
  // completed from that search's local point and closest point (3 each)
  // when it is read.
  std::vector<char> hintLeft_;
  std::vector<double> searchPoint_, searchClosest_;
  std::vector<int64_t> pairKeep_;
  std::vector<int> contactSurface_, contactPoint_;
  std::vector<int64_t> contactTag_;
  std::vector<double> contactNormal_;
  std::vector<size_t> partRowStart_;
  std::vector<size_t> partElementStart_;  // per part, first longitudinal element
  std::vector<double> subVec_, subLen_;   // per longitudinal element
  std::vector<double> stringLength_, stringRate_;
  std::vector<int> partPasses_;
  // Dense rows of the largest part: a row (3n) and the 3n x 3n second
  // derivative of a distance rate row.
  std::vector<double> rowBuffer_, curvature_;
  // The coordinates of a distance row's points, each once (the block of its
  // second derivative), and a flag per point of the part while they are
  // gathered.
  std::vector<int> blockCoordinates_;
  std::vector<char> blockPoint_;
  std::vector<int> sparseColumns_;
  std::vector<double> sparseValues_;
};
