#pragma once
/// Reference frames and nodes: a global position, a rotation matrix (row by
/// row, frame to global) with its Euler parameters, linear and angular
/// velocity and acceleration, all in global coordinates. Fixed frames take
/// their pose from Origin and Axes; moving frames hold it in members that
/// their class writes; a node hangs rigidly on its owner frame at sRel with
/// the relative rotation ARel.

#include <array>
#include <memory>
#include <unordered_set>
#include <vector>

#include "VynModelLib/VynMechObject.h"

class VynFloat;

class VynRefFrame : public VynMechObject {
  VYN_RUNTIME_CLASS(VynRefFrame)

  VynRefFrame(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynRefFrame() override;

  /// A frame always yields a scene node of its own.
  uint32_t CountSceneNodes() const override;
  /// Inserts the frame's two default drawings.
  virtual void CollectDefaultDrawObjects(std::unordered_set<VynObject*>& drawings) const;
  /// Allocates the buffers no member holds, decides the default visibility
  /// of the frame drawing, then rebuilds the dependency set.
  void AfterLoad() override;
  /// Final: every frame keeps its pose in these buffers, and the mesh
  /// transforms read them once per vertex without a virtual call.
  const double* GetPosition() const final { return pos_; }
  const double* GetAxes() const final { return rot_; }
  const double* GetEulerParameters() const override { return euler_; }
  /// The Euler parameters computed again from the axes.
  void UpdateEulerParameters() override;
  VynRefFrame* GetRefFrame() const override { return const_cast<VynRefFrame*>(this); }
  /// Zero stamps; a configured frame then recomputes its four levels with
  /// the walks off.
  void ResetUpdateStamps() override;

  /// The first frame down the owner chain that is not a node.
  virtual VynRefFrame* GetBaseFrame() const { return const_cast<VynRefFrame*>(this); }
  /// The frame a node hangs on; none for other frames.
  virtual VynRefFrame* GetParentFrame() const { return nullptr; }

  const double* GetVelocity() const { return vel_; }
  const double* GetAcceleration() const { return acc_; }
  const double* GetOmega() const { return omega_; }
  const double* GetOmegaDot() const { return omegaDot_; }
  /// The default-drawing rule for a drawing of any owner: Visible := On
  /// when the model set neither it nor any drawing of the owner, and
  /// AllOnOff or classSwitch of System.Drawing.DefaultVisibility is On.
  static void ShowDefaultDrawingOf(Vyn3DObject* owner, VynObject* drawing, const char* classSwitch);
  /// Visible := Off, when the drawing's class has the switch.
  static void HideDrawing(VynObject* drawing);
  /// rDot and omega for the unit steps of measures, which put them back.
  double* GetVelocityBuffer() { return vel_; }
  double* GetOmegaBuffer() { return omega_; }
  /// The Euler-parameter buffer (what a node composes with).
  const double* GetEulerBuffer() const { return eulerBuffer_; }
  VynObject* GetFrameDrawing() const { return viewRefFrame_; }
  VynObject* GetNodesDrawing() const { return viewNodes_; }

  /// Repairs nearly orthonormal axes in place (tolerance 1e-4); when
  /// anything changed, logs a warning naming the frame and repairs to 1e-9.
  /// Answers how many elements changed.
  static int OrthonormalizeAxes(const VynRefFrame* frame, double axes[9]);
  /// Updates the positions of the frame and of the nodes it hangs on, the
  /// first frame that is not a node first.
  static void UpdatePosAlongOwnerChain(VynRefFrame* frame);

 protected:
  /// Binds a buffer to storage a member or the subclass holds.
  double* pos_ = nullptr;
  double* vel_ = nullptr;
  double* acc_ = nullptr;
  double* eulerBuffer_ = nullptr;
  double* rot_ = nullptr;
  double* omega_ = nullptr;
  double* omegaDot_ = nullptr;
  /// What GetEulerParameters answers.
  const double* euler_;

  /// Sets a 3x3 member to the identity, as a default given in code.
  static void SetIdentity(VynMat33* axes);
  /// Moves the member's elements into slot, a buffer of the frame's own
  /// state, and answers slot; a member that is not count plain doubles
  /// keeps its elements, and its own are answered.
  static double* KeepElementsIn(VynFloat* member, double* slot, int count);
  /// The frame's own state, which the buffers above point into unless a
  /// member's storage binds them elsewhere.
  struct alignas(64) AMotionState {
    // What the position level writes, on two cache lines.
    double pos[3] = {0.0, 0.0, 0.0};
    double euler[4] = {1.0, 0.0, 0.0, 0.0};
    double rot[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    double vel[3] = {0.0, 0.0, 0.0};
    double omega[3] = {0.0, 0.0, 0.0};
    double acc[3] = {0.0, 0.0, 0.0};
    double omegaDot[3] = {0.0, 0.0, 0.0};
  };
  AMotionState& UpdMotionState() { return state_; }
  /// Switches a default drawing on after load when the model set neither
  /// its Visible nor any drawing of the frame, and AllOnOff or the class's
  /// own switch of System.Drawing.DefaultVisibility is On.
  void ShowDefaultDrawing(VynObject* drawing, const char* classSwitch);

  /// RGB := rgb, when the drawing's class has the member.
  static void SetDrawingColour(VynObject* drawing, const std::array<double, 3>& rgb);

 private:
  void AllocateUnboundBuffers();
  void ApplyDefaultVisibility();

  VynObject* viewRefFrame_;
  VynObject* viewNodes_;
  std::array<double, 4> eulerCache_{1.0, 0.0, 0.0, 0.0};
  // The pose and motion in one block of the frame itself: with a heap
  // block per member, a sweep read and wrote seven scattered blocks per
  // frame, and a model of 100 segments no longer kept its sweeps in the
  // second-level cache.
  AMotionState state_;
};

class VynFixedRefFrame : public VynRefFrame {
  VYN_RUNTIME_CLASS(VynFixedRefFrame)

  VynFixedRefFrame(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFixedRefFrame() override;

  /// Rotation and Euler parameters from Axes, repaired when not orthonormal
  /// (the member keeps what the model gave).
  void UpdateDesign() override;
  void AfterLoad() override;

 private:
  VynVec3* origin_;
  VynMat33* axes_;
};

class VynPositionedRefFrame : public VynRefFrame {
  VYN_RUNTIME_CLASS(VynPositionedRefFrame)

  VynPositionedRefFrame(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynPositionedRefFrame() override;

  void AfterLoad() override;

 protected:
  void BindPositionBuffers();

  VynVec3* r_;
  VynVec3* rDot_;
  VynVec3* rDDot_;
};

class VynMovingRefFrame : public VynPositionedRefFrame {
  VYN_RUNTIME_CLASS(VynMovingRefFrame)

  VynMovingRefFrame(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMovingRefFrame() override;

  void AfterLoad() override;

 protected:
  VynMat33* axes_;
  VynVec3* omegaMember_;
  VynVec3* omegaDotMember_;
};

class VynRefNode : public VynPositionedRefFrame {
  VYN_RUNTIME_CLASS(VynRefNode)

  VynRefNode(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynRefNode() override;

  std::array<double, 3> GetDefaultPosition() const override;
  std::array<double, 4> GetDefaultOrientation() const override;
  /// Finds the owner frame; an owner that is no frame stops the load.
  void UpdateConfig() override;
  /// The relative rotation and its Euler parameters from ARel.
  void UpdateDesign() override;
  /// Configures the owner frame first, then binds to it.
  void AfterLoad() override;
  double GetDrawSize() const override;
  /// Computes the pose from the owner's, then walks the members.
  void UpdatePos() override;
  void UpdateVel() override;
  void UpdateAcc() override;
  VynRefFrame* GetBaseFrame() const override { return baseFrame_; }
  VynRefFrame* GetParentFrame() const override { return ownerFrame_; }

  const double* GetRelativeRotation() const { return relRot_.data(); }
  const double* GetRelativeEuler() const { return relEuler_.data(); }
  /// sRel's elements; none before the load binds them.
  const double* GetRelativePosition() const { return relPos_; }

 private:
  VynVec3* sRel_;
  VynMat33* aRel_;
  VynMat33* axes_;
  const double* relPos_ = nullptr;
  const double* ownerRot_ = nullptr;
  const double* ownerEuler_ = nullptr;
  const double* ownerPos_ = nullptr;
  const double* ownerVel_ = nullptr;
  const double* ownerAcc_ = nullptr;
  const double* ownerOmega_ = nullptr;
  const double* ownerOmegaDot_ = nullptr;
  std::array<double, 4> relEuler_{};
  // sRel's elements, beside what the levels read with them: in a heap
  // block of their own they cost a chain of 100 nodes a cache miss per
  // position sweep and node.
  std::array<double, 3> relPosSlot_{};
  std::array<double, 3> s_{};
  std::array<double, 3> velTerm_{};
  std::array<double, 3> centripetal_{};
  std::array<double, 3> tangential_{};
  VynRefFrame* ownerFrame_ = nullptr;
  VynRefFrame* baseFrame_ = nullptr;
  std::array<double, 9> relRot_{};
};
