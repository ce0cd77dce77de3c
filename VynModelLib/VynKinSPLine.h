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

#include "VynModelLib/StringSolvers.h"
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
  /// Versions 3 and 4: the contact points move with their surfaces, the
  /// string between two of them is a straight piece.
  virtual void UpdateVelVersion3();
  virtual void AccelerationAnalysis();

  // ---- Contact steps of versions 3 and 4 (one line segment s) ----
  // unknowns: 5 per mesh point (a 3-vector, two multipliers); blocks: 25 per
  // mesh point holding a b x b block, b = 3, 4 or 5 by the segment's phase.

  /// Right-hand sides and blocks of the segment's Newton system. asked: the
  /// held pairs were last asked at the points as they are (the penalty
  /// solution's last set-up), and their elevations, normals and closest
  /// points stand.
  bool SetUpContacts(int s, double* unknowns, double* blocks, double w, bool markPushed, bool& pushedOut, bool fresh,
                     double& residual, bool asked = false);
  /// Shortens the step so that no point passes into a surface it
  /// approaches; lowers alpha and the per-point factors.
  void LimitStep(int s, const double* step, double limit, double& alpha, double* factors);
  /// Moves the points, halving a step that raises the residual.
  bool ApplyStep(int s, const double* step, double* setUp, double& alpha, const double* factors, double* blocks,
                 double w, bool late, double& residual);
  /// Elevations of one point; listed candidates that penetrate join the
  /// contact set.
  void UpdatePointContacts(int s, int t, double k, double rad);
  /// A point held on two surfaces lets go of the shallower one when the
  /// deeper one alone lifts it clear.
  void ResolveDoubleContacts(int s);
  /// Gives each held contact the penalty force it carried, k times its
  /// elevation, as the multiplier the removal's first set-up reads.
  void SeedMultipliers(int s, double k);
  /// Drops contacts whose multiplier pulls; true when one was dropped.
  bool ReleaseContacts(int s, const double* unknowns);
  /// Holds every free point that lies deeper than tol in an active surface
  /// on that surface; true when one was taken up.
  bool TakeUpSunkenPoints(int s, double tol, double k, double rad);
  /// The contact elevation of largest magnitude, with its sign.
  double MaxPenetrationElevation(int s, bool& multiplier, const double* unknowns);
  /// Step that lifts freshly placed points out of the surfaces.
  virtual bool ComputePushOut(int s, const char* isFree, double* unknowns);
  /// Appends the segment's iteration record to the owner's trace file.
  void WriteTraceRecord(int s, const double* unknowns, int iteration, double alpha, bool pushedOut, double absErr,
                        double relErr, double w, double maxElevation);

  // ---- Geometry ----

  /// Signed distance of global point p above the surface less rad; the
  /// normal (global) and local point are written; below the surface the
  /// Hessian of the penalty k e^2/2 too, unless H is null (it costs a
  /// normal-derivative query that only the penalty steps use).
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
  /// contactSet: versions 3 and 4, which read the elevations of the last
  /// contact set-up and rebuild the held contacts.
  void UpdateContactSets(double length, const std::vector<double>& elevations, int& maxContacts, int k,
                         bool contactSet = false);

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
  int GetPhase(int k) const { return segState_.at(static_cast<size_t>(k)).phase; }
  int GetPenetrationCount(int k) const { return segState_.at(static_cast<size_t>(k)).penetrationCount; }
  int GetIterationCount(int k) const { return segState_.at(static_cast<size_t>(k)).iterationCount; }
  int GetStepLimitKind(int k) const { return segState_.at(static_cast<size_t>(k)).stepLimitKind; }
  int64_t GetSolveTime(int k) const { return segState_.at(static_cast<size_t>(k)).solveTime; }
  /// Versions 3 and 4: the elevation of global mesh point g above surface s
  /// and whether the point is held on it.
  double GetElevation(int g, size_t s) const { return elev_.at(static_cast<size_t>(g) * surfaces_.size() + s); }
  bool IsHeldOn(int g, size_t s) const { return pen_.at(static_cast<size_t>(g) * surfaces_.size() + s) != 0; }
  /// The closest-point hint record (4 doubles) of global mesh point g on
  /// surface s; a location the last contact solution left is written first.
  const double* GetHint(int g, size_t s) {
    const size_t pair = static_cast<size_t>(g) * surfaces_.size() + s;
    const double* hint = &hints_.at(4 * pair);
    if (!located_[pair]) CompleteLocation(pair);
    return hint;
  }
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
  /// The largest mesh-point count of one line segment.
  static constexpr int kMaxMeshPoints = 100000;
  /// Stops the load with a message on StringMesh for a count above it.
  void RefuseMeshCount(double count) const;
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
  void AllocateContactArrays();
  std::string TraceFileName() const;
  struct ContactRun;
  void SolveContactSegment(int s, ContactRun& run);
  /// Writes the location the pair's last search left for later (from its
  /// query point and closest point).
  void CompleteLocation(size_t pair);
  /// CompleteLocation of every pair that holds none.
  void CompleteAllLocations();
  /// While it lives, the line's searches may leave their records'
  /// locations (deferLocations_); however its scope ends, the searches
  /// after it write their records whole, and those left are written where
  /// they are read.
  struct LocationsDeferred {
    VynKinSPLine& line;
    explicit LocationsDeferred(VynKinSPLine& owner) : line(owner) { line.deferLocations_ = true; }
    ~LocationsDeferred() {
      line.deferLocations_ = false;
      line.locationsLeft_ = true;
    }
    LocationsDeferred(const LocationsDeferred&) = delete;
    LocationsDeferred& operator=(const LocationsDeferred&) = delete;
  };
  bool ContactIteration(int s, ContactRun& run);
  void EndContactPhase(int s, ContactRun& run);
  bool ReopenContacts(int s, ContactRun& run);
  bool ComputeContactStep(int s, ContactRun& run);
  /// The pair (mesh point, surface) whose hint record this is, with its kept
  /// search root, closest point and search point; -1 for a record of the
  /// caller's own.
  ptrdiff_t PairOf(const double* hint) const;
  /// ComputeElevation for the pair given (-1: a record of the caller's
  /// own), inline (VynKinSPLineElevation.h) for the callers that ask it of
  /// every mesh point.
  inline double ElevationAt(VynSurface* surface, const double* p, double* hint, ptrdiff_t pair, double* H, double* n,
                            double* local, double k, double rad, bool fresh);
  /// The searches of segment s's points on surface d, all before the
  /// set-up asks their elevations, where they need no status: the barrel
  /// of a cylinder and a proper ellipsoid. Each search waits on its own
  /// divisions and roots; one after the other, the waits overlap (and a
  /// proper ellipsoid's searches take turns step by step). Writes what
  /// ElevationAt's search writes, with the normal in the surface's axes
  /// where the pair's normal goes (ElevationSearchedAhead turns it), and
  /// flags each pair it answered in searchedAhead_.
  void SearchAhead(int s, size_t d, bool fresh);
  /// ElevationAt for a pair that SearchAhead has searched.
  inline double ElevationSearchedAhead(VynSurface* surface, size_t pair, double* H, double* n, double k, double rad);
  /// The elevation through the script surface's search, where the
  /// geometry's own cannot be asked (no pair, no geometry, or outside a
  /// contact solution); `local` is the point in the surface's axes.
  double ElevationBySearch(VynSurface* surface, double* hint, ptrdiff_t pair, double* H, double* n, const double* local,
                           double k, double rad, bool fresh);
  /// The geometry's deferred search with its status, a doubtful answer
  /// reported as the surface would; true when the location was written.
  bool SearchWithStatus(VynSurface* surface, const double* local, double* hint, bool fresh, double* closest,
                        double* normal, double* root);
  /// The penalty Hessian of a penetrating point (ComputeElevation's H).
  static void PenaltyHessian(const VynSurface* surface, const double* location, const double* closest,
                             const double* local, const double* n, double e, double k, double* H);
  /// Segment k's row of the surface map (one flag per surface), checked
  /// once for a pass over its points; null without surfaces.
  const char* ActiveRow(int k) const;
  void ReportIterationBudget(int s, const ContactRun& run);
  void BuildVelocityContacts(int s);
  double SegmentRateVersion3(int s);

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
  bool traceWarned_ = false;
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
  // Versions 3 and 4, per (mesh point, surface) pair g * S + s: global
  // normal (3), elevation, held flag, candidate flag of the work list,
  // point in the surface's axes (3); per mesh point the free flag.
  std::vector<double> normals_, elev_, surfLocal_;
  // Beside each hint, the root the pair's last closest-point search ended
  // on (AMech::Surface::FindClosestPointAndNormal), its next start.
  std::vector<double> searchRoots_;
  // Beside each hint, the closest point (surface axes, 3) its location
  // stands for, written by the same search: the contact curvature reads it
  // instead of turning the location back into a point.
  std::vector<double> closest_;
  // While a segment's contact solution runs (and the velocity analysis's
  // searches of the held points), a search may leave its hint's location
  // for later (AMech::Surface::FindClosestPointAndNormalDeferred): nothing
  // there reads it but the next search and the normal derivatives, which
  // take the closest point. Beside each hint, whether it holds its
  // location, and the point (surface axes, 3) it was searched from. A
  // record left stays so when the solution ends, and is written where it is
  // read: GetHint and the version-2 analyses, which start from the records;
  // a search outside a solution (ElevationBySearch) takes it as the next
  // search in one would, and writes it whole. The next solution's first
  // set-up searches every pair afresh, so most records left are never
  // written at all, and no step pays an arc tangent for each of them (the
  // ellipsoid an arc sine too).
  std::vector<char> located_;
  /// Per pair: SetUpContacts' SearchAhead answered it.
  std::vector<char> searchedAhead_;
  std::vector<double> searchPoint_;
  bool deferLocations_ = false;
  // Some record may hold no location (the version-2 analyses complete them).
  bool locationsLeft_ = false;
  // ContactStiffness and StringRadius as the running contact analysis read
  // them at its start: its set-ups and step limits read them many times a
  // step, and neither changes within an analysis.
  double contactK_ = 0.0, contactRad_ = 0.0;
  // The elevations (per pair) and points (3 per mesh point) where
  // penetration removal began: a free point can have sunk since then only
  // as deep as it has moved.
  std::vector<double> removalElev_, removalPos_;
  std::vector<char> pen_, workList_, free_;
  struct SegmentContactState {
    int phase = 0, penetrationCount = 0, iterationCount = 0, stepLimitKind = -1;
    double maxResidual = 0.0;
    int64_t solveTime = 0;
  };
  std::vector<SegmentContactState> segState_;
  // A contact point of the velocity analysis, or the closing record; on up
  // to two surfaces, the ones its velocity is taken from.
  struct VelocityContact {
    int changed = 1, point = 0, nSurfaces = 0, surface[2] = {-1, -1};
    double chord[3] = {}, relVel[3] = {}, vel[3] = {}, pos[3] = {}, rate = 0.0, arc = 0.0;
    double offset[2][3] = {}, normal[2][3] = {}, M[9] = {};
    bool inverted = false;
  };
  std::vector<std::vector<VelocityContact>> velContacts_;
  // Working data of one segment's contact solution, sized for the longest.
  std::vector<double> unknowns_, setUp_, blocks_, factors_, stepScale_;
  std::vector<int> stepKind_;
  wrapsolve::StringWork stringWork_;

  // Per segment scratch kept between steps, so that a step allocates nothing.
  std::vector<double> elevation_, scratch_, given_;
};
