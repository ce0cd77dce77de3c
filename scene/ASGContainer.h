#pragma once
/// The root object of the scene of one loaded model: the root node with the
/// model node (mirroring the model's object tree) and the overlay node, the
/// update lock and flags of a refresh, the current view and the view counter,
/// the selection, model-view definitions applied to views, and the history
/// of display states.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "scene/SceneTypes.h"

namespace osg {
class Material;
class Node;
}  // namespace osg

class VynFolder;
class VynModelViewDefinition;
class VynObject;
class VynProjectModelViewDefinition;

namespace asg {

class ASGComposite;
class ASGCompositeObject;
class ASGGlobalRef;
class ASGObject;
class ASGPivotPoint;
class ASGProjectionOverlayText;
class ASGTrackball;

/// The parameters of the view being rendered; view-dependent nodes read them.
struct ViewParameters {
  uint8_t mode1 = 1;
  uint8_t mode2 = 0;
  std::array<double, 5> sizes{0.001, 0.2, 0.1, 0.25, 0.2};
  std::array<double, 3> colour1{0.8, 0.3, 0.3};
  std::array<double, 3> colour2{0.3, 0.8, 0.3};
  std::array<double, 3> eye{1, 0, 0};
  std::array<double, 4> orientation{1, 0, 0, 0};
  /// The view's focal height over its focal distance.
  double scale = 1.0;
  std::array<double, 3> focus{0, 0, 0};
  uint8_t perspective = 0;
  int32_t viewportWidth = 677;
  int32_t viewportHeight = 629;
  double factor = 1.31;

  /// The distance from the eye to the focus point times the scale.
  double GetViewScale() const;
};

/// The view a pointer interacts with; widgets' parts and indicators size
/// themselves by it. All zero until an interactive viewer sets it.
struct InteractiveView {
  std::array<double, 3> eye{0, 0, 0};
  double sizeFactor = 0.0;
  uint8_t perspective = 0;
  std::array<double, 3> centre{0, 0, 0};
};

/// A lock the scene's users share.
class lock_base {
 public:
  virtual ~lock_base() = default;
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

/// Re-entrant for the thread that holds it, so a model-view definition
/// applied while the graph is built or refreshed does not block.
class critical_section_sync : public lock_base {
 public:
  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

/// Holds a lock for a scope.
using LockGuard = std::lock_guard<lock_base>;

class ASGContainer {
 public:
  /// Sets OpenSceneGraph's notify level to ALWAYS and makes the shared
  /// material.
  ASGContainer();
  virtual ~ASGContainer();
  ASGContainer(const ASGContainer&) = delete;
  ASGContainer& operator=(const ASGContainer&) = delete;

  /// Builds root, model node (linked to "Main", with the nodes of its
  /// folders) and overlay node; call under the update lock. True.
  bool BuildGraph();
  /// Clears the selection and deletes every node.
  void ReleaseGraph();
  void Lock() { updateLock_.lock(); }
  void Unlock() { updateLock_.unlock(); }
  lock_base& GetUpdateLock() { return updateLock_; }
  /// The root's OpenSceneGraph node the first time; null afterwards or
  /// without a root.
  osg::Node* EnsureRootNode();
  osg::Node* GetRootNode() const { return rootNode_; }
  ASGCompositeObject* GetRoot() const { return root_.get(); }
  ASGComposite* GetModelNode() const { return modelNode_; }
  ASGCompositeObject* GetOverlayNode() const { return overlayNode_; }
  osg::Material* GetSharedMaterial() const { return sharedMaterial_; }
  /// The hidden line of text in front of the scene; owned by the overlay node.
  ASGProjectionOverlayText* GetOverlayText() const { return overlayText_; }
  /// The hidden axes of the world frame, pivot point and trackball; owned by
  /// the overlay node.
  ASGGlobalRef* GetGlobalFrame() const { return globalFrame_; }
  ASGPivotPoint* GetPivotPoint() const { return pivotPoint_; }
  ASGTrackball* GetTrackball() const { return trackball_; }

  bool IsSceneChanged() const { return sceneChanged_; }
  void SetSceneChanged(bool on) { sceneChanged_ = on; }
  bool IsFullUpdate() const { return fullUpdate_; }
  void SetFullUpdate(bool on) { fullUpdate_ = on; }
  bool IsGraphBuilt() const { return graphBuilt_; }
  bool GetUpdateMode2() const { return updateMode2_; }
  void SetUpdateMode2(bool on) { updateMode2_ = on; }
  bool GetUpdateMode3() const { return updateMode3_; }
  void SetUpdateMode3(bool on) { updateMode3_ = on; }
  bool IsWidgetMoved() const { return widgetMoved_; }
  void SetWidgetMoved(bool on) { widgetMoved_ = on; }
  bool IsViewportUpdate() const { return viewportUpdate_; }
  void SetViewportUpdate(bool on) { viewportUpdate_ = on; }
  bool IsShowing() const { return showing_; }
  bool AreWidgetsPresent() const { return widgetsPresent_; }
  void SetWidgetsPresent(bool on) { widgetsPresent_ = on; }
  bool IsViewportDependent() const { return viewportDependent_; }
  void SetViewportDependent(bool on) { viewportDependent_ = on; }
  const ViewParameters& GetViewParameters() const { return viewParameters_; }
  void SetViewParameters(const ViewParameters& p) { viewParameters_ = p; }
  const ViewParameters& GetRenderedViewParameters() const { return renderedViewParameters_; }
  void SetRenderedViewParameters(const ViewParameters& p) { renderedViewParameters_ = p; }
  const InteractiveView& GetInteractiveView() const { return interactiveView_; }
  void SetInteractiveView(const InteractiveView& view) { interactiveView_ = view; }
  bool IsSameModel() const { return sameModel_; }
  void SetSameModel(bool on) { sameModel_ = on; }
  int32_t GetViewCounter() const { return viewCounter_; }
  void SetViewCounter(int32_t counter) { viewCounter_ = counter; }
  lock_base& GetLockObject() { return lockObject_; }

