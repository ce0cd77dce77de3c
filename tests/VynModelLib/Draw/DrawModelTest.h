#pragma once
// The fixture of the drawing suites: a model loaded with fresh mechanical
// counters, at its load-time positions, with the drawing nodes' makers in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/VynMechObject.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitive.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace drawtest {

class DrawModelTest : public modellibtest::ModelLibModelTest {
 protected:
  // Suites bring what their drawings read (positions, measures, Jacobians)
  // up to date themselves.
  void LoadAtLoadTimePositions(const char* model) {
    study_.reset();  // it reads the objects a new load deletes
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load(model), "") << output_;
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    study_->ResetToLoadTimePositions();
    asg::InstallDrawNodeMakers();
  }

  template <class T>
  T* Find(const char* path) {
    return dynamic_cast<T*>(Main().FindObject(path));
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

// With a root the drawings' nodes hang under, as the scene graph's model
// node would hold them.
class DrawNodeTest : public DrawModelTest {
 protected:
  // The drawing's node under root_, its points refilled and refreshed once.
  template <class Node, class Drawing>
  Node* NodeOf(Drawing* drawing) {
    drawing->Update();
    auto* node = dynamic_cast<Node*>(drawing->CreateSceneNode(&container_, &root_, false));
    if (node) {
      root_.AddChild(node);
      node->Update(true, false, false);
    }
    return node;
  }

  asg::ASGContainer container_;
  asg::ASGCompositeObject root_{&container_, nullptr, false, true};
};

// The ways a node whose updates waited while it was hidden is brought up to
// date: shown, its view made the shown one, asked for bounds, exported, or
// the deferred work finished.
enum class CatchUp { kShown, kViewSwitch, kBounds, kVrml, kDeferredWork };
inline constexpr CatchUp kCatchUps[] = {CatchUp::kShown, CatchUp::kViewSwitch, CatchUp::kBounds, CatchUp::kVrml,
                                        CatchUp::kDeferredWork};
inline const char* CatchUpName(CatchUp route) {
  const char* const names[] = {"shown", "view switch", "bounds", "VRML", "graph write"};
  return names[static_cast<int>(route)];
}

// Takes `route` for `hidden`, a node under `parent` in `container`, hidden
// in view 1 while view 1 is the shown one.
inline void TakeCatchUp(CatchUp route, asg::ASGObject* hidden, asg::ASGContainer& container,
                        asg::ASGCompositeObject& parent) {
  std::ostringstream exported;
  switch (route) {
    case CatchUp::kShown:
      hidden->SetVisible(true, 1, 0);
      break;
    case CatchUp::kViewSwitch:
      container.SetCurrentView(0);
      parent.SetCurrentView(0);
      break;
    case CatchUp::kBounds:
      parent.GetBoundingBox(false, 0.0);
      break;
    case CatchUp::kVrml:
      parent.ExportVRML(exported);
      break;
    case CatchUp::kDeferredWork:
      parent.FinishDeferredWork();
      break;
  }
}

// Every primitive below a node with the views it holds records for.
inline void CollectRecords(asg::ASGObject* node,
                           std::vector<std::pair<asg::ASGPrimitive*, std::vector<int32_t>>>& out) {
  if (auto* primitive = dynamic_cast<asg::ASGPrimitive*>(node)) {
    std::vector<int32_t> views;
    for (const auto& entry : primitive->GetViewStateMap()) views.push_back(entry.first);
    std::sort(views.begin(), views.end());
    out.emplace_back(primitive, views);
  }
  if (auto* composite = dynamic_cast<asg::ASGCompositeObject*>(node))
    for (asg::ASGObject* child : composite->GetChildren()) CollectRecords(child, out);
}

}  // namespace drawtest
