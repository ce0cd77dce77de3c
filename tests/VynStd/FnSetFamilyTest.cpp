// Every set function over every value type and every argument count, called
// through signature selection with arguments of mixed shapes, against a
// reference computed on ranks: each test value is one of six pool values
// whose order is known, possibly in a second form that orders equal to it
// (-0.0 for 0.0, a file path in capitals, a pointer carrying a second word).
// The reference keeps the form met first, as the functions must.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "VynScript/EnumValue.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/VynFunction.h"
#include "VynStd/FnSetOrder.h"
#include "tests/VynStd/FnModel.h"

namespace {

using fntest::MakeData;

constexpr int kPool = 6;

/// A test element: its rank in the pool and its form (0 plain, 1 second).
struct Item {
  int rank;
  int form;
};

// One trait per value type: the data class, the pool in ascending order, the
// element of an item, and the item of a result element (by a route of its
// own, not through the ordering under test).

struct FloatCase {
  using Data = AFloatData;
  using Element = double;
  static constexpr const char* kName = "Float";
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  explicit FloatCase(fntest::FnModel&) {}
  // A NaN orders after every number, all NaNs being one element.
  static bool HasSecondForm(int rank) { return rank == 2 || rank == 5; }
  Element Make(Item item) const {
    static const double pool[kPool] = {-kInf, -1.5, 0.0, 2.5, kInf, kNaN};
    return item.form ? -pool[item.rank] : pool[item.rank];
  }
  Item Read(double x) const {
    if (std::isnan(x)) return {5, std::signbit(x) ? 1 : 0};
    static const double pool[kPool - 1] = {-kInf, -1.5, 0.0, 2.5, kInf};
    for (int i = 0; i < kPool - 1; ++i)
      if (pool[i] == x) return {i, i == 2 && std::signbit(x) ? 1 : 0};
    return {-1, 0};
  }
};

struct IntCase {
  using Data = AIntData;
  using Element = int32_t;
  static constexpr const char* kName = "Int";
  static constexpr int32_t kPoolValues[kPool] = {std::numeric_limits<int32_t>::min(), -5, -1, 0, 7,
                                                 std::numeric_limits<int32_t>::max()};
  explicit IntCase(fntest::FnModel&) {}
  static bool HasSecondForm(int) { return false; }
  Element Make(Item item) const { return kPoolValues[item.rank]; }
  Item Read(int32_t x) const {
    for (int i = 0; i < kPool; ++i)
      if (kPoolValues[i] == x) return {i, 0};
    return {-1, 0};
  }
};

struct StringCase {
  using Data = AStringData;
  using Element = ACollectedStr;
  static constexpr const char* kName = "String";
  // Bytes compare unsigned: the two-byte letter e-acute (0xC3 0xA9) last.
  static constexpr const char* kPoolTexts[kPool] = {"", "B", "a", "ab", "b", "\xC3\xA9"};
  explicit StringCase(fntest::FnModel&) {}
  static bool HasSecondForm(int) { return false; }
  Element Make(Item item) const { return ACollectedStr::Get(kPoolTexts[item.rank]); }
  Item Read(const ACollectedStr& x) const {
    for (int i = 0; i < kPool; ++i)
      if (x.Str() == kPoolTexts[i]) return {i, 0};
    return {-1, 0};
  }
};

struct FileCase {
  using Data = AFileData;
  using Element = TFileData;
  static constexpr const char* kName = "File";
  static constexpr const char* kPaths[kPool] = {"/d/a", "/d/a.txt", "/d/b", "/d/b2", "/d/z", "/d/\xC3\xA9"};
  explicit FileCase(fntest::FnModel&) {}
  // The second form spells the path in capitals: the same file.
  static bool HasSecondForm(int) { return true; }
  Element Make(Item item) const {
    std::string path = kPaths[item.rank];
    if (item.form)
      for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    TFileData record;
    record.localName = ACollectedStr::Get(path);
    record.completeLocalPath = ACollectedStr::Get(path);
    record.relativeLocalPath = ACollectedStr::Get(path);
    return record;
  }
  Item Read(const TFileData& x) const {
    const std::string path(x.completeLocalPath.Str());
    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < kPool; ++i)
      if (lower == kPaths[i]) return {i, lower != path ? 1 : 0};
    return {-1, 0};
  }
};

/// Global enumeration constants are objects with known complete names.
std::vector<VynEnumState*> GlobalStates(const char* const* names, int n) {
  std::vector<VynEnumState*> states;
  for (int i = 0; i < n; ++i)
    states.push_back(dynamic_cast<VynEnumState*>(GetGlobalRoot()->FindMemberByName(ACollectedStr::Get(names[i]))));
  return states;
}

