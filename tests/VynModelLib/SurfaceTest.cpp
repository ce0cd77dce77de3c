// Script surfaces of surf/surfaces.vyn: answers through the surface
// interface against geometry objects built here from the same numbers, the
// geometry version, the cap rules, parameter ranges, the closest-point
// warning and the owner rule.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSurface.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "mech/SurfaceCylinder.h"
#include "mech/SurfaceEllipsoid.h"
#include "mech/SurfaceSphere.h"
#include "mech/SurfaceTorus.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

using M = AMemberAttributes;

// Shared by the members the tests add with NewMember rather than load from a model: optional, with
// Const as their moment.
AMemberAttributes Attributes() { return MakeMemberAttributes({nullptr, "", M::Optional, M::Const}); }

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t CountOf(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// gtest builds a new fixture for each test and SetUp loads the model again, so a test may change
// values such as CapRatio without touching the next one.
class Surfaces : public modellibtest::ModelLibModelTest {
 protected:
  // Load answers with the error text, empty on success. A fatal failure here keeps the test body
  // from running.
  void SetUp() override { ASSERT_EQ(Load("surf/surfaces.vyn"), ""); }

  // Gives nullptr both for an unknown path and for an object of another class, so callers assert
  // on the result before using it. The static_cast is reached only after IsKindOf has agreed.
  template <class T>
  T* Surface(const char* path) {
    VynObject* object = Main().FindObject(path);
    return object && object->IsKindOf(T::RuntimeClass()) ? static_cast<T*>(object) : nullptr;
  }
  // Reads the first element of a member. Nothing is checked on the way, so the folder must have a
  // member of that name that holds double data.
  static double Number(VynObject* folder, const char* name) {
    auto* value = static_cast<VynValue*>(static_cast<VynFolder*>(folder)->FindMemberByName(ACollectedStr(name)));
    return value->GetData()->GetDoubleData()[0];
  }
};

// The surface's answers equal those of a geometry built from the same
// numbers, for points inside, outside and on either side of each shape.
TEST_F(Surfaces, InterfaceAnswersEqualThoseOfTheGeometry) {
  const double semiAxes[3] = {0.3, 0.4, 0.5};
  struct ACase {
    const char* path;
    std::unique_ptr<AMech::Surface> geometry;
  };
  // The cylinder arguments end with the upper and lower cap ratio, then the upper and lower
  // circular flag. Ratios of 1.5 are accepted here because both flags are off.
  ACase cases[] = {
      {"Ground.Cyl", std::make_unique<AMech::Cylinder>(0.5, 2.0, 0.1, 0.1, false, false)},
      {"Ground.CylOwnEnds", std::make_unique<AMech::Cylinder>(0.5, 2.0, 0.4, 0.2, true, false)},
      {"Ground.CylFollow", std::make_unique<AMech::Cylinder>(0.5, 2.0, 0.999, 0.999, true, true)},
      {"Ground.CylHighCap", std::make_unique<AMech::Cylinder>(0.5, 2.0, 1.5, 1.5, false, false)},
      {"Ground.Ell", std::make_unique<AMech::Ellipsoid>(semiAxes)},
      {"Ground.Sph", std::make_unique<AMech::Sphere>(0.7)},
      {"Ground.Tor", std::make_unique<AMech::Torus>(1.0, 0.25)},
  };
  // For the sphere of radius 0.7, for example, the first point lies outside at about 1.45 from the
  // origin and the second inside at about 0.37.
  const double points[][3] = {{0.9, -0.3, 1.1}, {0.1, 0.2, 0.3},  {-0.2, 0.6, 2.4},
                              {0.3, 0.1, -0.4}, {1.2, 0.4, -0.1}, {-0.05, -0.1, 0.05}};
  for (ACase& c : cases) {
    auto* surface = Surface<VynSurface>(c.path);
    ASSERT_NE(surface, nullptr) << c.path;
    ASSERT_NE(surface->GetGeometry(), nullptr) << c.path;
    for (const auto& p : points) {
      // Two of the four slots are compared below, one for each surface parameter. Both arrays
      // start from zero so that the two searches begin alike.
      double mine[4] = {}, theirs[4] = {};
      ASSERT_TRUE(surface->ClosestPoint(p, mine, surface, true)) << c.path;
      (void)c.geometry->FindClosestPoint(p, theirs, true);
      double a[9], b[9];
      // Equality is exact on purpose: the same numbers through the same geometry must give the
      // same bits, so no tolerance is needed.
      for (int i = 0; i < 2; ++i) EXPECT_EQ(mine[i], theirs[i]) << c.path;
      // Each side is evaluated at the parameters it found itself, so the whole path from point to
      // parameters to position is compared.
      surface->GetPoint(a, mine);
      c.geometry->GetPoint(b, theirs);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]) << c.path << " point";
      surface->GetNormal(a, mine);
      c.geometry->GetNormal(b, theirs);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]) << c.path << " normal";
      // Unlike the position and the normal, the derivative also depends on the reference point,
      // and it fills nine numbers instead of three.
      surface->GetNormalDerivatives(a, mine, p);
      c.geometry->GetNormalDerivative(b, theirs, p);
      for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i], b[i]) << c.path << " normal derivative";
    }
  }
}