  uint32_t GetCurrentView() const { return currentView_; }
  /// Nothing when the view is current; else the root shows it.
  void SetCurrentView(uint32_t view);

  // ---- Selection (view 2 keeps a list) ----
  void Select(ASGObject* node, uint32_t view, uint32_t mode);
  /// In view 2, true when the node was selected.
  bool Deselect(ASGObject* node, uint32_t view);
  void ClearSelection();
  const std::vector<ASGObject*>& GetSelection() const { return selection_; }

  // ---- Lists of model objects; objects without a scene node are skipped ----
  /// The root and every folder below it that passes the kind filter (0 and 1
  /// every folder; 2 segments, 3 muscles, 4 joints, 5 forces, 6 measures, 7
  /// frames), each followed by its grouped objects.
  void CollectObjects(VynFolder* root, std::vector<VynObject*>& list, int32_t kind) const;
  void HideObjects(const std::vector<VynObject*>& list, uint32_t view, uint32_t mode);
  /// Shows the listed drawings (and drawing members) whose Visible is On.
  void ShowObjects(const std::vector<VynObject*>& list, uint32_t view, uint32_t mode);
  void ResetObjects(const std::vector<VynObject*>& list, uint32_t view, uint32_t mode);
  void SetTransparentObjects(const std::vector<VynObject*>& list, double transparency, uint32_t view, uint32_t mode);
  void SelectObjects(const std::vector<VynObject*>& list, uint32_t view, uint32_t mode);
  void DeselectObjects(const std::vector<VynObject*>& list, uint32_t view);

  /// Applies a definition to a view under the update lock. Errors are
  /// written to the log and never passed on.
  void ApplyModelViewDefinition(VynModelViewDefinition* definition, uint32_t view);
  void ApplyProjectModelView(VynProjectModelViewDefinition* definition, uint32_t view);

  /// Writes the model node's group through OpenSceneGraph's writers; false
  /// when no writer takes the file. The extension is not used.
  bool WriteModelNodeFile(const std::string& fileName, const std::string& extension);
  void RememberDisplayStates();
  void UpdateRoot(bool full, bool flag2, bool flag3);
  /// Drops the entries after the cursor and appends the model node's state.
  void PushDisplayState();
  void ResetDisplayStateHistory();
  const std::deque<DisplayState>& GetDisplayStateHistory() const { return history_; }
  /// The entry under the cursor; -1 when the history is empty.
  int32_t GetHistoryCursor() const { return historyCursor_; }

  static std::array<double, 3> DefaultAxisColorX() { return {0.8, 0.3, 0.3}; }
  static std::array<double, 3> DefaultAxisColorY() { return {0.3, 0.8, 0.3}; }
  static std::array<double, 3> DefaultAxisColorZ() { return {0.3, 0.3, 0.8}; }

 private:
  template <class Definition>
  void ApplyDefinition(Definition* definition, uint32_t view);
  template <class Definition>
  void ApplyDefinitionSteps(Definition& definition, uint32_t view);

  osg::Node* rootNode_ = nullptr;
  std::unique_ptr<ASGCompositeObject> root_;
  ASGComposite* modelNode_ = nullptr;
  ASGCompositeObject* overlayNode_ = nullptr;
  ASGProjectionOverlayText* overlayText_ = nullptr;
  ASGGlobalRef* globalFrame_ = nullptr;
  ASGPivotPoint* pivotPoint_ = nullptr;
  ASGTrackball* trackball_ = nullptr;
  osg::Material* sharedMaterial_ = nullptr;
  std::vector<ASGObject*> selection_;
  bool sceneChanged_ = false;
  bool fullUpdate_ = true;
  bool graphBuilt_ = false;
  bool updateMode2_ = true;
  bool updateMode3_ = true;
  bool widgetMoved_ = false;
  bool viewportUpdate_ = true;
  bool showing_ = false;
  bool widgetsPresent_ = false;
  bool viewportDependent_ = false;
  ViewParameters viewParameters_;
  ViewParameters renderedViewParameters_;
  InteractiveView interactiveView_;
  std::deque<DisplayState> history_;
  int32_t historyCursor_ = -1;
  bool sameModel_ = false;
  uint32_t currentView_ = 0;
  int32_t viewCounter_ = 3;
  critical_section_sync lockObject_;
  critical_section_sync updateLock_;
};

}  // namespace asg
