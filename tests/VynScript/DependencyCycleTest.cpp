#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "VynScript/DependencyCycle.h"
#include "VynScript/MemberAttributes.h"
#include "VynScript/ParserMessages.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValue.h"
#include "base/TextObject.h"

namespace {

// Values with dependency lists of the test's making. Counts how often the
// search asks for a value's dependencies, to show each value is entered once.
class TestGraph : public AValueDependencies {
 public:
  TestGraph(VynFolder* owner, const std::vector<std::string>& names) {
    for (const std::string& name : names) Add(owner, name);
  }
  TestGraph(VynFolder* owner, size_t count, const char* name) {
    for (size_t i = 0; i < count; ++i) Add(owner, name);
  }

  void Link(size_t from, size_t to) { dependencies_[from].push_back(values_[to].get()); }
  const VynValue& At(size_t i) const { return *values_[i]; }
  size_t IndexOf(const VynValue* v) const { return index_.at(v); }
  size_t Size() const { return values_.size(); }
  size_t Calls() const { return calls_; }

  std::span<const VynValue* const> GetDependencies(const VynValue& value) const override {
    ++calls_;
    return dependencies_[index_.at(&value)];
  }

  std::vector<size_t> Indices(const std::vector<const VynValue*>& path) const {
    std::vector<size_t> indices;
    for (const VynValue* v : path) indices.push_back(IndexOf(v));
    return indices;
  }

 private:
  void Add(VynFolder* owner, const std::string& name) {
    values_.push_back(
        std::make_unique<VynValue>(owner, ACollectedStr(name.c_str()),
                                   AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand,
                                                     AMemberAttributes::Normal)));
    index_[values_.back().get()] = values_.size() - 1;
    dependencies_.emplace_back();
  }

  std::vector<std::unique_ptr<VynValue>> values_;
  std::vector<std::vector<const VynValue*>> dependencies_;
  std::unordered_map<const VynValue*, size_t> index_;
  mutable size_t calls_ = 0;
};

// A path back to start: starts and ends at start, and each step follows a
// dependency.
void ExpectValidPath(const TestGraph& graph, const VynValue& start, const std::vector<const VynValue*>& path) {
  ASSERT_GE(path.size(), 2u);
  EXPECT_EQ(path.front(), &start);
  EXPECT_EQ(path.back(), &start);
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const auto deps = graph.GetDependencies(*path[i]);
    EXPECT_NE(std::find(deps.begin(), deps.end(), path[i + 1]), deps.end()) << "step " << i;
  }
}

TEST(DependencyCycle, ReportsTheFirstPathBackInDependencyOrder) {
  // A depends on B and C; B on D; D and C on A.
  TestGraph g(nullptr, {"A", "B", "C", "D"});
  g.Link(0, 1);
  g.Link(0, 2);
  g.Link(1, 3);
  g.Link(3, 0);
  g.Link(2, 0);
  std::vector<const VynValue*> path;
  ASSERT_TRUE(FindDependencyCycle(g.At(0), g, path));
  EXPECT_EQ(g.Indices(path), (std::vector<size_t>{0, 1, 3, 0}));
}

TEST(DependencyCycle, TableOfSmallGraphs) {
  struct Case {
    const char* name;
    std::vector<std::pair<size_t, size_t>> links;
    std::vector<size_t> path;  // empty: no path back to value 0
  } const cases[] = {
      {"self dependency", {{0, 0}}, {0, 0}},
      {"no way back", {{0, 1}, {1, 2}}, {}},
      {"cycle avoiding the start", {{0, 1}, {1, 2}, {2, 1}}, {}},
      {"cycle avoiding the start, then the way back", {{0, 1}, {1, 2}, {2, 1}, {2, 3}, {3, 0}}, {0, 1, 2, 3, 0}},
      {"dead end searched once", {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {2, 0}}, {0, 2, 0}},
      {"no dependencies", {}, {}},
  };
  for (const Case& c : cases) {
    TestGraph g(nullptr, {"A", "B", "C", "D"});
    for (auto [from, to] : c.links) g.Link(from, to);
    std::vector<const VynValue*> path{&g.At(3)};  // a stale entry the search must drop
    EXPECT_EQ(FindDependencyCycle(g.At(0), g, path), !c.path.empty()) << c.name;
    EXPECT_EQ(g.Indices(path), c.path) << c.name;
    EXPECT_LE(g.Calls(), g.Size()) << c.name;
  }
}

