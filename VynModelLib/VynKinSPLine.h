#pragma once
/// The wrapping line: a polyline measure whose stretches between consecutive
/// via points (line segments) take the shortest path over the surfaces below
/// the line. Each line segment carries mesh points; with solver version 2 a
/// sequence of quadratic programs per line segment places them, with the
/// closest points of the surfaces recomputed between two programs. The
/// value is the total length, the velocity its rate; the acceleration is 0.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/VynKinPLine.h"

class SPSheetPos;
class SPSheetVel;
class VynEnum;
class VynFloat;
class VynIntVar;
class VynMatrix;
class VynObjectPtr;
class VynSurface;
class VynSwitch;
class VynSwitchVar;
class VynVar;

/// Places c points at equal arc-length spacing on the polyline start, the m
/// given points, end (points read and written with the given stride, in
/// points); length receives the polyline's length. Pieces of length 0 are
/// passed over.
void DistributePointsOnPolyline(const double* start, const double* end, int m, const double* given, int c, double* out,
                                double* length, int stride);

/// printf into a per-thread buffer of 1024 bytes, or into a text of the
/// needed length when the buffer is too small.
const std::string& FormatString(std::string& out, const char* format, double a, double b, double c);

class VynKinSPLine : public VynKinPLine {
  VYN_RUNTIME_CLASS(VynKinSPLine)