struct ObjectPtrCase {
  using Data = AObjectPtrData;
  using Element = TObjectPtrData;
  static constexpr const char* kName = "ObjectPtr";
  // No object (the empty name) first, then the objects by complete name.
  explicit ObjectPtrCase(fntest::FnModel&) {
    static const char* const names[] = {"CompactNumber", "DecimalNumber", "LineStyleFull", "PointStyleBox",
                                        "ScientificNumber"};
    objects_.push_back(nullptr);
    for (VynEnumState* state : GlobalStates(names, kPool - 1)) objects_.push_back(state);
  }
  // The second form carries a second word, which plays no part in the order.
  static bool HasSecondForm(int) { return true; }
  Element Make(Item item) const {
    return TObjectPtrData{objects_[item.rank], item.form ? const_cast<ObjectPtrCase*>(this) : nullptr};
  }
  Item Read(const TObjectPtrData& x) const {
    for (int i = 0; i < kPool; ++i)
      if (objects_[i] == x.object) return {i, x.extra ? 1 : 0};
    return {-1, 0};
  }
  std::vector<VynObject*> objects_;
};

struct EnumCase {
  using Data = AEnumData;
  using Element = VynEnumState*;
  static constexpr const char* kName = "Enum";
  // States of three enumeration types, ordered by address.
  explicit EnumCase(fntest::FnModel&) {
    static const char* const names[] = {"CompactNumber", "DecimalNumber",    "LineStyleFull",
                                        "PointStyleBox", "ScientificNumber", "MSG_Error"};
    states_ = GlobalStates(names, kPool);
    std::sort(states_.begin(), states_.end(), std::less<VynEnumState*>());
  }
  static bool HasSecondForm(int) { return false; }
  Element Make(Item item) const { return states_[item.rank]; }
  Item Read(VynEnumState* x) const {
    for (int i = 0; i < kPool; ++i)
      if (states_[i] == x) return {i, 0};
    return {-1, 0};
  }
  std::vector<VynEnumState*> states_;
};

enum class Kind { kUnion, kDifference, kIntersection };

/// The reference on items: rank to the form met first, ascending by rank.
std::map<int, int> Reference(Kind kind, const std::vector<std::vector<Item>>& arguments) {
  std::map<int, int> result;
  const size_t firstOnly = kind == Kind::kUnion ? arguments.size() : 1;
  for (size_t k = 0; k < firstOnly; ++k)
    for (const Item& item : arguments[k]) result.emplace(item.rank, item.form);
  if (kind == Kind::kUnion) return result;
  for (size_t k = 1; k < arguments.size(); ++k) {
    std::map<int, int> kept;
    for (const auto& [rank, form] : result) {
      const bool present = std::any_of(arguments[k].begin(), arguments[k].end(),
                                       [rank = rank](const Item& item) { return item.rank == rank; });
      if (present == (kind == Kind::kIntersection)) kept.emplace(rank, form);
    }
    result.swap(kept);
  }
  return result;
}

/// The extents of an argument of n elements: a scalar, a row, or a matrix.
std::vector<int32_t> ShapeOf(int n, std::mt19937& random) {
  if (n == 1 && random() % 2) return {};
  if (n % 2 == 0 && n > 0 && random() % 2) return {2, n / 2};
  return {n};
}

template <class Case>
void CheckEveryFamilyAndCount() {
  fntest::FnModel model;
  const Case values(model);
  std::mt19937 random(20261214);
  struct Function {
    const char* name;
    Kind kind;
    int firstCount;
  };
  for (const Function& function :
       {Function{"set_union", Kind::kUnion, 1}, Function{"set_difference", Kind::kDifference, 2},
        Function{"set_intersection", Kind::kIntersection, 2}}) {
    auto* object = dynamic_cast<VynFunction*>(GetGlobalRoot()->FindMemberByName(ACollectedStr::Get(function.name)));
    ASSERT_NE(object, nullptr) << function.name;
    for (int n = function.firstCount; n <= 10; ++n) {
      for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(std::string(Case::kName) + " " + function.name + " N=" + std::to_string(n) + " round " +
                     std::to_string(round));
        // Few distinct ranks and short arguments, so that intersections of
        // many arguments are sometimes not empty; round 3 has an empty one.
        std::vector<std::vector<Item>> items(n);
        std::vector<std::unique_ptr<AData>> data;
        ADataList arguments;
        for (int k = 0; k < n; ++k) {
          const int length = round == 3 && k == n - 1 ? 0 : 1 + static_cast<int>(random() % 6);
          std::vector<typename Case::Element> elements;
          for (int i = 0; i < length; ++i) {
            Item item{static_cast<int>(random() % (round == 0 ? 2 : kPool)), 0};
            item.form = Case::HasSecondForm(item.rank) ? static_cast<int>(random() % 2) : 0;
            items[k].push_back(item);
            elements.push_back(values.Make(item));
          }
          data.push_back(MakeData<typename Case::Data, typename Case::Element>(ShapeOf(length, random), elements));
          arguments.push_back(data.back().get());
        }
        const AData* result = object->Evaluate(nullptr, arguments);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->GetNumberOfDimensions(), 1);
        const std::map<int, int> expected = Reference(function.kind, items);
        ASSERT_EQ(result->GetNumberOfElements(), static_cast<int>(expected.size()));
        const auto* elements = static_cast<const typename Case::Element*>(result->GetElements());
        int i = 0;
        for (const auto& [rank, form] : expected) {
          const Item got = values.Read(elements[i++]);
          EXPECT_EQ(got.rank, rank) << "element " << i - 1;
          EXPECT_EQ(got.form, form) << "element " << i - 1;
        }
      }
    }
  }
}

