#pragma once
/// The scene nodes that stand for folders, as the object model reaches them.
/// The scene graph is a subsystem above the object model: the object model
/// names its node types only by forward declaration and makes nodes through
/// the factory that the scene services install.

class VynFolder;

namespace asg {

class ASGContainer;
class ASGCompositeObject;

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
};

/// The factory in use, null until the scene services install one.
ASceneNodeFactory* GetSceneNodeFactory();
/// Installs the factory (null removes it); the caller keeps it alive.
void SetSceneNodeFactory(ASceneNodeFactory* factory);

}  // namespace asg
