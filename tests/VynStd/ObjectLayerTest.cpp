// Layer resolution: what Objects, Layers (or the inner layers) and
// ExcludeLayers make of a layer, cycles that end with a notice instead of
// recursing, and the typed subtree collectors.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "VynScript/ObjectPtrValue.h"
#include "VynScript/SystemFolder.h"
#include "VynStd/DrawObject.h"
#include "VynStd/ObjectLayer.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynScript/ObjectModelFakes.h"

namespace {

// A layer of a case: its owner ("" for the case folder), and the names its
// three arrays hold ("-" a null element; an object, a layer or a reference).
struct LayerSpec {
  // Key of the layer in named_. A later case that uses the same name replaces the entry, so "L"
  // means the layer built last.
  const char* name;
  // Looked up while the layers are being made, so an owning layer has to stand before its inner
  // layers in the list.
  const char* owner;
  std::vector<const char*> objects;
  std::vector<const char*> layers;
  std::vector<const char*> excluded;
};

class ObjectLayerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { loadtest::PrepareProcess(); }

  // Gives each test four plain folders and one reference to "a", all reachable by name through
  // named_.
  ObjectLayerTest() {
    for (const char* name : {"a", "b", "c", "d"}) named_[name] = objtest::Make<VynFolder>(&main_, name);
    AddReferenceMember(named_["a"], &main_, true, "refA");
    // The reference is picked up as the last member of main_, so this has to run before anything
    // else is added there.
    named_["refA"] = main_.GetMembers().back();
  }

  // Makes the layers of a case in a folder of their own, then fills their
  // arrays (a layer may name one made after it).
  VynObjectLayer* Build(const std::vector<LayerSpec>& specs) {
    // A numbered folder ("case0", "case1") lets several cases in one test each have a layer called
    // "L" without sharing a parent.
    auto* folder = objtest::Make<VynFolder>(&main_, ("case" + std::to_string(cases_++)).c_str());
    for (const LayerSpec& spec : specs) {
      VynFolder* owner = *spec.owner ? static_cast<VynFolder*>(named_.at(spec.owner)) : folder;
      named_[spec.name] = objtest::Make<VynObjectLayer>(owner, spec.name);
    }
    for (const LayerSpec& spec : specs) {
      // The cast holds because the first loop has just stored a VynObjectLayer under each of these
      // names.
      auto* layer = static_cast<VynObjectLayer*>(named_[spec.name]);
      Fill(layer->GetObjects(), spec.objects);
      Fill(layer->GetLayers(), spec.layers);
      Fill(layer->GetExcludeLayers(), spec.excluded);
    }
    // The first spec is the layer under test, so the list must not be empty.
    return static_cast<VynObjectLayer*>(named_[specs.front().name]);
  }

  // Sizes the array to the number of names and then sets each element, so a second call replaces
  // the earlier content. A name such as "refA" stores the reference object itself, which leaves
  // finding the target to the code under test.
  void Fill(VynObjectPtrArray* array, const std::vector<const char*>& names) {
    const int32_t dimensions[] = {static_cast<int32_t>(names.size()), -2};
    array->GetData()->SetDimensions(dimensions);
    for (size_t i = 0; i < names.size(); ++i) {
      // at() throws on an unknown name. With operator[], a misspelt name would become a null
      // element and the case would quietly test something else.
      VynObject* object = std::string(names[i]) == "-" ? nullptr : named_.at(names[i]);
      array->GetData()->SetAt(TObjectPtrData{object, nullptr}, static_cast<int>(i));
    }
  }

  // The names in the layer's set, sorted and joined by blanks.
  static std::string Names(const AObjectSet* set) {
    if (set == nullptr) return "(null)";
    std::vector<std::string> names;
    for (VynObject* object : *set) names.emplace_back(object->GetName().Str());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
    return out;
  }

  VynFolder main_{nullptr, ACollectedStr("Main"), objtest::Attrs()};
  // Plain pointers to objects made in the tree below main_; nothing is deleted through this map.
  std::map<std::string, VynObject*> named_;
  int cases_ = 0;
};