TEST(FnSetFamilies, ObjectPtr) { CheckEveryFamilyAndCount<ObjectPtrCase>(); }
TEST(FnSetFamilies, Float) { CheckEveryFamilyAndCount<FloatCase>(); }
TEST(FnSetFamilies, Int) { CheckEveryFamilyAndCount<IntCase>(); }
TEST(FnSetFamilies, String) { CheckEveryFamilyAndCount<StringCase>(); }
TEST(FnSetFamilies, File) { CheckEveryFamilyAndCount<FileCase>(); }
TEST(FnSetFamilies, Enum) { CheckEveryFamilyAndCount<EnumCase>(); }

// The ordering of floating-point numbers with NaNs in any position: a
// strict weak order, so sorting and set building keep every number.
TEST(FnSetOrder, NaNsOrderLastAndAreOneElement) {
  using Order = setfn::SetOrder<VynFloat>;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(Order::Less(nan, nan));
  EXPECT_FALSE(Order::Less(nan, -nan));
  EXPECT_FALSE(Order::Less(nan, 1.0));
  EXPECT_TRUE(Order::Less(1.0, nan));
  EXPECT_TRUE(Order::Less(std::numeric_limits<double>::infinity(), nan));
  EXPECT_FALSE(Order::Less(-0.0, 0.0));
  EXPECT_FALSE(Order::Less(0.0, -0.0));

  fntest::FnModel model;
  auto a = MakeData<AFloatData, double>({5}, {nan, 3.0, nan, 1.0, -nan});
  auto b = MakeData<AFloatData, double>({3}, {2.0, nan, 3.0});
  EXPECT_EQ(fntest::Call("set_union", {a.get()}), "VynFloat[3] {1.0, 3.0, nan}");
  EXPECT_EQ(fntest::Call("set_union", {a.get(), b.get()}), "VynFloat[4] {1.0, 2.0, 3.0, nan}");
  EXPECT_EQ(fntest::Call("set_intersection", {a.get(), b.get()}), "VynFloat[2] {3.0, nan}");
  EXPECT_EQ(fntest::Call("set_difference", {a.get(), b.get()}), "VynFloat[1] {1.0}");
}

TEST(FnSetOrder, TextsCompareAsUnsignedBytesShorterFirst) {
  EXPECT_TRUE(setfn::TextLess("B", "a"));
  EXPECT_TRUE(setfn::TextLess("xy", "xyz"));
  EXPECT_TRUE(setfn::TextLess("", "\x01"));
  EXPECT_TRUE(setfn::TextLess("z", "\xC3\xA9"));
  EXPECT_FALSE(setfn::TextLess("ab", "ab"));
}

TEST(FnSetResults, EmptyArgumentsGiveAnEmptyRow) {
  fntest::FnModel model;
  auto empty = MakeData<AIntData, int32_t>({0}, {});
  auto empty2 = MakeData<AIntData, int32_t>({0, 3}, {});
  auto some = MakeData<AIntData, int32_t>({2}, {4, 4});
  EXPECT_EQ(fntest::Call("set_union", {empty.get(), empty2.get()}), "VynInt[0] ");
  EXPECT_EQ(fntest::Call("set_difference", {empty.get(), some.get()}), "VynInt[0] ");
  EXPECT_EQ(fntest::Call("set_intersection", {empty.get(), some.get()}), "VynInt[0] ");
  EXPECT_EQ(fntest::Call("set_difference", {some.get(), empty.get()}), "VynInt[1] {4}");
  EXPECT_EQ(fntest::Call("set_intersection", {some.get(), empty.get()}), "VynInt[0] ");
}

}  // namespace
