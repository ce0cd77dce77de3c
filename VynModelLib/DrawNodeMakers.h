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
class VynDrawSurf;
class VynDrawParamSurf;
class VynDrawSTL;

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
  Maker<VynDrawSurf> surf = nullptr;
  Maker<VynDrawParamSurf> paramSurf = nullptr;
  Maker<VynDrawSTL> stl = nullptr;
};

void SetDrawNodeMakers(const ADrawNodeMakers& makers);
const ADrawNodeMakers& GetDrawNodeMakers();
