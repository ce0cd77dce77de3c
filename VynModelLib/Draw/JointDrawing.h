#pragma once
/// What a standard joint's drawing shows, read from the joint: its kind,
/// which of its two frames carries the centre solid and which the axle,
/// the axis of each illustration, and the sizes handed to them at a full
/// update. The scene node lays its solids out from this at every update.

#include <array>

#include "VynModelLib/Draw/DrawLayouts.h"

class VynDrawStdJoint;
class VynRefFrame;

namespace drawlayout {

struct AJointIllustrationPlan {
  /// Frame A moves the centre solid; frame B carries axle and sides.
  const VynRefFrame* frameA = nullptr;
  const VynRefFrame* frameB = nullptr;
  AIllustrationKinds kinds{};
};

struct AJointDrawingPlan {
  AJointKind kind = AJointKind::Other;
  int count = 0;
  std::array<AJointIllustrationPlan, 3> illustrations{};
};

/// The plan of the drawing's joint; no illustration without a joint or
/// without two frames.
AJointDrawingPlan PlanJointDrawing(const VynDrawStdJoint& drawing);

/// The sizes a full update hands to every illustration: those the model
/// gave (0 for automatic); for the sliding kinds the gaps follow frame A's
/// offset x along the first illustration's axis.
AJointSizes HandedSizes(const AJointDrawingPlan& plan, const VynDrawStdJoint& drawing, double x);

/// The sizes an illustration draws with: the automatic ones filled in from
/// the joint's drawing size.
AJointSizes DrawnSizes(const VynDrawStdJoint& drawing, const AJointSizes& handed);

/// One illustration at the frames' current poses.
AIllustrationLayout LayOutJointIllustration(const AJointIllustrationPlan& plan, const AJointSizes& sizes);
/// Its pose alone, as the layout gives it.
AIllustrationPose PoseOfJointIllustration(const AJointIllustrationPlan& plan);
/// Its pose and its centre solids (LayOutCentreSolids) at the frames'
/// current poses.
AIllustrationPose LayOutJointCentre(const AJointIllustrationPlan& plan, const AJointSizes& sizes,
                                    std::array<AJointSolid, 5>& solids);

/// A frame's position and Euler parameters; the origin and no turn before
/// the frame has a pose.
Vec3 PositionOf(const VynRefFrame* frame);
Quat EulerOf(const VynRefFrame* frame);

}  // namespace drawlayout
