/*
 * Gathers the drawings below a root folder into a list and passes group calls on to each of them.
 * Update() fills the list when needed, while the other group calls and the bounding box work on
 * the list as it stands. The list holds plain pointers, so Clear() has to run before the drawings
 * go away or when the root changes.
 */
#include "VynStd/DrawScene.h"

#include <cmath>

#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynMainFolder.h"
#include "VynStd/DrawObject.h"
#include "VynStd/ModelViewDefinition.h"
#include "VynStd/ObjectLayer.h"
#include "VynStd/SceneGraphServices.h"

namespace {

// The script application's state once a model is loaded.
constexpr int32_t kModelLoaded = 3;
// The start of an empty union: any real box replaces it.
constexpr double kFar = 1e10;
// Extents below this on every axis make the union a point.
constexpr double kDegenerateExtent = 1e-8;

ASceneGraphServices* gServices = nullptr;

// Gives null when there is no root, when the root is not a main folder, or when its load state is
// anything but kModelLoaded.
const VynMainFolder* LoadedMain() {
  const auto* main = dynamic_cast<const VynMainFolder*>(GetModelRoot());
  return main && main->GetLoadState() == kModelLoaded ? main : nullptr;
}

}  // namespace

ASceneGraphServices* GetSceneGraphServices() { return gServices; }
void SetSceneGraphServices(ASceneGraphServices* services) { gServices = services; }

bool ADrawScene::IsForCurrentModel() const {
  const auto* main = dynamic_cast<const VynMainFolder*>(GetModelRoot());
  return !modelName_.empty() && main && modelName_ == main->GetMainFileName();
}

void ADrawScene::Collect() {
  // Without a root the old list and the flag stay as they are, so a later Update() tries again if
  // nothing was collected yet.
  if (!root_) return;
  drawObjects_.clear();
  if (root_->IsKindOf(VynDrawObject::RuntimeClass())) drawObjects_.push_back(static_cast<VynDrawObject*>(root_));
  GetDrawObjectsInTree(root_, drawObjects_);
  collected_ = true;
}

void ADrawScene::Clear() {
  collected_ = false;
  drawObjects_.clear();
}

void ADrawScene::Update() {
  if (!collected_) Collect();
  for (VynDrawObject* drawing : drawObjects_) static_cast<ADrawObject*>(drawing)->Update();
}

void ADrawScene::PreUpdate() {
  for (VynDrawObject* drawing : drawObjects_) static_cast<ADrawObject*>(drawing)->OnUnload();
}

void ADrawScene::PostUpdate() {
  if (!LoadedMain()) return;
  for (VynDrawObject* drawing : drawObjects_) static_cast<ADrawObject*>(drawing)->RefreshGeometry();
}

bool ADrawScene::GetBoundingBox(double max[3], double min[3]) {
  for (int i = 0; i < 3; ++i) {
    max[i] = -kFar;
    min[i] = kFar;
  }
  int counted = 0;
  for (VynDrawObject* drawing : drawObjects_) {
    if (!drawing->GetVisible() || !drawing->GetVisible()->IsOn()) continue;
    ++counted;
    // Each box starts inverted, so a drawing that writes nothing leaves the union unchanged.
    double low[3] = {kFar, kFar, kFar};
    double high[3] = {-kFar, -kFar, -kFar};
    static_cast<ADrawObject*>(drawing)->GetBoundingBox(low, high);
    bool finite = true;
    for (int i = 0; i < 3; ++i) finite = finite && !std::isnan(low[i]) && !std::isnan(high[i]);
    // fmin and fmax ignore a NaN operand, so without this test a box with one bad corner would
    // still add its other numbers to the union.
    if (!finite) continue;
    for (int i = 0; i < 3; ++i) {
      min[i] = std::fmin(min[i], low[i]);
      max[i] = std::fmax(max[i], high[i]);
    }
  }
  bool degenerate = true;
  for (int i = 0; i < 3; ++i) degenerate = degenerate && std::fabs(max[i] - min[i]) < kDegenerateExtent;
  // An untouched union has extents of 2e10 and so does not pass for degenerate; the count catches
  // the case of no visible drawing. A flat 1 x 1 x 0 box is kept, since only a union that is tiny
  // on all three axes is degenerate.
  if (counted > 0 && !degenerate) return true;
  if (container_ && gServices) {
    // The node's box goes into locals first, so a failed query leaves the union's values in place.
    double nodeMax[3];
    double nodeMin[3];
    if (gServices->GetModelNodeBox(container_, nodeMax, nodeMin)) {
      for (int i = 0; i < 3; ++i) {
        max[i] = nodeMax[i];
        min[i] = nodeMin[i];
      }
    }
  }
  return true;
}

void CollectObjectLayers(const VynFolder* root, std::vector<VynObject*>& list) {
  if (root) CollectObjectsOfRecord(root, VynObjectLayer::RuntimeClass(), list);
}

void CollectStandardModelViewDefinitions(const VynFolder* root, std::vector<VynObject*>& list) {
  if (root) CollectObjectsOfRecord(root, VynStandardModelViewDefinition::RuntimeClass(), list);
}
