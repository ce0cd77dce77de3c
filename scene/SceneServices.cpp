/*
 * Makes scene nodes and containers on request and hands them out through the two abstract
 * interfaces that the libraries below the scene call. A request brings the container, the parent
 * node and a model folder; the folder is cast to the class the node needs, and the node is built
 * around it with new and returned as a base pointer. Neither service object has data of its own,
 * so no node or container is remembered here. InstallSceneServices registers both objects,
 * together with the recorder's renderer and the hook that updates the scene after an operation
 * step.
 */
#include "scene/SceneServices.h"

#include "VynScript/SceneNodes.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/Chart.h"
#include "VynStd/DrawObject.h"
#include "VynStd/DrawWidget.h"
#include "VynStd/OperationBase.h"
#include "VynStd/SceneGraphServices.h"
#include "VynStd/VynStdApp.h"
#include "VynStd/WidgetManipulator.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/ASGDrawObject.h"
#include "scene/ASGDrawWidget.h"
#include "scene/ASGManipulators.h"
#include "scene/ASGPrimitiveCamera.h"
#include "scene/OffscreenRenderer.h"
#include "scene/SceneSession.h"
#include "scene/chart/ASGChart.h"

namespace asg {

namespace {

// Sets the link before returning, so no caller sees the node without its folder. CreateChart also
// falls back on this.
ASGComposite* NewLinked(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag, VynFolder* linked) {
  auto* node = new ASGComposite(container, parent, false, groupFlag);
  node->SetLinkedObject(linked);
  return node;
}

// The node of a drag widget with its manipulator set up from the model.
ASGCompositeObject* NewDrawWidget(ASGContainer* container, ASGCompositeObject* parent, bool flag, VynFolder* widget,
                                  const AWidgetNodeSetup& setup) {
  ASGDrawWidget* node = nullptr;
  // The setup, not the widget's own class, picks the branch, so a widget of the other kind gives
  // null. Each cast is tested before its node is allocated, and a null return therefore leaves
  // nothing to delete.
  if (setup.rotation) {
    auto* rot = dynamic_cast<VynDrawWidgetRot*>(widget);
    if (!rot) return nullptr;
    auto* made = new ASGDrawWidgetRot(container, parent, rot, setup.maxDrawSize, setup.minDrawSize, false, flag);
    // CreateWidget goes first because the settings below reach the manipulator through GetWidget.
    // When the setup has both an orientation and angles, the angles are applied last.
    made->CreateWidget(true, setup.enabledAxes, setup.independentAxes, setup.axisCodes[0], setup.axisCodes[1],
                       setup.axisCodes[2]);
    if (setup.hasOrientation) made->GetWidget()->SetRotation(setup.orientation);
    if (setup.hasAngles) made->GetWidget()->SetAxisAngles(setup.angles[0], setup.angles[1], setup.angles[2]);
    // The same setup field holds a vector for a rotation widget and a matrix for a linear one.
    // Only setOffset decides whether it is assigned: an offset that is null or of another class is
    // passed on as null.
    if (setup.setOffset) made->SetRelPos(dynamic_cast<VynVec3*>(setup.offset));
    node = made;
  } else {
    auto* lin = dynamic_cast<VynDrawWidgetLin*>(widget);
    if (!lin) return nullptr;
    auto* made = new ASGDrawWidgetLin(container, parent, lin, setup.maxDrawSize, setup.minDrawSize, false, flag);
    made->CreateWidget(true, setup.enabledAxes);
    if (setup.hasPosition) made->GetWidget()->SetPosition(setup.position);
    if (setup.setOffset) made->SetRelRotMat(dynamic_cast<VynMat33*>(setup.offset));
    if (setup.setPositionOffset) made->SetRelPos(dynamic_cast<VynVec3*>(setup.positionOffset));
    node = made;
  }
  node->SetLinkedObject(widget);
  if (setup.hidden) node->SetVisible(false, 1, 0);
  return node;
}

// Node needs a constructor taking the container, the parent, a VynDrawObject pointer and two
// flags. The result keeps its exact type, which CreateDrawCamera relies on to call SetPrimitive.
template <class Node>
Node* NewDrawingNode(ASGContainer* container, ASGCompositeObject* parent, bool flag, VynFolder* drawing) {
  auto* node = new Node(container, parent, dynamic_cast<VynDrawObject*>(drawing), false, flag);
  node->SetLinkedObject(drawing);
  return node;
}

class NodeFactory : public ASceneNodeFactory {
 public:
  ASGCompositeObject* CreateComposite(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag,
                                      VynFolder* linked) override {
    return NewLinked(container, parent, groupFlag, linked);
  }
  // Returns the node that received the child, not the child.
  ASGCompositeObject* AddChild(ASGCompositeObject* node, ASGCompositeObject* child) override {
    node->AddChild(child);
    return node;
  }
  // Matches the plain new with which the Create methods make their nodes.
  void DiscardNode(ASGCompositeObject* node) override { delete node; }
  ASGCompositeObject* Create3DObject(ASGContainer* container, ASGCompositeObject* parent, bool flag,
                                     VynFolder* linked) override {
    auto* node = new ASG3DObject(container, parent, false, flag);
    node->SetLinkedObject(linked);
    return node;
  }
  ASGCompositeObject* CreateDrawObjectRigid(ASGContainer* container, ASGCompositeObject* parent, bool flag,
                                            VynFolder* drawing) override {
    return NewDrawingNode<ASGDrawObjectRigid>(container, parent, flag, drawing);
  }
  ASGCompositeObject* CreateDrawObjectRigidFormatted(ASGContainer* container, ASGCompositeObject* parent, bool flag,
                                                     VynFolder* drawing) override {
    return NewDrawingNode<ASGDrawObjectRigidFormatted>(container, parent, flag, drawing);
  }
  ASGCompositeObject* CreateDrawCamera(ASGContainer* container, ASGCompositeObject* parent, bool flag,
                                       VynFolder* drawing, double aspect, bool hidePrimitive) override {
    auto* node = NewDrawingNode<ASGDrawCamera>(container, parent, flag, drawing);
    // The symbol belongs to the drawing: it takes the node's mode-1 changes.
    auto* symbol = new ASGPrimitiveCamera(container, node, aspect, true);
    node->AddChild(symbol);
    symbol->SetParent(node);
    node->SetPrimitive(symbol);
    // Hides the symbol alone, through view 1, which stands for all views; the camera node around
    // it is not touched.
    if (hidePrimitive) symbol->SetVisible(false, 1, 0);
    return node;
  }
  ASGCompositeObject* CreateChart(ASGContainer* container, ASGCompositeObject* parent, bool flag,
                                  VynFolder* chart) override {
    auto* object = dynamic_cast<VynChart*>(chart);
    // A folder that is not a chart still gets a plain linked composite, where CreateDrawWidget
    // would return null for a folder of the wrong class.
    if (!object) return NewLinked(container, parent, flag, chart);
    return new ASGChart(container, parent, object, false, flag);
  }
  ASGCompositeObject* CreateDrawWidget(ASGContainer* container, ASGCompositeObject* parent, bool flag,
                                       VynFolder* widget, const AWidgetNodeSetup& setup) override {
    return NewDrawWidget(container, parent, flag, widget, setup);
  }
  void SetVisible(ASGCompositeObject* node, bool visible, int32_t view, int32_t mode) override {
    node->SetVisible(visible, static_cast<uint32_t>(view), static_cast<uint32_t>(mode));
  }
  void SetPosition(ASGCompositeObject* node, const double position[3]) override {
    node->SetPosition({position[0], position[1], position[2]});
  }
  // A view without a record of its own counts as linked: FollowsAllViews is asked only once
  // HasViewState has confirmed the record.
  bool HasUnlinkedDisplayState(const ASGCompositeObject* node, int32_t view) const override {
    // A user interface unlinks a view by changing it on its own; nothing in
    // this program does, so a record that still follows view 1 is linked.
    return node->HasViewState(static_cast<uint32_t>(view)) && !node->FollowsAllViews(static_cast<uint32_t>(view));
  }
};

class GraphServices : public ASceneGraphServices {
 public:
  // The caller owns the result and gives it back through DeleteContainer. A container obtained
  // from a SceneSession must not go there, because the session's unique_ptr deletes it.
  ASGContainer* CreateContainer() override { return new ASGContainer; }
  void DeleteContainer(ASGContainer* container) override { delete container; }
  std::unique_ptr<ASceneSession> CreateSession(VynStdApp& app) override { return std::make_unique<SceneSession>(app); }
  bool GetModelNodeBox(ASGContainer* container, double max[3], double min[3]) override {
    // On a false return max and min keep their old contents, so callers must test the result
    // before reading them.
    if (!container || !container->IsGraphBuilt() || !container->GetModelNode()) return false;
    const std::array<double, 6> box = container->GetModelNode()->GetBoundingBox(true, 0.0);
    for (int i = 0; i < 3; ++i) {
      // The box lists the maxima first: {4, 5, 6, 1, 2, 3} gives max (4, 5, 6) and min (1, 2, 3).
      max[i] = box[i];
      min[i] = box[i + 3];
    }
    return true;
  }
};

// The operations' end-of-step hook: the running application's scene update.
void UpdateSceneOfApplication() {
  // The application is looked up at each call rather than stored. With no application, or one of
  // another class, the cast gives null and the step goes on without a scene update.
  if (auto* app = dynamic_cast<VynStdApp*>(GetVynScriptApp())) app->UpdateScene();
}

}  // namespace

void InstallSceneServices() {
  // Function-local statics are built on the first call and last until the program ends, so the
  // registered pointers stay valid. A factory or service object that is already registered is left
  // in place.
  static NodeFactory factory;
  static GraphServices services;
  if (!GetSceneNodeFactory()) SetSceneNodeFactory(&factory);
  if (!GetSceneGraphServices()) SetSceneGraphServices(&services);
  InstallOffscreenRecorderRenderer();
  SetOperationSceneUpdate(&UpdateSceneOfApplication);
}

}  // namespace asg
