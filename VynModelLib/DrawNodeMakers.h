#pragma once
/// The scene nodes of the model library's own drawings. Their node classes
/// live in the drawing library (VynModelLib/Draw), which lies above this one
/// and installs its makers at start-up; until it does, each drawing makes
/// the plain node of its base class, so a program without the drawing
/// library still builds a scene.

namespace asg {
class ASGCompositeObject;
class ASGContainer;
}  // namespace asg

class VynDrawRefFrame;
class VynDrawRefFrameNodes;
class VynDrawSeg;
class VynDrawSegInertia;
class VynDrawSphere;
class VynDrawStdJoint;
class VynDrawForce;
class VynDrawForceSurface;
class VynDrawOverlayImage;
class VynDrawPLine;
class VynDrawMuscle;
class VynDrawNode;
class VynDrawNodes;
class VynDrawPointCloud;
class VynDrawKinMeasure;
class VynDrawLine;
class VynDrawVector;
class VynDrawSurf;
class VynDrawParamSurf;
class VynDrawSTL;
class VynKinMeasureBase;

/// Each maker creates the drawing's node under parent, completes its
/// display state and link and returns it; the drawing then adds its member
/// folders' nodes.
struct ADrawNodeMakers {
  template <class Drawing>
  using Maker = asg::ASGCompositeObject* (*)(Drawing& drawing, asg::ASGContainer* container,
                                             asg::ASGCompositeObject* parent, bool groupFlag);
  Maker<VynDrawRefFrame> refFrame = nullptr;
  Maker<VynDrawSeg> seg = nullptr;
  Maker<VynDrawSegInertia> segInertia = nullptr;
  Maker<VynDrawRefFrameNodes> refFrameNodes = nullptr;
  Maker<VynDrawSphere> sphere = nullptr;
  Maker<VynDrawStdJoint> stdJoint = nullptr;
  Maker<VynDrawForce> force = nullptr;
  Maker<VynDrawForceSurface> forceSurface = nullptr;
  Maker<VynDrawOverlayImage> overlayImage = nullptr;
  // Polylines, muscles, nodes and point clouds.
  Maker<VynDrawPLine> pline = nullptr;
  Maker<VynDrawMuscle> muscle = nullptr;
  Maker<VynDrawNode> node = nullptr;
  Maker<VynDrawNodes> nodes = nullptr;
  Maker<VynDrawPointCloud> pointCloud = nullptr;
  // Kinematic-measure, line and vector drawings.
  Maker<VynDrawKinMeasure> kinMeasure = nullptr;
  Maker<VynDrawLine> line = nullptr;
  Maker<VynDrawVector> vector = nullptr;
  Maker<VynDrawSurf> surf = nullptr;
  Maker<VynDrawParamSurf> paramSurf = nullptr;
  Maker<VynDrawSTL> stl = nullptr;
  // The hidden drawing node of a measure outside the kinematic-measure
  // branch (forces), made under the measure's composite.
  Maker<VynKinMeasureBase> kinMeasureBase = nullptr;
  // The own drawing nodes of linear and trajectory measures (shown only in
  // view 0, of which no picture is taken) and of driver markers (hidden),
  // made under the measure's composite.
  Maker<VynKinMeasureBase> kinLinear = nullptr;
  Maker<VynKinMeasureBase> kinLinear2 = nullptr;
  Maker<VynKinMeasureBase> kinDriverMarker = nullptr;
};

void SetDrawNodeMakers(const ADrawNodeMakers& makers);
const ADrawNodeMakers& GetDrawNodeMakers();