TEST_F(Surfaces, OwnerFramePoseAndParameterRange) {
  auto* sph = Surface<VynParamSurf>("Ground.Sph");
  auto* onNode = Surface<VynParamSurf>("Ground.Node.OnNode");
  ASSERT_NE(sph, nullptr);
  ASSERT_NE(onNode, nullptr);
  VynRefFrame* ground = sph->GetRefFrame();
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground, Main().FindObject("Ground"));
  // The frame is the direct owner: a surface inside Ground.Node answers with the node and not with
  // Ground further up.
  EXPECT_EQ(onNode->GetRefFrame(), Main().FindObject("Ground.Node"));
  EXPECT_EQ(sph->GetFramePosition(), ground->GetPosition());
  EXPECT_EQ(sph->GetFrameAxes(), ground->GetAxes());
  // A fatal check, because the next line indexes the first parent.
  ASSERT_EQ(sph->GetParents().size(), 1u);
  EXPECT_EQ(sph->GetParents()[0], ground);
  EXPECT_EQ(sph->GetParamCount(), 2);
  double lower[2] = {}, upper[2] = {};
  sph->GetParamLowerBounds(lower);
  sph->GetParamUpperBounds(upper);
  EXPECT_EQ(lower[0], -1.0);
  EXPECT_EQ(lower[1], -1.0);
  EXPECT_EQ(upper[0], 1.0);
  EXPECT_EQ(upper[1], 1.0);
  // The bare interface has no parameters and writes no bounds.
  auto* bare = NewMember<VynSurface>(&Main(), ACollectedStr::Get("Bare"), Attributes());
  EXPECT_EQ(bare->GetParamCount(), 0);
  // 7.0 lies outside the range of -1 to 1, so a bound written by mistake could not pass unnoticed.
  double untouched[2] = {7.0, 7.0};
  bare->GetParamLowerBounds(untouched);
  bare->GetParamUpperBounds(untouched);
  EXPECT_EQ(untouched[0], 7.0);
  EXPECT_EQ(untouched[1], 7.0);
}

TEST_F(Surfaces, GeometryVersionCountsDesignValidations) {
  // NewMember alone runs no design validation, which is why the count is 0 and there is no
  // geometry yet.
  auto* fresh = NewMember<VynSurfSphere>(&Main(), ACollectedStr::Get("Fresh"), Attributes());
  EXPECT_EQ(fresh->GetGeometryVersion(), 0);
  EXPECT_EQ(fresh->GetGeometry(), nullptr);
  auto* sph = Surface<VynSurfSphere>("Ground.Sph");
  ASSERT_NE(sph, nullptr);
  // The load has validated the design once.
  EXPECT_EQ(sph->GetGeometryVersion(), 1);
  for (int64_t k = 2; k <= 4; ++k) {
    // Kept for comparing addresses only; it must not be dereferenced after the validation, which
    // replaces the geometry. The comparison relies on the new object being allocated before the
    // old one is released, since a freed address could be handed out again.
    const AMech::Surface* before = sph->GetGeometry();
    EXPECT_TRUE(sph->ValidateValuesOfMoment(M::DesignVar));
    EXPECT_EQ(sph->GetGeometryVersion(), k);
    EXPECT_NE(sph->GetGeometry(), before);
  }
  // Other moments neither count nor rebuild.
  const AMech::Surface* kept = sph->GetGeometry();
  sph->ValidateValuesOfMoment(M::Const);
  sph->ValidateValuesOfMoment(M::PosVar);
  // One validation from the load and three from the loop make 4.
  EXPECT_EQ(sph->GetGeometryVersion(), 4);
  EXPECT_EQ(sph->GetGeometry(), kept);
}

