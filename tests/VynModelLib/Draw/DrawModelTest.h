#pragma once
// The fixture of the drawing suites: a model loaded with fresh mechanical
// counters, at its load-time positions, with the drawing nodes' makers in.

#include <gtest/gtest.h>

#include <memory>

#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/VynMechObject.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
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

}  // namespace drawtest