// A square lattice: every value depends on its right and lower neighbours,
// so the number of distinct paths grows as the binomial coefficient of the
// side; the search must still enter each value once.
TestGraph MakeLattice(size_t side) {
  TestGraph g(nullptr, side * side, "v");
  for (size_t r = 0; r < side; ++r)
    for (size_t c = 0; c < side; ++c) {
      if (c + 1 < side) g.Link(r * side + c, r * side + c + 1);
      if (r + 1 < side) g.Link(r * side + c, (r + 1) * side + c);
    }
  return g;
}

TEST(DependencyCycle, LargeLatticeWithoutWayBackFinishes) {
  const TestGraph g = MakeLattice(300);
  std::vector<const VynValue*> path;
  EXPECT_FALSE(FindDependencyCycle(g.At(0), g, path));
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(g.Calls(), g.Size());
}

TEST(DependencyCycle, LargeLatticeWithCyclesAwayFromTheStartFinishes) {
  TestGraph g = MakeLattice(300);
  // Each row's last value depends on the row's first: cycles everywhere but
  // none through the start, whose row is reached only from the start.
  for (size_t r = 1; r < 300; ++r) g.Link(r * 300 + 299, r * 300);
  std::vector<const VynValue*> path;
  EXPECT_FALSE(FindDependencyCycle(g.At(0), g, path));
  EXPECT_LE(g.Calls(), g.Size());
}

TEST(DependencyCycle, LargeLatticeFindsTheWayBackFromTheFarCorner) {
  TestGraph g = MakeLattice(300);
  g.Link(300 * 300 - 1, 0);
  std::vector<const VynValue*> path;
  ASSERT_TRUE(FindDependencyCycle(g.At(0), g, path));
  ExpectValidPath(g, g.At(0), path);
  // Depth first in dependency order: along the first row, then down the last column.
  EXPECT_EQ(path.size(), 300u + 299u + 1u);
  EXPECT_EQ(g.IndexOf(path[299]), 299u);
}

TEST(DependencyCycle, LongChainNeedsNoDeepCallStack) {
  const size_t n = 200000;
  TestGraph g(nullptr, n, "v");
  for (size_t i = 0; i + 1 < n; ++i) g.Link(i, i + 1);
  g.Link(n - 1, 0);
  std::vector<const VynValue*> path;
  ASSERT_TRUE(FindDependencyCycle(g.At(0), g, path));
  EXPECT_EQ(path.size(), n + 1);
}

// ---- The message that lists the cycle ----

std::string ShortText(const AUsrIO::AStdUsrMsg& msg) { return ATex::ToString(msg.GetShortText(), ATex::kModePlain); }

class CircularDependencyMessage : public testing::Test {
 protected:
  void SetUp() override {
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
  }
  VynFolder main{
      nullptr, ACollectedStr("Main"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal)};
};

TEST_F(CircularDependencyMessage, ListsTheCyclePathOfAValue) {
  // The message reads the dependency lists the values hold.
  auto* a = new VynValue(
      &main, ACollectedStr("a"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal));
  auto* b = new VynValue(
      &main, ACollectedStr("b"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal));
  auto* c = new VynValue(
      &main, ACollectedStr("c"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal));
  a->AddDependency(b);
  b->AddDependency(c);
  c->AddDependency(a);
  const AError_CircularDependency msg(a);
  EXPECT_EQ(ShortText(msg),
            "'a'  :  Circular dependency in expression\nCircular dependency list : \n'Main.a'\n'Main.b'\n'Main.c'"
            "\n'Main.a'");
  std::ostringstream header;
  msg.WriteHeader(header, ATex::kModePlain, 0);
  EXPECT_TRUE(header.str().starts_with("ERROR(SCR.PRS7) :   ")) << header.str();
  EXPECT_EQ(msg.GetType(), 5);
}

TEST_F(CircularDependencyMessage, ValueWithoutPathBackAndNonValues) {
  auto* a = new VynValue(
      &main, ACollectedStr("a"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal));
  auto* b = new VynValue(
      &main, ACollectedStr("b"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal));
  a->AddDependency(b);
  EXPECT_EQ(ShortText(AError_CircularDependency(a)), "'a'  :  Circular dependency in expression");
  EXPECT_EQ(ShortText(AError_CircularDependency(&main)),
            "'Main'  :  Circular dependency in expression\nCircular dependency list :  <List-of-objects>");
  EXPECT_EQ(ShortText(AError_CircularDependency(nullptr)),
            "'nullptr'  :  Circular dependency in expression\nCircular dependency list :  <List-of-objects>");
}

}  // namespace