  VynKinSPLine(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinSPLine() override;

  void UpdateOutput() override;
  void AfterLoad() override;
  void UpdatePos() override;
  void UpdateVel() override;
  void UpdateAcc() override;
  void ResetUpdateStamps() override;
  void CallResetUpdateStamps() override;
  /// Rows by unit steps on the frames' velocities, with the line's solution
  /// state kept as it was.
  void EvaluateFrameJacobians() override;
  /// No acceleration of the path is computed: the line reports 0.
  bool HasAcc() const override { return false; }

  /// Zeroes the output and, once set up, re-creates the initial positions.
  void ClearOutputBuffer();
  virtual void PositionAnalysis();
  virtual void ContactAnalysis();
  virtual void VelocityAnalysis();
  virtual void AccelerationAnalysis();

  // ---- Geometry ----

  /// Signed distance of global point p above the surface less rad; the
  /// normal (global) and local point are written; below the surface the
  /// Hessian of the penalty k e^2/2 too.
  virtual double ComputeElevation(VynSurface* surface, const double* p, double* hint, double* H, double* n,
                                  double* local, double k, double rad, bool fresh);
  double ComputeElevationOnly(VynSurface* surface, const double* p, double* hint, double k, double rad);
  virtual bool ComputeSurfaceCurvature(VynSurface* surface, const double* p, double* K);
  /// Length of line segment k from its mesh points; fills the sub-segments.
  double ComputeSegmentLength(int k);
  /// Warns once per via point and surface lying less than StringRadius above
  /// it; true when a warning was sent.
  bool CheckViaPointPenetration();
  /// Angles between consecutive sub-segments at the attached points of
  /// segment k; warns once per analysis above MaxAngle.
  bool CheckMaxAngle(int k, bool report);
  static bool Invert3x3(double* m);
  static bool InvertSymmetric3x3(double* m);
  static bool Invert4x4(double* m);
  static bool Invert5x5(double* m);
  static double BlockDeterminant(const double* m, int n);
  static bool BlockInverse(double* m, int n);

  // ---- Initial positions ----

  void SeedStraight();
  /// Moves the mesh points of segments whose contacts or ends moved; their
  /// bits are set in reseeded (one per segment).
  void ReseedFromContacts(std::vector<bool>& reseeded, bool restore);
  void PredictFromVelocities(int segment);
  /// Attaches the mesh points of a converged segment to surfaces.
  void UpdateContactSets(double length, const std::vector<double>& elevations, int& maxContacts, int k);

  // ---- Accessors ----

  /// Row of P of the point, or none outside the line.
  const double* GetWrapPointPos(int segment, int point) const;
  int GetNumberOfWrapPoints(int segment) const;
  int GetMeshPointCount(int k) const { return meshCount_.at(static_cast<size_t>(k)); }
  int GetFirstMeshPoint(int k) const { return firstMesh_.at(static_cast<size_t>(k)); }
  int GetMaxMeshPoints() const { return maxMesh_; }
  size_t GetSurfaceCount() const { return surfaces_.size(); }
  bool IsSurfaceActive(int k, size_t s) const { return active_.at(static_cast<size_t>(k) * surfaces_.size() + s); }
  double GetSegmentLength(int k) const { return segLength_.at(static_cast<size_t>(k)); }
  double GetSegmentRate(int k) const { return segRate_.at(static_cast<size_t>(k)); }
  const double* GetMeshPoint(int global) const { return &meshPos_.at(3 * static_cast<size_t>(global)); }
  int GetAttachedSurface(int global) const { return pointSurface_.at(static_cast<size_t>(global)); }
  const double* GetAngles(int k) const { return &angles_.at(static_cast<size_t>(firstMesh_.at(k))); }
  /// QP solves since load (position and velocity).
  int64_t GetSolveCount() const { return solveCount_; }
  /// The solver version in use; above 4 is refused where it is read.
  int SolverVersion() const;

 private:
  double Member(VynVar* v) const;
  bool IsOn(VynSwitchVar* v) const;
  double Time() const;
  void RefreshCompatibilityDefaults();
  void ReadMeshCounts(int version);
  void ReadSurfaceMap();
  void CheckInitMembers();
  void AllocateWorkArrays();
  void MakeProblems();
  void CopyToP(int k);
  void SurfacePose(size_t s, const double*& r, const double*& A) const;
  /// One QP iteration of segment k; false when the iteration limit is hit.
  void SolveSegment(int k, double relTol, double absTol, int maxIter, size_t& rowStart);
  void AddSegmentRows(int k, bool first, size_t rowStart, std::vector<double>& elevation);
  void SolveSegmentProblem(int k);
  void SegmentVelocity(int k, size_t& rowStart, double& total);
  void InitFromVectors(int k, int n);
  void InitFromArray(int k, int n, const std::vector<const VynFloat*>& entries);
  /// The entries of InitWrapPosVecArr; none for None or a reported entry.
  std::vector<const VynFloat*> ReadInitArray(bool& defined);
  void ViaPoint(int v, double* r) const;
  void ViaVelocity(int v, double* out) const;
  void ReportFallbackOnce(const char* text, int type);

  // Members.
  VynFloat* stringMesh_;
  VynSwitch* surfaceMap_;
  VynVar* stringRadius_;
  VynMatrix* initVectors_;
  VynObjectPtr* initArray_;
  VynSwitchVar* initOnly_;
  VynSwitchVar* initEachStep_;
  VynVar* solverVersion_;
  VynVar* contactStiffness_;
  VynIntVar* writeDebugLog_;
  VynVar* relTol_;
  VynVar* absTol_;
  VynVar* absSurfDistTol_;
  VynVar* augLagCoef_;
  VynIntVar* maxIteration_;
  VynVar* maxRelStepSize_;
  VynEnum* solverType_;
  VynMatrix* p_;
  VynVar* maxAngle_;
  VynPick<VynSurface, VynPick_PickPolicy<VynSurface>>* surfacePick_;

  // Flags of the whole line.
  bool viaPointCheckPending_ = true;
  bool maxAngleWarned_ = false;
  bool reseedEnabled_ = false;
  bool wrapPosInitialised_ = true;
  bool positionsUpdated_ = true;
  bool fallbackNoticeGiven_ = false;
  bool positionValid_ = false;
  bool configured_ = false;
  int posUpdateCount_ = 0;
  double lastPosTime_ = 0.0;
  int64_t solveCount_ = 0;

  // Set-up sizes.
  std::vector<VynSurface*> surfaces_;
  int maxMesh_ = 0;
  std::vector<int> meshCount_;
  std::vector<int> firstMesh_;
  std::vector<char> active_;

  // Per mesh point (3 numbers unless said otherwise), indexed by the global
  // mesh-point index FirstMeshPoint[k] + p.
  std::vector<double> meshPos_, meshPosPrev_, meshVel_, meshAtUpdate_, meshLocal_, meshStep_ /* 1 */;
  std::vector<int> pointSurface_;
  std::vector<double> angles_ /* 1 */;
  // Per (mesh point, surface) pair: g * S + s.
  std::vector<double> hints_ /* 4 */;
  std::vector<int64_t> pairKeep_;
  // Contact rows over the whole line.
  std::vector<int> contactSurface_, contactPoint_;
  std::vector<double> contactNormal_, contactRate_;
  // Per sub-segment, g + k (n + 1 per segment).
  std::vector<double> subVec_, subLen_ /* 1 */, subVelDiff_, subRate_ /* 1 */;
  std::vector<double> segSpacing_, segLength_, segRate_;
  std::vector<int> surfaceCandidate_;
  std::vector<std::unique_ptr<SPSheetPos>> posProblems_;
  std::vector<std::unique_ptr<SPSheetVel>> velProblems_;
  std::vector<size_t> segmentRowStart_;
  // Per segment scratch kept between steps, so that a step allocates nothing.
  std::vector<double> elevation_, scratch_, given_;
};
