#pragma once
/// The scene nodes that stand for folders, as the object model reaches them.
/// The scene graph is a subsystem above the object model: the object model
/// names its node types only by forward declaration and makes nodes through
/// the factory that the scene services install.

#include <cstdint>

class VynFolder;

namespace asg {

class ASGContainer;
class ASGCompositeObject;
struct AWidgetNodeSetup;

/// Makes and joins the composite nodes of plain folders.
class ASceneNodeFactory {
 public:
  virtual ~ASceneNodeFactory() = default;
  /// A new asg::ASGComposite (container, parent node, 0, group flag) whose
  /// link part points back to the folder.
  virtual ASGCompositeObject* CreateComposite(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag,
                                              VynFolder* linked) = 0;
  /// asg::ASGCompositeObject::AddChild: appends the child unless present and
  /// queues its scene node for attachment; returns the node.
  virtual ASGCompositeObject* AddChild(ASGCompositeObject* node, ASGCompositeObject* child) = 0;
  /// Frees a node that never became a child, with what was added to it:
  /// the node of a folder whose members failed to make theirs.
  virtual void DiscardNode(ASGCompositeObject*) {}

  /// A new asg::ASG3DObject (container, parent node, no drawing, flag) whose
  /// link part points back to the 3-D object.
  virtual ASGCompositeObject* Create3DObject(ASGContainer* container, ASGCompositeObject* parent, bool flag,
                                             VynFolder* linked) = 0;
  /// A new asg::ASGDrawObjectRigid (container, parent node, drawing, 0,
  /// flag), linked to the drawing.
  virtual ASGCompositeObject* CreateDrawObjectRigid(ASGContainer* container, ASGCompositeObject* parent, bool flag,
                                                    VynFolder* drawing) = 0;
  /// A new asg::ASGDrawObjectRigidFormatted, made and linked the same way;
  /// it reads the drawing's colour through its GetRGB.
  virtual ASGCompositeObject* CreateDrawObjectRigidFormatted(ASGContainer* container, ASGCompositeObject* parent,
                                                             bool flag, VynFolder* drawing) = 0;
  /// A new asg::ASGChart (container, parent node, chart, 0, flag), linked
  /// to the chart; null from scene services without chart nodes.
  virtual ASGCompositeObject* CreateChart(ASGContainer*, ASGCompositeObject*, bool, VynFolder*) { return nullptr; }
  /// A new asg::ASGDrawCamera (container, parent node, drawing, 0, flag),
  /// linked to the drawing, whose main primitive is a camera symbol of the
  /// aspect (height over focal distance); hidePrimitive hides the symbol in
  /// view 1. Null from scene services without camera nodes.
  virtual ASGCompositeObject* CreateDrawCamera(ASGContainer*, ASGCompositeObject*, bool, VynFolder*, double /*aspect*/,
                                               bool /*hidePrimitive*/) {
    return nullptr;
  }
  /// A new asg::ASGDrawWidgetRot or asg::ASGDrawWidgetLin (setup.rotation),
  /// linked to the widget, with its manipulator built and set up as setup
  /// says; the manipulator notifies the widget's observer part. Null from
  /// scene services without widget nodes.
  virtual ASGCompositeObject* CreateDrawWidget(ASGContainer*, ASGCompositeObject*, bool, VynFolder* /*widget*/,
                                               const AWidgetNodeSetup&) {
    return nullptr;
  }
  /// asg::ASGCompositeObject::SetVisible: the node's visibility in a view
  /// (1: every view), passed on to its children.
  virtual void SetVisible(ASGCompositeObject* node, bool visible, int32_t view, int32_t mode) = 0;
  /// The node's position, 3 numbers.
  virtual void SetPosition(ASGCompositeObject* node, const double position[3]) = 0;
  /// True when the node holds a display state for the view that is no
  /// longer linked to the model (view 2: the view a user interface changes).
  virtual bool HasUnlinkedDisplayState(const ASGCompositeObject* node, int32_t view) const = 0;
};

/// The factory in use, null until the scene services install one.
ASceneNodeFactory* GetSceneNodeFactory();
/// Installs the factory (null removes it); the caller keeps it alive.
void SetSceneNodeFactory(ASceneNodeFactory* factory);

}  // namespace asg
