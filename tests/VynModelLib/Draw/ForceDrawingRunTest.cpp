// The joint reactions of a driven double pendulum drawn after inverse
// dynamics: at three end times the total arrows at each joint frame point
// along the reaction the run recorded there and are ForceScale times as
// long; the reaction tip colour, and one the model assigns.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/Draw/ForceDrawing.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynDrawForce.h"
#include "VynModelLib/VynMechOprInvDynAnl.h"
#include "VynModelLib/VynReacForce.h"
#include "VynModelLib/VynRefFrame.h"
#include "scene/ASGContainer.h"
#include "scene/ASGIllustrations.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"

namespace {

// The pendulum of the mechanical-study tests, its joint reactions drawn
// unclamped, the elbow's with a tip colour of its own; TEND is the run's end.
const char* const kPendulum = R"(
Main = {
  VynFolder Model = {
    VynFixedRefFrame Ground = { VynRefNode Pivot = { sRel = {0.0, 0.0, 0.0}; }; };
    VynSeg UpperArm = {
      Mass = 2.0; Jii = {0.001, 0.08, 0.08};
      r0 = {0.10870733, -0.27961173, 0.0}; Axes0 = RotMat(-1.2, z);
      VynRefNode Top = { sRel = {-0.3, 0.0, 0.0}; };
      VynRefNode Tip = { sRel = {0.3, 0.0, 0.0}; };
    };
    VynSeg ForeArm = {
      Mass = 1.5; Jii = {0.001, 0.05, 0.05};
      r0 = {0.4086252, -0.72027787, 0.0}; Axes0 = RotMat(-0.7, z);
      VynRefNode Top = { sRel = {-0.25, 0.0, 0.0}; };
    };
    VynRevoluteJoint Shoulder = {
      VynRefFrame &F0 = Main.Model.Ground.Pivot; VynRefFrame &F1 = Main.Model.UpperArm.Top; Axis = z;
      Constraints.Reaction.viewForce.Visible = On; Constraints.Reaction.viewForce.ScaleToView = Off;
    };
    VynRevoluteJoint Elbow = {
      VynRefFrame &F0 = Main.Model.UpperArm.Tip; VynRefFrame &F1 = Main.Model.ForeArm.Top; Axis = z;
      Constraints.Reaction.viewForce.Visible = On; Constraints.Reaction.viewForce.ScaleToView = Off;
      Constraints.Reaction.viewForce.ReactionForceColor = {0.2, 0.4, 0.6};
    };
    VynKinEqPolynomialDriver ShoulderDriver = { VynKinMeasure &Angle = Main.Model.Shoulder; PolyCoef = {{-1.2, 0.8, 0.5, -0.3}}; };
    VynKinEqPolynomialDriver ElbowDriver = { VynKinMeasure &Angle = Main.Model.Elbow; PolyCoef = {{0.5, 1.0, -0.7, 0.2}}; };
  };
  VynMechStudy Study = {
    VynFolder &Model = Main.Model;
    Gravity = {0.0, -9.81, 0.0};
    tEnd = TEND; nStep = 4;
    Kinematics = { KinematicTol = 1e-12; SolverType = KinSolOff; };
    VynOutputFun Shoulder0 = { Val = Main.Model.Shoulder.Constraints.Reaction.RefFrameOutput.F[0]; };
    VynOutputFun Shoulder1 = { Val = Main.Model.Shoulder.Constraints.Reaction.RefFrameOutput.F[1]; };
    VynOutputFun Elbow0 = { Val = Main.Model.Elbow.Constraints.Reaction.RefFrameOutput.F[0]; };
    VynOutputFun Elbow1 = { Val = Main.Model.Elbow.Constraints.Reaction.RefFrameOutput.F[1]; };
  };
};)";

// Run loads the model text and solves it up to a given end time. Node then builds the scene node
// of one joint's reaction from that solved model, so Run has to come first.
class PendulumReactions : public mechstudytest::MechStudyTest {
 protected:
  // Destroys the nodes gathered under the parent while the container and the rest of the fixture
  // still exist.
  void TearDown() override { parent_.reset(); }

  // Returns an empty string on success, otherwise the load error with its log, a note that the
  // operation is missing, or the header of what Execute threw.
  std::string Run(const std::string& end) {
    std::string text = kPendulum;
    // Works on a fresh copy, so the placeholder is there again for the next end time. The search
    // is case-sensitive and passes over tEnd: "tEnd = TEND" becomes "tEnd = 0.65".
    text.replace(text.find("TEND"), 4, end);
    const std::string header = LoadText(text);
    if (!header.empty()) return header + output_;
    auto* operation = dynamic_cast<VynOperation*>(Main().FindObject("Study.InverseDynamics"));
    if (!operation) return "no operation";
    std::string thrown;
    // The exception is caught inside the log capture, so a failing run still leaves its log in
    // output_ for the assertion message.
    output_ = CaptureLog([&] { thrown = loadtest::ThrownHeader([&] { operation->Execute(nullptr); }); });
    return thrown;
  }