TEST_F(Surfaces, LowerCapFollowsTheUpperUnlessAssigned) {
  auto* cyl = Surface<VynSurfCylinder>("Ground.Cyl");
  auto* own = Surface<VynSurfCylinder>("Ground.CylOwnEnds");
  auto* follow = Surface<VynSurfCylinder>("Ground.CylFollow");
  ASSERT_TRUE(cyl && own && follow);
  // 0.1 is also the class default, so this value alone does not show that the lower cap follows;
  // the 0.3 below does.
  EXPECT_EQ(Number(cyl, "CapRatio2"), 0.1);
  // A new CapRatio reaches the unassigned CapRatio2 at the next rebuild.
  static_cast<VynVar*>(cyl->FindMemberByName(ACollectedStr("CapRatio")))->SetAllElements(0.3);
  cyl->ValidateValuesOfMoment(M::DesignVar);
  EXPECT_EQ(Number(cyl, "CapRatio2"), 0.3);
  // This cylinder's upper ratio is 0.4 in the geometry table above, so 0.2 shows that an assigned
  // lower ratio outlives the validation during the load.
  EXPECT_EQ(Number(own, "CapRatio2"), 0.2);
  struct ACase {
    VynSurfCylinder* surface;
    bool top, bottom;
  };
  for (const ACase& c : {ACase{cyl, false, false}, ACase{own, true, false}, ACase{follow, true, true}}) {
    // Fetched after the validation above, which gave cyl a new geometry. The cast is unchecked and
    // relies on a VynSurfCylinder building a Cylinder.
    const auto* geometry = static_cast<const AMech::Cylinder*>(c.surface->GetGeometry());
    EXPECT_EQ(geometry->IsCircularTop(), c.top) << ::GetCompleteName(c.surface);
    EXPECT_EQ(geometry->IsCircularBottom(), c.bottom) << ::GetCompleteName(c.surface);
  }
}

TEST_F(Surfaces, NewObjectsHoldTheirDefaults) {
  auto* cyl = NewMember<VynSurfCylinder>(&Main(), ACollectedStr::Get("NewCyl"), Attributes());
  auto* tor = NewMember<VynSurfTorus>(&Main(), ACollectedStr::Get("NewTor"), Attributes());
  EXPECT_EQ(Number(cyl, "CapRatio"), 0.1);
  EXPECT_EQ(Number(cyl, "CapRatio2"), 0.1);
  for (const char* name : {"CircularCap", "CircularCap2"}) {
    auto* sw = static_cast<VynSwitchVar*>(cyl->FindMemberByName(ACollectedStr(name)));
    EXPECT_FALSE(sw->IsOn()) << name;
    EXPECT_EQ(sw->GetMemberAttributes().GetAppearance(), M::Hidden) << name;
  }
  // Ground.Tor is built with 1.0 and 0.25, so these numbers can come only from the class itself.
  EXPECT_EQ(Number(tor, "MajorRadius"), 0.3);
  EXPECT_EQ(Number(tor, "MinorRadius"), 0.2);
}

TEST_F(Surfaces, CircularCapNeedsARatioBelowOne) {
  // 0.999 builds circular ends (above); 1.0 stops the load.
  const std::string refused = Load("surf/circular_cap_ratio_one.vyn");
  // Searching for a part of the text leaves room for whatever the load puts around the message.
  EXPECT_NE(refused.find("Circular cap is set and CapRatio is higher than 1.0. Circular cap can't have a CapRatio "
                         "above 1.0."),
            std::string::npos)
      << refused;
}

TEST_F(Surfaces, SurfaceOutsideAFrameIsRefused) {
  const std::string refused = Load("surf/surface_outside_frame.vyn");
  EXPECT_NE(refused.find("Wrong owner class for 'VynSurfSphere'"), std::string::npos) << refused;
}

