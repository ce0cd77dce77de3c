// The surface contact force between two generated STL balls of radius 0.1
// whose centres are 0.19 apart along a slanted line: equal and opposite
// forces along that line, the centre of pressure between the centres, the
// overlap as penetration, the two-sided means, and the load errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "VynModelLib/VynForceSurfaceContact.h"
#include "VynScript/VynValue.h"
#include "tests/VynModelLib/support/SurfSTLFixture.h"

namespace {

using Vec = std::array<double, 3>;
constexpr double kRadius = 0.1, kGap = 0.19;
const Vec kDirection = {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0};

// An icosahedron split level times, on the sphere of radius kRadius: 20·4^level facets.
std::vector<std::vector<float>> Ball(int level) {
  const double g = (1.0 + std::sqrt(5.0)) / 2.0;
  std::vector<Vec> v = {{-1, g, 0},  {1, g, 0},  {-1, -g, 0}, {1, -g, 0}, {0, -1, g},  {0, 1, g},
                        {0, -1, -g}, {0, 1, -g}, {g, 0, -1},  {g, 0, 1},  {-g, 0, -1}, {-g, 0, 1}};
  std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                       {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                       {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                       {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  auto onSphere = [&](Vec p) {
    const double n = std::hypot(p[0], p[1], p[2]);
    return Vec{kRadius * p[0] / n, kRadius * p[1] / n, kRadius * p[2] / n};
  };
  for (Vec& p : v) p = onSphere(p);
  for (int l = 0; l < level; ++l) {
    std::map<std::pair<int, int>, int> middle;
    auto mid = [&](int a, int b) {
      const auto key = std::minmax(a, b);
      if (auto it = middle.find(key); it != middle.end()) return it->second;
      v.push_back(onSphere({v[a][0] + v[b][0], v[a][1] + v[b][1], v[a][2] + v[b][2]}));
      return middle[key] = int(v.size()) - 1;
    };
    std::vector<std::array<int, 3>> next;
    for (const auto& t : f) {
      const int a = mid(t[0], t[1]), b = mid(t[1], t[2]), c = mid(t[2], t[0]);
      next.insert(next.end(), {{t[0], a, c}, {t[1], b, a}, {t[2], c, b}, {a, b, c}});
    }
    f = next;
  }
  std::vector<std::vector<float>> facets;
  for (const auto& t : f) {
    std::vector<float> corners;
    for (int i : t)
      for (int k = 0; k < 3; ++k) corners.push_back(float(v[i][k]));
    facets.push_back(corners);
  }
  return facets;
}

const double* Elements(VynObject* contact, const char* name) {
  auto* value = static_cast<VynValue*>(static_cast<VynFolder*>(contact)->FindMemberByName(ACollectedStr(name)));
  return value->GetData()->GetDoubleData();
}
Vec Read(VynObject* contact, const char* name) {
  const double* d = Elements(contact, name);
  return {d[0], d[1], d[2]};
}
double Scalar(VynObject* contact, const char* name) { return Elements(contact, name)[0]; }
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Norm(const Vec& a) { return std::sqrt(Dot(a, a)); }

class SurfaceContact : public surfstltest::SurfSTLModelTest {
 protected:
  void SetUp() override {
    const auto ball = Ball(4);
    ASSERT_EQ(ball.size(), 5120u);
    mechtest::WriteBytes(Dir() + "/ball.stl", mechtest::BinarySTL(ball, "ball", uint32_t(ball.size())));
  }
  // Frames A (master ball) at a and B (slave ball) at b, and the contacts.
  std::string LoadContacts(const Vec& a, const Vec& b, const std::string& contacts) {
    auto vec = [](const Vec& p) {
      return "{" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + "}";
    };
    const std::string text = "Main = {\n  VynFixedRefFrame A = { Origin = " + vec(a) +
                             "; VynSurfSTL S = { FileName = \"ball.stl\"; }; VynSurfSphere Round = { Radius = 0.1; }; "
                             "};\n  VynFixedRefFrame B = { Origin = " +
                             vec(b) + "; VynSurfSTL S = { FileName = \"ball.stl\"; }; };\n" + contacts + "};\n";
    std::ofstream(Dir() + "/contact.vyn") << text;
    return LoadFile(Dir() + "/contact.vyn");
  }
  static std::string Contact(const char* name, const char* master, const char* slave, const std::string& more = "") {
    return std::string("  VynForceSurfaceContact ") + name + " = { VynSurface &M = Main." + master +
           "; VynSurface &S = Main." + slave + "; PressureModule = 1000.0; " + more + " };\n";
  }
  VynForceSurfaceContact* Get(const char* name) {
    VynObject* object = Main().FindObject(name);
    return object && object->IsKindOf(VynForceSurfaceContact::RuntimeClass())
               ? static_cast<VynForceSurfaceContact*>(object)
               : nullptr;
  }
  static Vec At(double distance) {
    return {distance * kDirection[0], distance * kDirection[1], distance * kDirection[2]};
  }
};

TEST_F(SurfaceContact, TouchingBallsPushApartAlongTheLineOfCentres) {
  ASSERT_EQ(LoadContacts({0, 0, 0}, At(kGap), Contact("C", "A.S", "B.S")), "") << output_;
  VynForceSurfaceContact* c = Get("C");
  ASSERT_NE(c, nullptr);
  c->UpdateForce();
  const Vec f = Read(c, "Fmaster"), fs = Read(c, "Fslave");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(fs[k], -f[k]);
  // Along the line of centres, pushing the master away from the slave.
  ASSERT_GT(Norm(f), 0.0);
  EXPECT_NEAR(Dot(f, kDirection) / Norm(f), -1.0, 1e-3);
  // Through the master's centre: (almost) no moment about it.
  EXPECT_LT(Norm(Read(c, "Mmaster")), 1e-3 * Norm(f) * kRadius);
  // The centre of pressure on the line of centres, halfway between them.
  const Vec cop = Read(c, "COP");
  const double along = Dot(cop, kDirection);
  EXPECT_NEAR(along, kGap / 2, 2e-3);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(cop[k], along * kDirection[k], 1e-6);
  EXPECT_NEAR(Scalar(c, "MaxPenetration"), 2 * kRadius - kGap, 5e-4);
  EXPECT_GT(Scalar(c, "ContactArea"), 0.0);
  // Fin hands the four vectors on in coordinate order.
  const std::span<double> fin = c->GetFin();
  ASSERT_EQ(fin.size(), 12u);
  const char* parts[4] = {"Fmaster", "Mmaster", "Fslave", "Mslave"};
  for (int p = 0; p < 4; ++p)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(fin[3 * p + k], Read(c, parts[p])[k]);
}

// Two-sided: the means of the two sides, the larger penetration; each side
// on its own is a single-sided contact, the second with the roles exchanged.
TEST_F(SurfaceContact, TwoSidedValuesAreTheMeansOfBothSides) {
  const Vec b = At(kGap);
  ASSERT_EQ(LoadContacts({0, 0, 0}, b,
                         Contact("Both", "A.S", "B.S") + Contact("First", "A.S", "B.S", "SingleSidedOnOff = On;") +
                             Contact("Second", "B.S", "A.S", "SingleSidedOnOff = On;")),
            "")
      << output_;
  for (const char* name : {"Both", "First", "Second"}) Get(name)->UpdateForce();
  const Vec both = Read(Get("Both"), "Fmaster"), first = Read(Get("First"), "Fmaster"),
            second = Read(Get("Second"), "Fslave");
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(both[k], 0.5 * first[k] + 0.5 * second[k], 1e-12 * Norm(both));
  EXPECT_NEAR(Scalar(Get("Both"), "ContactArea"),
              0.5 * (Scalar(Get("First"), "ContactArea") + Scalar(Get("Second"), "ContactArea")), 1e-15);
  EXPECT_EQ(Scalar(Get("Both"), "MaxPenetration"),
            std::max(Scalar(Get("First"), "MaxPenetration"), Scalar(Get("Second"), "MaxPenetration")));
  // A single-sided contact has no slave side to draw.
  EXPECT_EQ(Get("First")->GetSlavePoints(), nullptr);
  EXPECT_EQ(Get("First")->GetSlaveValues(), nullptr);
  ASSERT_NE(Get("Both")->GetSlavePoints(), nullptr);
  EXPECT_NE(Get("First")->GetMasterPoints(), nullptr);
}

TEST_F(SurfaceContact, SurfacesApartGiveZerosWithTheCentreAtTheMasterOrigin) {
  const Vec a = {0.5, -0.25, 0.125};
  ASSERT_EQ(LoadContacts(a, {0.5, 0.5, 0.125}, Contact("C", "A.S", "B.S")), "") << output_;
  Get("C")->UpdateForce();
  for (const char* name : {"Fmaster", "Fslave", "Mmaster", "Mslave", "Mcop"})
    EXPECT_EQ(Read(Get("C"), name), (Vec{0, 0, 0})) << name;
  EXPECT_EQ(Read(Get("C"), "COP"), a);
  EXPECT_EQ(Scalar(Get("C"), "ContactArea"), 0.0);
  EXPECT_EQ(Scalar(Get("C"), "MaxPenetration"), 0.0);
}

TEST_F(SurfaceContact, LoadErrors) {
  const struct {
    std::string contact;
    const char* text;
  } cases[] = {
      {Contact("C", "A.S", "B.S", "MinDepth = 0.5; MaxDepth = 0.5;"), "MinDepth has to be less than MaxDepth."},
      {Contact("C", "A.S", "B.S", "VynKinLinear Extra = { VynRefFrame &F = Main.A; };"),
       "Wrong kinematic measures; measures should not be added to this type of object"},
      {Contact("C", "A.Round", "B.S"), "VynSurfSTL expected as master surface for contact calculation"},
      {Contact("C", "B.S", "A.Round"), "VynSurfSTL surface expected as slave surface for contact calculation"},
      // A level that splits each element into more triangles than can be counted.
      {Contact("C", "A.S", "B.S", "MeshRefinementMaster = 16;"),
       "'C.MeshRefinementMaster'  :  Numerical value of 'MeshRefinementMaster' is out of range :  ]-Inf..15]"},
      {Contact("C", "A.S", "B.S", "MeshRefinementSlave = 1000;"),
       "'C.MeshRefinementSlave'  :  Numerical value of 'MeshRefinementSlave' is out of range :  ]-Inf..15]"},
  };
  for (const auto& c : cases) {
    const std::string header = LoadContacts({0, 0, 0}, At(kGap), c.contact);
    EXPECT_NE((header + output_).find(c.text), std::string::npos) << c.text << "\n" << header << output_;
  }
}

// A new MinDepth reaches the evaluators at the next design validation: the
// answers become those of a contact declared with that value.
TEST_F(SurfaceContact, EvaluatorsAreRebuiltAfterADesignChange) {
  ASSERT_EQ(LoadContacts({0, 0, 0}, At(kGap),
                         Contact("C", "A.S", "B.S") + Contact("Deep", "A.S", "B.S", "MinDepth = 0.006;")),
            "")
      << output_;
  VynForceSurfaceContact* c = Get("C");
  c->UpdateForce();
  Get("Deep")->UpdateForce();
  const Vec before = Read(c, "Fmaster"), deep = Read(Get("Deep"), "Fmaster");
  ASSERT_NE(before, deep);
  auto* minDepth = static_cast<VynValue*>(c->FindMemberByName(ACollectedStr("MinDepth")));
  minDepth->GetData()->GetDoubleData()[0] = 0.006;
  c->UpdateForce();
  EXPECT_EQ(Read(c, "Fmaster"), before);
  c->ValidateValuesOfMoment(AMemberAttributes::DesignVar);
  c->UpdateForce();
  EXPECT_EQ(Read(c, "Fmaster"), deep);
  EXPECT_EQ(Scalar(c, "ContactArea"), Scalar(Get("Deep"), "ContactArea"));
  // A design that closes the depth window is refused like a model that does.
  auto* maxDepth = static_cast<VynValue*>(c->FindMemberByName(ACollectedStr("MaxDepth")));
  maxDepth->GetData()->GetDoubleData()[0] = 0.006;
  std::string header;
  loadtest::CaptureOutput(
      [&] { header = loadtest::ThrownHeader([&] { c->ValidateValuesOfMoment(AMemberAttributes::DesignVar); }); });
  EXPECT_NE(header.find("MinDepth has to be less than MaxDepth."), std::string::npos) << header;
}

}  // namespace