  // EXPECT with an early return stands in for ASSERT, which gtest allows only in functions
  // returning void. Callers have to check for null.
  asg::ASGDrawForceBase* Node(const char* joint) {
    auto* reaction = dynamic_cast<VynReacForce*>(
        Main().FindObject((std::string("Model.") + joint + ".Constraints.Reaction").c_str()));
    EXPECT_NE(reaction, nullptr) << joint;
    if (!reaction) return nullptr;
    auto* drawing = static_cast<VynDrawForce*>(reaction->GetDrawing());
    auto* node = dynamic_cast<asg::ASGDrawForceBase*>(drawing->CreateSceneNode(&container_, parent_.get(), false));
    if (!node) return nullptr;
    // The parent owns the node from here on, so the returned pointer stays valid until TearDown,
    // and nodes from earlier calls stay beside it.
    parent_->AddChild(node);
    // Building goes from the top down: the frame nodes are read from the built node, and the
    // components from each built frame node.
    node->LazyBuild();
    for (auto* frame : node->GetFrameNodes()) {
      frame->LazyBuild();
      for (auto* component : frame->GetComponents()) component->LazyBuild();
    }
    return node;
  }

  // Has to stay above parent_, whose initialiser takes its address and which must be destroyed
  // first.
  asg::ASGContainer container_;
  std::unique_ptr<asg::ASGCompositeObject> parent_ =
      std::make_unique<asg::ASGCompositeObject>(&container_, nullptr, false, true);
};

TEST_F(PendulumReactions, ArrowsAreTheRecordedReactionsTimesTheForceScale) {
  asg::InstallDrawNodeMakers();
  for (const char* end : {"0.3", "0.65", "1.0"}) {
    SCOPED_TRACE(end);
    ASSERT_EQ(Run(end), "") << output_;
    for (const char* joint : {"Shoulder", "Elbow"}) {
      SCOPED_TRACE(joint);
      asg::ASGDrawForceBase* node = Node(joint);
      ASSERT_NE(node, nullptr);
      ASSERT_EQ(node->GetFrameNodes().size(), 2u);
      // Positions and lengths are read from the arrows only after this update, which follows the
      // run.
      node->Update(true, false, false);
      for (size_t f = 0; f < 2; ++f) {
        // The name matches an output in the model text, such as Study.Elbow1. The index f picks
        // both the recorded F[f] and the frame node, so the two orders must agree.
        const auto rows = Series((std::string("Study.") + joint + std::to_string(f)).c_str());
        ASSERT_EQ(rows.size(), 4u);
        // Four steps give four rows. The last one belongs to the end time, the state in which the
        // run leaves the model and which the arrows show.
        const std::vector<double>& F = rows.back();
        ASSERT_EQ(F.size(), 3u);
        const double n = std::sqrt(F[0] * F[0] + F[1] * F[1] + F[2] * F[2]);
        // Keeps the division by n below well defined and makes sure there is a real force to
        // compare.
        ASSERT_GT(n, 1.0);
        const asg::ASGArrow* arrow = node->GetFrameNodes()[f]->GetComponents()[0]->GetForceArrow();
        EXPECT_TRUE(arrow->IsVisible(container_.GetCurrentView()));
        // A reaction of 20 gives an arrow 0.02 long. The tolerance grows with the force, here to
        // 2e-8. The model turns ScaleToView off, so the length depends on the force alone.
        EXPECT_NEAR(arrow->GetLength(), 0.001 * n, 1e-9 * n);
        // Signs are compared too, so an arrow pointing the opposite way at either frame fails.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(arrow->GetDirection()[i], F[i] / n, 1e-9) << i;
        const double* p = node->GetFrameNodes()[f]->GetFrame()->GetPosition();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(arrow->GetPosition()[i], p[i], 1e-12) << i;
        // The elbow has the colour assigned in the model text, while the shoulder assigns none and
        // shows the default.
        const std::array<double, 3> tip =
            std::string(joint) == "Elbow" ? std::array<double, 3>{0.2, 0.4, 0.6} : std::array<double, 3>{0.8, 0.3, 0.3};
        EXPECT_EQ(arrow->GetTipColor(), tip);
      }
    }
  }
}

}  // namespace