TEST_F(ObjectLayerTest, ResolvesObjectsSubLayersInnerLayersAndExclusions) {
  const struct {
    const char* title;
    std::vector<LayerSpec> layers;  // the first is resolved
    const char* expected;
  } cases[] = {
      {"empty Layers: the two inner layers serve",
       {{"L", "", {"a"}, {}, {}}, {"I1", "L", {"b"}, {}, {}}, {"I2", "L", {"c"}, {}, {}}},
       "a b c"},
      {"a layer in Layers: the inner layer is ignored",
       {{"L", "", {"a"}, {"X"}, {}}, {"X", "", {"d"}, {}, {}}, {"I1", "L", {"b"}, {}, {}}},
       "a d"},
      {"Layers without a layer: the inner layers serve",
       {{"L", "", {"a"}, {"c"}, {}}, {"I1", "L", {"b"}, {}, {}}},
       "a b"},
      {"a layer in Objects brings itself and its objects", {{"L", "", {"X"}, {}, {}}, {"X", "", {"d"}, {}, {}}}, "X d"},
      {"a layer in Layers brings its objects only", {{"L", "", {}, {"X"}, {}}, {"X", "", {"d"}, {}, {}}}, "d"},
      {"twice listed and twice reached: once",
       {{"L", "", {"a", "a"}, {"X", "Y"}, {}}, {"X", "", {"b"}, {}, {}}, {"Y", "", {"b", "a"}, {}, {}}},
       "a b"},
      {"one sub-layer under two others (a diamond)",
       {{"L", "", {}, {"Y", "Z"}, {}}, {"Y", "", {"a"}, {"X"}, {}}, {"Z", "", {}, {"X"}, {}}, {"X", "", {"b"}, {}, {}}},
       "a b"},
      {"an excluded layer's objects are removed",
       {{"L", "", {"a", "b"}, {}, {"X"}}, {"X", "", {"a", "c"}, {}, {}}},
       "b"},
      {"an object listed in ExcludeLayers excludes nothing", {{"L", "", {"a", "b"}, {}, {"a"}}}, "a b"},
      {"the layer itself and null elements are skipped", {{"L", "", {"L", "-", "a"}, {"-"}, {"-"}}}, "a"},
      {"a reference stands for its target", {{"L", "", {"refA"}, {}, {}}}, "a"},
  };
  // Take the diamond: L lists Y and Z, and both list X. Y brings a, X brings b by either path, and
  // the result is "a b" with b once.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    VynObjectLayer* layer = Build(c.layers);
    std::string printed = loadtest::CaptureOutput([&] { EXPECT_EQ(Names(layer->GetLayerObjects()), c.expected); });
    // None of these cases is a cycle, so no notice may appear, not even for the diamond, where X
    // is reached twice by separate paths.
    EXPECT_EQ(printed, "");
  }
}

// X is refilled between two calls on L. The second result must hold c and d and no longer b, which
// would fail if the first result were kept.
TEST_F(ObjectLayerTest, EveryCallResolvesAfresh) {
  VynObjectLayer* layer = Build({{"L", "", {"a"}, {"X"}, {}}, {"X", "", {"b"}, {}, {}}});
  EXPECT_EQ(Names(layer->GetLayerObjects()), "a b");
  Fill(static_cast<VynObjectLayer*>(named_["X"])->GetObjects(), {"c", "d"});
  EXPECT_EQ(Names(layer->GetLayerObjects()), "a c d");
  EXPECT_EQ(AsObjectLayer(layer), layer);
  EXPECT_EQ(AsObjectLayer(named_["a"]), nullptr);
  EXPECT_EQ(AsObjectLayer(nullptr), nullptr);
  EXPECT_EQ(named_["a"]->GetLayerObjects(), nullptr);
}

// Counts occurrences, overlapping ones included, because the search resumes one character after
// each hit: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// In the third case A excludes B, B lists C, and C lists A twice. C's own b is still removed from
// A's "a b", leaving "a", and the doubled entry must not double the notice.
TEST_F(ObjectLayerTest, CyclesEndWithOneNoticePerResolution) {
  const struct {
    const char* title;
    std::vector<LayerSpec> layers;
    const char* expected;
    const char* repeated;  // the layer the notice names
  } cases[] = {
      {"a layer in its own Layers", {{"L", "", {"a"}, {"L"}, {}}}, "a", "L"},
      {"through another layer's Objects", {{"A", "", {"a"}, {"B"}, {}}, {"B", "", {"A", "b"}, {}, {}}}, "A a b", "A"},
      {"through ExcludeLayers and a sub-layer of the excluded one",
       {{"A", "", {"a", "b"}, {}, {"B"}}, {"B", "", {}, {"C"}, {}}, {"C", "", {"b"}, {"A", "A"}, {}}},
       "a",
       "A"},
  };
  const std::string notice = "The layer is reached again through itself";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    VynObjectLayer* layer = Build(c.layers);
    // The second call shows that the first left no mark behind: the result is the same and the
    // notice comes again, once.
    for (int call = 0; call < 2; ++call) {
      const std::string printed =
          loadtest::CaptureOutput([&] { EXPECT_EQ(Names(layer->GetLayerObjects()), c.expected); });
      EXPECT_EQ(Count(printed, notice), 1u) << printed;
      // The quotes are part of the search, since a bare "A" or "L" could match other words of the
      // message.
      EXPECT_NE(printed.find(std::string("'") + c.repeated + "'"), std::string::npos) << printed;
    }
  }
}

// The comparison also fixes the order, a parent before what it holds: Inner, DrawingFolder,
// Innermost. Top is the starting folder and is left out, while the plain folder Sub is passed
// through without being collected.
TEST_F(ObjectLayerTest, CollectorsReturnQualifyingObjectsBelowTheFolder) {
  auto* top = objtest::Make<VynDrawObject>(&main_, "Top");
  auto* sub = objtest::Make<VynFolder>(top, "Sub");
  auto* inner = objtest::Make<VynDrawObject>(sub, "Inner");
  auto* drawingFolder = objtest::Make<VynDrawObject>(sub, "DrawingFolder");
  auto* innermost = objtest::Make<VynDrawObject>(drawingFolder, "Innermost");
  std::vector<VynObject*> found;
  CollectObjectsOfClassD(top, found);
  EXPECT_EQ(found, (std::vector<VynObject*>{inner, drawingFolder, innermost}));
  found.clear();
  // Both collectors write into the same cleared vector, so a single object wrongly accepted by
  // either one fails the check.
  CollectObjectsOfClassC(top, found);
  CollectObjectsOfClassE(top, found);
  EXPECT_TRUE(found.empty());
}

}  // namespace
