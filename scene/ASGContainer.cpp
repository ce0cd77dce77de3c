/*
 * Creates, owns and frees the node tree of one model, and keeps the selection, the current view
 * and the display-state history beside it. BuildGraph fills a local root and hands it to the
 * members at the end; ReleaseGraph takes it apart again. The root owns the nodes, so the other
 * node pointers held here are good just between those two calls. Model folders point back at their
 * nodes, which is why folders are unlinked before nodes are freed. The functions here don't take
 * the update lock themselves; callers hold it where needed.
 */
#include "scene/ASGContainer.h"

#include <algorithm>
#include <cmath>
#include <osg/Material>
#include <osg/Notify>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFolder.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGNavigation.h"
#include "scene/ASGPrimitiveText.h"
#include "scene/SceneServices.h"

namespace asg {

namespace {

// Folders keep a pointer to their node; one that outlived its node would
// hand a freed node to the next caller (a description, a model view).
void UnlinkFolders(ASGObject& node) {
  // A node may be a link, a composite, both or neither, so the two casts are tried independently.
  // A folder that already points at a different node keeps that pointer, because the comparison
  // lets a node clear no link but its own.
  if (auto* link = dynamic_cast<ASGLink*>(&node)) {
    VynObject* object = link->GetLinkedObject();
    if (object && object->IsFolder()) {
      auto* folder = static_cast<VynFolder*>(object);
      if (folder->GetSceneNode() == &node) folder->SetSceneNode(nullptr);
    }
  }
  if (auto* composite = dynamic_cast<ASGCompositeObject*>(&node))
    for (size_t i = 0; i < composite->GetChildCount(); ++i) UnlinkFolders(*composite->GetChild(i));
}

}  // namespace

// With the eye at (3, 4, 0), the focus at the origin and a scale of 0.5, the distance is 5 and the
// result 2.5. It is 0 when eye and focus coincide, so check before dividing by it.
double ViewParameters::GetViewScale() const {
  const double dx = eye[0] - focus[0];
  const double dy = eye[1] - focus[1];
  const double dz = eye[2] - focus[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz) * scale;
}

ASGContainer::ASGContainer() {
  // This level is global to the process, and it suppresses OpenSceneGraph messages of lower
  // priority, warnings and errors included.
  osg::setNotifyLevel(osg::ALWAYS);
  // The selection look: a node shows its own colour lit from within in red.
  sharedMaterial_ = new osg::Material;
  // OpenSceneGraph objects start with a count of zero. This reference keeps the material alive
  // while no node uses it; the destructor gives it back after the graph is released.
  sharedMaterial_->ref();
  sharedMaterial_->setColorMode(osg::Material::AMBIENT_AND_DIFFUSE);
  sharedMaterial_->setEmission(osg::Material::FRONT_AND_BACK, osg::Vec4(0.8f, 0.0f, 0.0f, 1.0f));
}

ASGContainer::~ASGContainer() {
  ReleaseGraph();
  sharedMaterial_->unref();
}

bool ASGContainer::BuildGraph() {
  // Folder nodes come from the factory the object model calls.
  InstallSceneServices();
  auto root = std::make_unique<ASGCompositeObject>(this, nullptr, false, false);
  auto* model = new ASGComposite(this, root.get(), false, false);
  auto* overlay = new ASGCompositeObject(this, root.get(), false, false);
  // Until the root joins the container, it is the only owner of the model
  // node and the overlay.
  root->AddChild(model);
  root->AddChild(overlay);
  try {
    // Without a main folder the graph is still built, with an empty and unlinked model node.
    if (VynFolder* main = GetModelRoot()) {
      model->SetLinkedObject(main);
      main->SetSceneNode(model);
      for (VynObject* member : main->GetMembers()) {
        if (!member || !member->IsFolder()) continue;
        auto* folder = static_cast<VynFolder*>(member);
        if (folder->CountSceneNodes() > 0)
          model->AddChild(folder->CreateSceneNode(this, model, folder->GetChildSceneNodeFlag()));
      }
    }
  } catch (...) {
    // The folders made so far point at nodes about to be freed; a later
    // model view or description would reach them through the folders.
    UnlinkFolders(*root);
    throw;
  }
  auto* overlayText = new ASGProjectionOverlayText(this, nullptr, false);
  overlay->AddChild(overlayText);
  overlayText->SetVisible(false, 1, 0);
  auto* globalFrame = new ASGGlobalRef(this, nullptr, false);
  overlay->AddChild(globalFrame);
  globalFrame->SetVisible(false, 1, 0);
  const double grey[3] = {0.6, 0.6, 0.6};
  auto* pivot = new ASGPivotPoint(this, nullptr, false, false);
  pivot->LazyBuild();
  overlay->AddChild(pivot);
  pivot->SetParent(root.get());
  pivot->SetColor(grey, 1.0, 1);
  pivot->SetVisible(false, 1, 0);
  auto* trackball = new ASGTrackball(this, nullptr, false);
  overlay->AddChild(trackball);
  trackball->SetParent(root.get());
  trackball->SetRingColor(grey);
  trackball->SetVisible(false, 1, 0);
  trackball->SetTransparency(0.6, 1, 0);
  // Members change from here on, after the steps that may throw in the folder loop. A failure
  // there leaves the container's previous pointers and flags as they were.
  root_ = std::move(root);
  modelNode_ = model;
  overlayNode_ = overlay;
  overlayText_ = overlayText;
  globalFrame_ = globalFrame;
  pivotPoint_ = pivot;
  trackball_ = trackball;
  sceneChanged_ = true;
  graphBuilt_ = true;
  return true;
}

void ASGContainer::ReleaseGraph() {
  graphBuilt_ = false;
  // The selection holds plain node pointers and calls into them, so it must be emptied while the
  // nodes exist. Unlinking the folders also walks the live tree and therefore comes before the
  // reset.
  ClearSelection();
  if (root_) UnlinkFolders(*root_);
  root_.reset();
  modelNode_ = nullptr;
  overlayNode_ = nullptr;
  overlayText_ = nullptr;
  globalFrame_ = nullptr;
  pivotPoint_ = nullptr;
  trackball_ = nullptr;
  // Balances the reference taken in EnsureRootNode. Setting the pointer to null lets that function
  // build a node again for the next graph.
  if (rootNode_) rootNode_->unref();
  rootNode_ = nullptr;
}

osg::Node* ASGContainer::EnsureRootNode() {
  if (!root_ || rootNode_) return nullptr;
  rootNode_ = root_->BuildNode();
  rootNode_->ref();
  return rootNode_;
}

void ASGContainer::SetCurrentView(uint32_t view) {
  if (view == currentView_) return;
  currentView_ = view;
  if (root_) root_->SetCurrentView(view);
}

void ASGContainer::Select(ASGObject* node, uint32_t view, uint32_t mode) {
  if (!node) return;
  if (view == 2) {
    // A node enters the list at most once, so a single Deselect removes it completely. Other views
    // keep no list and just switch the material override.
    if (std::find(selection_.begin(), selection_.end(), node) != selection_.end()) return;
    if (!node->PropagatesToChildren(mode)) return;
    selection_.push_back(node);
    node->SetMaterialOverride(true, 2);
  } else if (node->PropagatesToChildren(mode)) {
    node->SetMaterialOverride(true, view);
  }
}

bool ASGContainer::Deselect(ASGObject* node, uint32_t view) {
  if (!node) return false;
  // False here doesn't mean that nothing happened: the override was switched off, but there is no
  // list to report on.
  if (view != 2) {
    node->SetMaterialOverride(false, view);
    return false;
  }
  const auto found = std::find(selection_.begin(), selection_.end(), node);
  if (found == selection_.end()) return false;
  node->SetMaterialOverride(false, 2);
  selection_.erase(found);
  return true;
}

void ASGContainer::ClearSelection() {
  if (selection_.empty()) return;
  for (ASGObject* node : selection_) node->SetMaterialOverride(false, currentView_);
  selection_.clear();
  sceneChanged_ = true;
}

bool ASGContainer::WriteModelNodeFile(const std::string& fileName, const std::string&) {
  if (!modelNode_) return false;
  // The file holds the hidden nodes as well, as they stand at this step.
  modelNode_->FinishDeferredWork();
  return osgDB::writeNodeFile(*modelNode_->GetGroup(), fileName, osgDB::Registry::instance()->getOptions());
}

void ASGContainer::RememberDisplayStates() {
  if (modelNode_) modelNode_->RememberDisplayState();
}

void ASGContainer::UpdateRoot(bool full, bool flag2, bool flag3) {
  if (root_) root_->Update(full, flag2, flag3);
}

void ASGContainer::PushDisplayState() {
  if (!modelNode_) return;
  // The state is captured before the history is touched, so an exception during capture loses no
  // entries.
  DisplayState record = modelNode_->CaptureDisplayState();
  // The cursor is the index of the current entry. For an empty history it is -1, the erased range
  // starts at 0 and is empty, and the cursor becomes 0 after the append.
  history_.erase(history_.begin() + (historyCursor_ + 1), history_.end());
  history_.push_back(std::move(record));
  historyCursor_ = static_cast<int32_t>(history_.size()) - 1;
}

void ASGContainer::ResetDisplayStateHistory() {
  history_.clear();
  historyCursor_ = -1;
}

}  // namespace asg