// A point on the cylinder's axis in the lower end plane has a ring of
// closest points: one warning with the geometry's text, and an answer.
TEST_F(Surfaces, AmbiguousClosestPointWarnsOnceAndAnswers) {
  auto* cyl = Surface<VynSurfCylinder>("Ground.Cyl");
  ASSERT_NE(cyl, nullptr);
  const double onAxis[3] = {0.0, 0.0, 0.0};
  double params[4] = {};
  bool found = false;
  // The lambda writes found and params by reference, so the answer and the captured text come from
  // the same call.
  const std::string out = loadtest::CaptureOutput([&] { found = cyl->ClosestPoint(onAxis, params, cyl, true); });
  EXPECT_TRUE(found);
  EXPECT_EQ(CountOf(out, "Problems finding closest point on surface"), 1u) << out;
  EXPECT_EQ(CountOf(out, "Reference point on symmetry axes of the cylinder has more than one closest point!"), 1u)
      << out;
  double p[3];
  cyl->GetPoint(p, params);
  // The end plane is at z = 0 and the depth matches cap ratio 0.1 times radius 0.5. Only z is
  // tested, since a ring of closest points leaves x and y open.
  EXPECT_NEAR(p[2], -0.05, 1e-12);
  // An unambiguous point gives no warning.
  const double outside[3] = {0.9, 0.0, 1.0};
  // At distance 0.9 from the axis and halfway up the length of 2.0, the point has a single nearest
  // point on the side wall.
  const std::string quiet = loadtest::CaptureOutput([&] { found = cyl->ClosestPoint(outside, params, cyl, true); });
  EXPECT_TRUE(found);
  EXPECT_EQ(CountOf(quiet, "Problems finding closest point"), 0u) << quiet;
}

// Without geometry: no closest point, zeros and the log lines elsewhere.
TEST_F(Surfaces, QueriesWithoutGeometryWriteZeros) {
  auto* fresh = NewMember<VynSurfEllipsoid>(&Main(), ACollectedStr::Get("Unbuilt"), Attributes());
  const double point[3] = {1.0, 2.0, 3.0};
  double params[4] = {0.5, 0.5, 0.0, 0.0};
  EXPECT_FALSE(fresh->ClosestPoint(point, params, fresh, true));
  // A failed search leaves the caller's parameters as they were.
  EXPECT_EQ(params[0], 0.5);
  double out[9];
  const std::string log = loadtest::CaptureOutput([&] {
    // The buffer is refilled with 9.0 before each query, so zeros left by the previous one cannot
    // pass for the answer of the next.
    std::fill(out, out + 9, 9.0);
    fresh->GetPoint(out, params);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], 0.0);
    std::fill(out, out + 9, 9.0);
    fresh->GetNormal(out, params);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], 0.0);
    std::fill(out, out + 9, 9.0);
    fresh->GetNormalDerivatives(out, params, point);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], 0.0);
  });
  for (const char* word : {"'points'", "'normals'", "'normal derivatives'"}) {
    const std::string line = std::string("The function for finding ") + word +
                             " is not ready for this type (VynSurfEllipsoid) of surface yet";
    EXPECT_EQ(CountOf(log, line), 1u) << log;
  }
  // One line for each of the three queries inside the capture. The ClosestPoint call ran before it
  // and is not part of this count.
  EXPECT_EQ(CountOf(log, "Surface 'Main.Unbuilt' is not fully equipped: "), 3u) << log;
}

// viewSurface starts hidden; with no drawing of its own and the switches
// of System.Drawing.DefaultVisibility off it stays hidden after load.
TEST_F(Surfaces, ViewSurfaceIsAHiddenDefaultDrawing) {
  auto* sph = Surface<VynParamSurf>("Ground.Sph");
  ASSERT_NE(sph, nullptr);
  VynObject* drawing = sph->GetDrawing();
  ASSERT_NE(drawing, nullptr);
  EXPECT_TRUE(drawing->IsKindOf(VynDrawParamSurf::RuntimeClass()));
  std::unordered_set<VynObject*> dependencies;
  // The drawing has to be among the dependencies of the surface, not just reachable through
  // GetDrawing.
  sph->CollectDependencies(dependencies);
  EXPECT_EQ(dependencies.count(drawing), 1u);
  VynObject* visible = static_cast<VynFolder*>(drawing)->FindMemberByName(ACollectedStr("Visible"));
  // The skip leaves the test at this point, but the checks above have already run and a failure
  // among them still counts.
  if (visible == nullptr) GTEST_SKIP() << "the drawing classes have no Visible member yet";
  EXPECT_FALSE(static_cast<VynSwitchVar*>(visible)->IsOn());
}

}  // namespace
