#pragma once
/// Rigid segments: moving frames with mass properties and initial
/// conditions, moved by the study through 7 position coordinates (r, then
/// the Euler parameters), 6 velocity and 6 acceleration coordinates (the
/// linear part global, the angular part in segment axes). A segment gives
/// the study its energies, its gravity and inertia wrenches (force global,
/// moment about the origin in segment axes), its 6x6 mass matrix and the
/// row of its Euler-parameter normalisation.

#include <array>
#include <cstddef>
#include <unordered_set>

#include "VynModelLib/VynRefFrame.h"

class VynSwitchVar;
namespace segkernel {
class ASegmentPack;
}
namespace segwrench {
template <class T>
struct Motion;
struct FrameMotion;
}  // namespace segwrench

class VynSeg : public VynMovingRefFrame {
  VYN_RUNTIME_CLASS(VynSeg)

  VynSeg(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSeg() override;

  std::array<double, 3> GetDefaultPosition() const override;
  std::array<double, 4> GetDefaultOrientation() const override;
  /// Hands the frame-drawing scale to viewRefFrame first, then the plain
  /// node with those of its members.
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// The frame's default drawings and viewInertia.
  void CollectDefaultDrawObjects(std::unordered_set<VynObject*>& drawings) const override;
  /// Initial conditions, Jmatrix, the inertia about the centre of mass, its
  /// principal moments and axes, and the drawing size.
  void UpdateDesign() override;
  /// Ekin and Epot of the current state.
  void UpdateOutput() override;
  void AfterLoad() override;
  /// The drawing size when finite, else the model-wide one, kept from then.
  double GetDrawSize() const override;
  double GetEkin() const override;
  double GetEpot() const override;
  /// Back to the initial position and velocity; accelerations stay.
  void ResetUpdateStamps() override;

  // ---- Dynamic terms: each adds to a six-number wrench ----

  /// m·g on the force, s × Aᵀ·m·g on the moment; no gravity without study.
  virtual void AddGravityWrench(double wrench[6], const IMechStudy* study) const;
  /// Inertia forces of the motion seen from frame (absolute with none).
  virtual void AddInertiaWrenchRelative(double wrench[6], const VynRefFrame* frame) const;
  virtual void AddInertiaWrench(double wrench[6]) const;
  /// What a study's right-hand side reads once for all its segments: the
  /// motion of its reference frame (zero without one) and its gravity in
  /// global axes.
  struct AReferenceMotion {
    bool moving = false;
    double r[3] = {}, v[3] = {}, a[3] = {}, w[3] = {}, wd[3] = {};
    double gravity[3] = {};
    /// [ωR]×² − [ω̇R]× and 2·ωR: what every segment's relative acceleration
    /// takes of the frame's rotation.
    double K[9] = {}, w2[3] = {};
    /// The frame's motion (none: absolute motion) and the study's gravity
    /// (none: no gravity).
    static AReferenceMotion Of(const VynRefFrame* frame, const IMechStudy* study);
    /// What a segment's relative motion reads of it; only when moving.
    segwrench::FrameMotion Frame() const;
  };
  /// AddInertiaWrenchRelative with the reference's frame, then
  /// AddGravityWrench with its gravity, in one pass: the same wrench to
  /// rounding, without reading the frame and the gravity per segment.
  void AddInertiaAndGravityWrench(double wrench[6], const AReferenceMotion& reference) const;
  /// Turns a frame Jacobian row (linear part l, angular part a, either may
  /// be none) of a frame at global position p carried by the segment into
  /// the row over the segment's velocity coordinates, added to row.
  virtual void AddFrameJacobianRow(double row[6], const double p[3], const double* l, const double* a) const;
  /// AddFrameJacobianRow for count rows of one frame at p, each six numbers
  /// (l, then a) in frameRows, added to count rows of six in rows: the same
  /// sums to the bit, with the segment's pose read once.
  void AddFrameJacobianRows(double* rows, const double p[3], const double* frameRows, size_t count) const;
  /// AddFrameJacobianRows onto rows of zeros, to the bit, without reading
  /// rows: the first frame of a segment writes its rows, and they need not
  /// be cleared first.
  void SetFrameJacobianRows(double* rows, const double p[3], const double* frameRows, size_t count) const;
  /// The 6x6 mass matrix at M with leading dimension n (element (i, j) at
  /// i·n + j): [[m·I, −m·A·s̃], [m·s̃·Aᵀ, Jmatrix]], all 36 entries
  /// written (the coupling blocks +0 without an offset centre of mass).
  virtual void GetMassMatrix(double* M, int n) const;
  /// |e|² − 1 of the stored (not normalised) Euler parameters.
  virtual void GetConstraintValues(double* out) const;
  /// 2·e into elements 3 to 6; the position columns are not written.
  virtual void GetConstraintJacobian(double* row) const;

  // ---- Coordinates ----

  /// Stores q as given, normalises the Euler parameters into the pose.
  void SetPosCoords(const double q[7]);
  void GetPosCoords(double q[7]) const;
  void SetVelCoords(const double qd[6]);
  void GetVelCoords(double qd[6]) const;
  void SetAccCoords(const double qdd[6]);
  void GetAccCoords(double qdd[6]) const;
  /// rDot, then the rates of the normalised Euler parameters.
  void GetPosCoordDerivs(double qd[7]) const;
  void GetCoMPos(double out[3]) const;
  void GetCoMVel(double out[3]) const;
  void GetCoMAcc(double out[3]) const;

  /// b + ω̇ × (A·s) + ω × (ω × (A·s)); b alone without s.
  static void PointAcceleration(double out[3], const double* s, const double b[3], const double A[9],
                                const double omega[3], const double omegaDot[3]);

  double GetMass() const { return *mass_; }
  /// About the origin, in segment axes, row by row.
  const double* GetJmatrix() const { return jmatrix_; }
  const double* GetInertiaAboutCoM() const { return inertiaCoM_.data(); }
  /// Ascending.
  const double* GetPrincipalMoments() const { return principalMoments_.data(); }
  /// Row by row; its columns are the principal directions.
  const double* GetPrincipalAxes() const { return principalAxes_.data(); }
  const double* GetLocalOmega() const { return omegaLocal_.data(); }
  const double* GetLocalOmegaDot() const { return omegaDotLocal_.data(); }
  /// None when sCoM is (0, 0, 0).
  const double* GetCoM() const { return sCoM_; }
  bool IsJijSet() const { return jij_ != nullptr; }
  /// The scale the frame drawing takes from the inertia: 1.25 times the
  /// largest semi-axis of the uniform ellipsoid of the principal moments
  /// (0.1 of the model's drawing size when that is 0; 1 without mass).
  double GetFrameDrawScale() const;
  VynObject* GetInertiaDrawing() const { return viewInertia_; }
  /// The nodes among the members, references resolved.
  VynPick<VynRefNode, VynPick_PickPolicy<VynRefNode>>* GetNodes() const { return nodes_; }

 private:
  void ApplyInertiaVisibility();
  /// Warns, naming the segment, of a negative mass or an inertia no body has.
  void WarnOfImpossibleBody() const;
  void ComputePrincipalAxes();
  /// The inertia wrench of the motion q plus the gravity wrench of g.
  void AddRigidBodyInertiaWrench(double wrench[6], const segwrench::Motion<double>& q, const double g[3]) const;
  /// Lays the inertia and the state buffers out for several segments at once.
  friend class segkernel::ASegmentPack;

  VynVec3* r0_;
  VynVec3* rDot0_;
  VynMat33* axes0_;
  VynVec3* omega0_;
  VynVar* massMember_;
  VynVec3* jiiMember_;
  VynVec3* jijMember_;
  VynVec3* sCoMMember_;
  VynSwitchVar* aboutCoM_;
  VynMat33* jmatrixMember_;
  VynVar* ekin_;
  VynVar* epot_;
  VynObject* viewInertia_;

  VynPick<VynRefNode, VynPick_PickPolicy<VynRefNode>>* nodes_;
  std::array<double, 9> principalAxes_{1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::array<double, 7> storedPos_{0, 0, 0, 1, 0, 0, 0};
  const double* mass_;
  const double* jii_;
  const double* jij_ = nullptr;
  const double* sCoM_ = nullptr;
  double* jmatrix_;
  /// The element of Epot, which every new position zeroes.
  double* epotValue_;
  std::array<double, 9> inertiaCoM_{};
  std::array<double, 3> principalMoments_{};
  // What the dynamic terms read of the inertia, copied here by UpdateDesign:
  // behind the members' own storage each term began with a chain of
  // dependent loads, one cache miss after another.
  struct AInertiaBlock {
    double m = 0.0;
    double s[3] = {};
    double J[9] = {};
    bool offset = false;
    bool diagonal = true;
  };
  AInertiaBlock inertia_;
  std::array<double, 3> omegaLocal_{};
  std::array<double, 3> omegaDotLocal_{};
  std::array<double, 7> initialPos_{0, 0, 0, 1, 0, 0, 0};
  std::array<double, 3> initialVel_{};
  std::array<double, 3> initialOmegaLocal_{};
  mutable double drawSize_ = 0.0;
};
