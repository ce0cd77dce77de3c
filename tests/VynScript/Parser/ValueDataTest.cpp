// Value data: shapes and their sharing, element index codes, reshaping,
// copying, stacking, row copies, printing and equality.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "DataTestSupport.h"
#include "VynScript/Parser/InlineVector.h"
#include "VynScript/Parser/TypedData.h"

namespace {

using osmira::test::ElementsText;
using osmira::test::MakeData;
using osmira::test::Printed;
using osmira::test::Shape;
using osmira::test::ShapeText;
using osmira::test::Terminated;

// No extent list at all. This differs from the scalar's empty list: undefined data has no
// elements, a scalar has one.
const Shape kUndefined = std::nullopt;
// The case tables below copy this value when they are initialized. Initialization follows the
// order in the file, so it must stay above them.
const Shape kScalar = std::vector<int32_t>{};

// Both ends are included, and a range whose end lies before its start gives no texts.
std::vector<std::string> Count(int from, int to) {
  std::vector<std::string> texts;
  for (int i = from; i <= to; ++i) texts.push_back(std::to_string(i));
  return texts;
}

struct ShapeCase {
  const char* name;
  Shape shape;
  ADimensions::State state;
  int dimensions;
  int elements;
  // One entry for each dimension and a closing 0. Undefined shapes have none.
  std::vector<int32_t> strides;
  const char* text;
};

// A stride is the product of the extents after it: [2][3][4] gives 12, 4 and 1. An open extent
// leaves the element count unknown, so count and strides are all 0. An extent of 0 is still a
// defined shape, merely one without elements.
const ShapeCase kShapeCases[] = {
    {"undefined", kUndefined, ADimensions::kUndefined, 0, 0, {}, "[Undefined]"},
    {"scalar", kScalar, ADimensions::kDefined, 0, 1, {0}, ""},
    {"vector", std::vector<int32_t>{4}, ADimensions::kDefined, 1, 4, {1, 0}, "[4]"},
    {"matrix", std::vector<int32_t>{2, 3}, ADimensions::kDefined, 2, 6, {3, 1, 0}, "[2][3]"},
    {"three dimensions", std::vector<int32_t>{2, 3, 4}, ADimensions::kDefined, 3, 24, {12, 4, 1, 0}, "[2][3][4]"},
    {"open first extent", std::vector<int32_t>{-1, 3}, ADimensions::kOpenShape, 2, 0, {0, 0, 0}, "[ ][3]"},
    {"empty rows", std::vector<int32_t>{3, 0}, ADimensions::kDefined, 2, 0, {0, 1, 0}, "[3][0]"},
};

TEST(ValueData, ShapesFollowTheirExtentLists) {
  for (const ShapeCase& c : kShapeCases) {
    SCOPED_TRACE(c.name);
    auto data = MakeData<AIntData>(c.shape);
    const ADimensions* dims = data->GetDimensions();
    EXPECT_EQ(dims->GetState(), c.state);
    EXPECT_EQ(data->GetNumberOfDimensions(), c.dimensions);
    EXPECT_EQ(data->GetNumberOfElements(), c.elements);
    EXPECT_EQ(dims->GetStrides(), c.strides);
    EXPECT_EQ(ShapeText(*data), c.text);
    // The extent list is absent for the undefined row, but its dimension count of 0 keeps this
    // loop from reading it. An open extent is answered as -1.
    for (int d = 0; d < c.dimensions; ++d) EXPECT_EQ(data->GetDimension(d), (*c.shape)[d]);
  }
}

TEST(ValueData, NewDataHasTheUndefinedShapeAndPrintsNothing) {
  AFloatData data;
  // A pointer comparison is enough, because the undefined shape is one shared object.
  EXPECT_EQ(data.GetDimensions(), ADimensions::Undefined());
  EXPECT_EQ(data.GetOwner(), nullptr);
  EXPECT_EQ(data.GetIndex(0), IOsmira::kDataShapeNotDefined);
  EXPECT_EQ(Printed(data), "");
}

TEST(ValueData, ShapesAreSharedPerExtentList) {
  auto first = MakeData<AFloatData>(std::vector<int32_t>{2, 3});
  AIntData other;
  // Extents have to be added from the front. This one turns the undefined shape into [2], and the
  // next makes it [2][3].
  other.SetDimension(2, 0);
  other.SetDimension(3, 1);  // the same list reached another way
  auto clone = first->CreateEmpty();
  clone->CopyFrom(*first);
  const std::vector<int32_t> list = Terminated({2, 3});
  // The checks compare addresses: data of different types and histories hold the same descriptor.
  // A descriptor therefore may not be altered for one holder.
  EXPECT_EQ(first->GetDimensions(), ADimensions::Assign(list.data()));
  EXPECT_EQ(other.GetDimensions(), first->GetDimensions());
  EXPECT_EQ(clone->GetDimensions(), first->GetDimensions());
  // Null means undefined, while a list holding only the terminator means scalar. Mixing them up
  // would change the element count from 0 to 1.
  EXPECT_EQ(ADimensions::Assign(nullptr), ADimensions::Undefined());
  const int32_t scalar[] = {ADimensions::kTerminator};
  EXPECT_EQ(ADimensions::Assign(scalar), ADimensions::Scalar());
}

// The constructor is told the number of dimensions and still looks at the entry behind them. With
// {3, -1} that entry makes the shape open and the count 0. With {3, 7} the 7 is replaced by the
// terminator -2, and three elements remain.
TEST(ValueData, DescriptorKeepsAnOpenEntryAfterTheDimensions) {
  const int32_t open[] = {3, -1};
  const ADimensions a(1, open);
  EXPECT_EQ(a.GetState(), ADimensions::kOpenShape);
  EXPECT_EQ(a.GetElementCount(), 0);
  const int32_t unterminated[] = {3, 7};
  const ADimensions b(1, unterminated);
  EXPECT_EQ(b.GetState(), ADimensions::kDefined);
  EXPECT_EQ(b.GetExtents(), (std::vector<int32_t>{3, -2}));
  EXPECT_EQ(b.GetElementCount(), 3);
}

struct IndexCase {
  Shape shape;
  std::vector<int> indices;
  int expected;
};

// The index is the sum of each index times its stride: (1, 2) in [2][3] is 1*3 + 2 = 5, and (1, 0,
// 1, 1) in [2][2][2][2] is 8 + 0 + 2 + 1 = 11. A scalar takes no index, so even 0 is a wrong
// count.
const IndexCase kIndexCases[] = {
    {kUndefined, {0}, IOsmira::kDataShapeNotDefined},
    {std::vector<int32_t>{-1, 3}, {0, 0}, IOsmira::kDataShapeNotDefined},
    {kScalar, {0}, IOsmira::kDataWrongIndexCount},
    {std::vector<int32_t>{2, 3}, {1, 2}, 5},
    {std::vector<int32_t>{2, 3}, {2, 0}, IOsmira::kDataIndexOutOfRange},
    {std::vector<int32_t>{2, 3}, {-1, 0}, IOsmira::kDataIndexOutOfRange},
    {std::vector<int32_t>{2, 3}, {1}, IOsmira::kDataWrongIndexCount},
    {std::vector<int32_t>{2, 3}, {0, 0, 0}, IOsmira::kDataWrongIndexCount},
    {std::vector<int32_t>{4}, {3}, 3},
    {std::vector<int32_t>{2, 3, 4}, {1, 2, 3}, 23},
    {std::vector<int32_t>{2, 2, 2, 2}, {1, 0, 1, 1}, 11},
};

// GetIndex is overloaded by the number of indices. The default branch reads four, so a row must
// hold one to four.
int IndexOf(const AData& data, const std::vector<int>& i) {
  switch (i.size()) {
    case 1:
      return data.GetIndex(i[0]);
    case 2:
      return data.GetIndex(i[0], i[1]);
    case 3:
      return data.GetIndex(i[0], i[1], i[2]);
    default:
      return data.GetIndex(i[0], i[1], i[2], i[3]);
  }
}

TEST(ValueData, ElementIndexAnswersTheLinearIndexOrACode) {
  for (size_t n = 0; n < std::size(kIndexCases); ++n) {
    // These rows have no name, so the trace shows the row number.
    SCOPED_TRACE(n);
    const IndexCase& c = kIndexCases[n];
    auto data = MakeData<AFloatData>(c.shape);
    EXPECT_EQ(IndexOf(*data, c.indices), c.expected);
  }
}

enum class Access { GetDouble, SetDouble, GetInt, SetInt, GetString, SetString };

struct AccessCase {
  TDataTypeCode type;
  Access access;
  int index;
  int expected;
};

// Shape [3] each; a wrong type answers -8 whatever the index.
const AccessCase kAccessCases[] = {
    {kAIntDataCode, Access::GetDouble, 0, IOsmira::kDataWrongType},
    {kAIntDataCode, Access::SetInt, 3, IOsmira::kDataIndexOutOfRange},
    {kAIntDataCode, Access::GetInt, -1, IOsmira::kDataIndexOutOfRange},
    {kAIntDataCode, Access::SetInt, 2, IOsmira::kDataOk},
    {kAFloatDataCode, Access::GetDouble, 2, IOsmira::kDataOk},
    {kAFloatDataCode, Access::SetDouble, 3, IOsmira::kDataIndexOutOfRange},
    {kAFloatDataCode, Access::GetInt, 0, IOsmira::kDataWrongType},
    {kAFloatDataCode, Access::SetString, 0, IOsmira::kDataWrongType},
    {kAStringDataCode, Access::GetString, 0, IOsmira::kDataOk},
    {kAStringDataCode, Access::SetString, 3, IOsmira::kDataIndexOutOfRange},
    {kAStringDataCode, Access::SetInt, -1, IOsmira::kDataWrongType},
    {kAStringDataCode, Access::GetDouble, 5, IOsmira::kDataWrongType},
};

// Serves just these three codes. With another one the pointer would still be null when the shape
// is set.
std::unique_ptr<AData> MakeTyped(TDataTypeCode type) {
  std::unique_ptr<AData> data;
  if (type == kAIntDataCode) data = std::make_unique<AIntData>();
  if (type == kAFloatDataCode) data = std::make_unique<AFloatData>();
  if (type == kAStringDataCode) data = std::make_unique<AStringData>();
  data->SetDimensions(Terminated({3}).data());
  return data;
}

// The data interface, which answers codes for any type and index.
int Apply(AData& data, Access access, int index) {
  // Targets for the reads, whose values are dropped because the table checks the answered codes
  // only.
  int i = 0;
  double d = 0;
  const char* s = nullptr;
  switch (access) {
    case Access::GetDouble:
      return data.GetFloat(&d, index);
    case Access::SetDouble:
      return data.SetFloat(9.5, index);
    case Access::GetInt:
      return data.GetInt(&i, index);
    case Access::SetInt:
      return data.SetInt(9, index);
    case Access::GetString:
      return data.GetString(s, index);
    case Access::SetString:
      return data.SetString("nine", index);
  }
  // Each enumerator returns from the switch, so this line merely completes the function.
  return 1;
}

// The program's own accessors: a double read of int data converts as the
// value types do; a read of a missing element answers its code; any other
// mismatch stops the program naming the calling line.
TEST(ValueData, ProgramAccessorsConvertOrStopAtTheCaller) {
  auto ints = MakeTyped(kAIntDataCode);
  // The value 7 is stored as an int so that the double read below has something to convert.
  ASSERT_EQ(ints->SetInt(7, 1), IOsmira::kDataOk);
  double d = -1.0;
  EXPECT_EQ(ints->GetDouble(d, 1), IOsmira::kDataOk);
  EXPECT_EQ(d, 7.0);
  // Reading past the end answers a code and leaves the target as it was, so d is still 7.0 on the
  // next line.
  EXPECT_EQ(ints->GetDouble(d, 3), IOsmira::kDataIndexOutOfRange);
  EXPECT_EQ(d, 7.0);
  auto floats = MakeTyped(kAFloatDataCode);
  EXPECT_EQ(floats->SetDouble(2.5, 2), IOsmira::kDataOk);
  int i = 0;
  EXPECT_EQ(floats->GetDouble(d, 3), IOsmira::kDataIndexOutOfRange);
  auto strings = MakeTyped(kAStringDataCode);
  // The pattern names this source file, which shows that the message reports the caller's place
  // and not that of the accessor.
  const char* const where = "ValueDataTest.cpp:[0-9]+: internal error: ";
  // Each death test runs its statement in a child process, so the data here stays usable for the
  // next one.
  EXPECT_DEATH(floats->GetInt(i, 0), std::string(where) + "an int read of element 0 of VynFloat data");
  EXPECT_DEATH(strings->GetDouble(d, 0), std::string(where) + "a double read of element 0 of VynString data");
  EXPECT_DEATH(ints->SetDouble(1.5, 0), std::string(where) + "a double write of element 0 of VynInt data");
  // A write past the end stops the program, unlike the read of the same element above, which
  // answers a code.
  EXPECT_DEATH(floats->SetDouble(1.5, 3), std::string(where) + "a double write of element 3 of VynFloat data with 3");
}

TEST(ValueData, TypedAccessAnswersTheSpecialCodesAndChangesNothingOnError) {
  for (size_t n = 0; n < std::size(kAccessCases); ++n) {
    SCOPED_TRACE(n);
    const AccessCase& c = kAccessCases[n];
    auto data = MakeTyped(c.type);
    // The elements are recorded as text first, so that a failed write which still changed
    // something is found.
    const std::string before = ElementsText(*data);
    EXPECT_EQ(Apply(*data, c.access, c.index), c.expected);
    if (c.expected != IOsmira::kDataOk) {
      EXPECT_EQ(ElementsText(*data), before);
    }
  }
}

struct ReshapeCase {
  const char* name;
  Shape start;
  std::vector<std::string> elements;
  // A function rather than a target shape, because some rows need several steps or use another
  // setter.
  std::function<void(AData&)> reshape;
  const char* shape;
  const char* after;
};

// The terminated list is a temporary that lives until the end of the statement, long enough for
// the call that reads it.
void To(AData& data, std::vector<int32_t> extents) { data.SetDimensions(Terminated(extents).data()); }

// Elements keep their place in storage, not their indices. Regrouping [2][3] as [3][2] leaves 1 to
// 6 in order, so the 4 moves from [1][0] to [1][1]. Growth appends zeros, shrinking cuts the tail,
// and SetScalarCount discards everything even when the count stays the same.
const ReshapeCase kReshapeCases[] = {
    {"grow 2x3 to 3x3", std::vector<int32_t>{2, 3}, Count(1, 6),
     [](AData& d) {
       To(d, {3, 3});
     },
     "[3][3]", "1 2 3 4 5 6 0 0 0"},
    {"flatten 2x3", std::vector<int32_t>{2, 3}, Count(1, 6), [](AData& d) { To(d, {6}); }, "[6]", "1 2 3 4 5 6"},
    {"regroup 2x3 as 3x2", std::vector<int32_t>{2, 3}, Count(1, 6),
     [](AData& d) {
       To(d, {3, 2});
     },
     "[3][2]", "1 2 3 4 5 6"},
    {"shrink 2x3 to 2", std::vector<int32_t>{2, 3}, Count(1, 6), [](AData& d) { To(d, {2}); }, "[2]", "1 2"},
    {"2x3 to scalar", std::vector<int32_t>{2, 3}, Count(1, 6), [](AData& d) { To(d, {}); }, "", "1"},
    {"open shape drops the elements", std::vector<int32_t>{2, 3}, Count(1, 6),
     [](AData& d) {
       // The open shape has no elements, so going back to [2][3] finds zeros and not the old
       // values.
       To(d, {-1, 3});
       To(d, {2, 3});
     },
     "[2][3]", "0 0 0 0 0 0"},
    {"scalar count resets all", std::vector<int32_t>{2, 3}, Count(1, 6), [](AData& d) { d.SetScalarCount(6); }, "[6]",
     "0 0 0 0 0 0"},
    {"add a dimension", std::vector<int32_t>{3}, Count(1, 3), [](AData& d) { d.SetDimension(4, 1); }, "[3][4]",
     "1 2 3 0 0 0 0 0 0 0 0 0"},
    {"extent past a gap changes nothing", std::vector<int32_t>{3}, Count(1, 3), [](AData& d) { d.SetDimension(5, 3); },
     "[3]", "1 2 3"},
    {"change the first extent", std::vector<int32_t>{3}, Count(1, 3), [](AData& d) { d.SetDimension(5, 0); }, "[5]",
     "1 2 3 0 0"},
    {"extent of an undefined shape", kUndefined, {}, [](AData& d) { d.SetDimension(2, 0); }, "[2]", "0 0"},
    {"undefined again", std::vector<int32_t>{2}, Count(1, 2), [](AData& d) { d.SetDimensions(nullptr); }, "[Undefined]",
     ""},
};

// Shape and elements are checked together, since a reshape that changed only one of them would
// leave the data inconsistent.
TEST(ValueData, ReshapingKeepsTheLeadingElementsInStorageOrder) {
  for (const ReshapeCase& c : kReshapeCases) {
    SCOPED_TRACE(c.name);
    auto data = MakeData<AIntData>(c.start, c.elements);
    c.reshape(*data);
    EXPECT_EQ(ShapeText(*data), c.shape);
    EXPECT_EQ(ElementsText(*data), c.after);
  }
}

TEST(ValueData, CopyFromTakesShapeAndElementsAndKeepsTheOwner) {
  auto source = MakeData<AStringData>(std::vector<int32_t>{2}, {"a", "b"});
  // An arbitrary address is enough to see whether the owner pointer survives the copy.
  auto* owner = reinterpret_cast<VynValue*>(0x1000);  // never dereferenced
  AStringData target(owner);
  // The target starts larger than the source, so the copy also has to drop three elements.
  target.SetDimensions(Terminated({5}).data());
  target.CopyFrom(*source);
  EXPECT_EQ(target.GetDimensions(), source->GetDimensions());
  EXPECT_EQ(ElementsText(target), "a b");
  EXPECT_EQ(target.GetOwner(), owner);
  EXPECT_TRUE(target.IsEqual(*source));
}

struct Item {
  // Chooses double data for the item. The result is int data, and items of mixed types must be
  // refused.
  bool isDouble;
  Shape shape;
  std::vector<std::string> elements;
};

struct StackCase {
  const char* name;
  std::vector<Item> items;
  const char* shape;  // null: the stack is refused
  const char* elements;
};

// Defined above the case tables that copy it, for the same reason as kScalar.
const std::vector<int32_t> k3{3};

// Stacking k items puts a new first dimension of k before their common shape: two [3] items give
// [2][3], three scalars give [3], and a single [3] gives [1][3]. The elements follow one another
// in item order. Items that differ in type or extents are refused, and so are items without
// elements.
const StackCase kStackCases[] = {
    {"two 3-vectors", {{false, k3, Count(1, 3)}, {false, k3, Count(4, 6)}}, "[2][3]", "1 2 3 4 5 6"},
    {"three scalars", {{false, kScalar, {"1"}}, {false, kScalar, {"2"}}, {false, kScalar, {"3"}}}, "[3]", "1 2 3"},
    {"two 2x2",
     {{false, std::vector<int32_t>{2, 2}, Count(1, 4)}, {false, std::vector<int32_t>{2, 2}, Count(5, 8)}},
     "[2][2][2]",
     "1 2 3 4 5 6 7 8"},
    {"one item", {{false, k3, Count(1, 3)}}, "[1][3]", "1 2 3"},
    {"3-vector and 2-vector", {{false, k3, Count(1, 3)}, {false, std::vector<int32_t>{2}, Count(1, 2)}}, nullptr, ""},
    {"int and double", {{false, kScalar, {"1"}}, {true, kScalar, {"2"}}}, nullptr, ""},
    // An open or undefined item matches the pattern but holds no elements.
    {"open item", {{false, k3, Count(1, 3)}, {false, std::vector<int32_t>{-1}, {}}}, nullptr, ""},
    {"undefined item", {{false, k3, Count(1, 3)}, {false, kUndefined, {}}}, nullptr, ""},
    {"open first item", {{false, std::vector<int32_t>{-1}, {}}, {false, k3, Count(1, 3)}}, nullptr, ""},
    {"undefined first item", {{false, kUndefined, {}}, {false, kUndefined, {}}}, nullptr, ""},
    {"empty first item", {{false, std::vector<int32_t>{0}, {}}, {false, std::vector<int32_t>{0}, {}}}, nullptr, ""},
};

TEST(ValueData, StackBuildsKByPatternOrRefusesAndChangesNothing) {
  for (const StackCase& c : kStackCases) {
    SCOPED_TRACE(c.name);
    // Stack takes plain pointers, so this list keeps the items alive until the call is over.
    std::vector<std::unique_ptr<AData>> owned;
    std::vector<const AData*> items;
    for (const Item& item : c.items) {
      if (item.isDouble) {
        owned.push_back(MakeData<AFloatData>(item.shape, item.elements));
      } else {
        owned.push_back(MakeData<AIntData>(item.shape, item.elements));
      }
      items.push_back(owned.back().get());
    }
    // Known contents in the target, so that the refused rows can show that neither shape nor
    // elements were touched.
    auto result = MakeData<AIntData>(std::vector<int32_t>{2}, {"7", "8"});
    if (c.shape == nullptr) {
      EXPECT_THROW(result->Stack(items), ADataInitializationError);
      EXPECT_EQ(ShapeText(*result), "[2]");
      EXPECT_EQ(ElementsText(*result), "7 8");
    } else {
      result->Stack(items);
      EXPECT_EQ(ShapeText(*result), c.shape);
      EXPECT_EQ(ElementsText(*result), c.elements);
    }
  }
}

TEST(ValueData, StackAndCopyRowMayReadTheirOwnTarget) {
  auto data = MakeData<AIntData>(k3, Count(1, 3));
  // The target is also both items. Its elements have to be read before they are overwritten or the
  // storage is replaced, or the second half would not be 1 2 3 again.
  data->Stack({data.get(), data.get()});
  EXPECT_EQ(ShapeText(*data), "[2][3]");
  EXPECT_EQ(ElementsText(*data), "1 2 3 1 2 3");
  auto matrix = MakeData<AIntData>(std::vector<int32_t>{3, 2}, Count(1, 6));
  // Row 2 of [3][2] starts at element 4, so 5 and 6 move to the front of the storage they are read
  // from.
  matrix->CopyRow(*matrix, 2);
  EXPECT_EQ(ShapeText(*matrix), "[2]");
  EXPECT_EQ(ElementsText(*matrix), "5 6");
}

struct RowCase {
  Shape shape;
  int row;
  const char* shapeAfter;  // null: refused
  const char* elements;
};

// A row starts at its number times the product of the remaining extents: row 1 of [2][2][2] starts
// at element 4 and gives 5 to 8. A row of a vector is a scalar. Without a defined first dimension
// there is no row to take.
const RowCase kRowCases[] = {
    {std::vector<int32_t>{3, 2}, 1, "[2]", "3 4"},
    {std::vector<int32_t>{3, 2}, 0, "[2]", "1 2"},
    {std::vector<int32_t>{2, 2, 2}, 1, "[2][2]", "5 6 7 8"},
    {std::vector<int32_t>{3}, 2, "", "3"},
    {std::vector<int32_t>{3, 2}, 3, nullptr, ""},
    {std::vector<int32_t>{3, 2}, -1, nullptr, ""},
    {kScalar, 0, nullptr, ""},
    {kUndefined, 0, nullptr, ""},
    {std::vector<int32_t>{-1, 3}, 0, nullptr, ""},
};

TEST(ValueData, CopyRowTakesOneRowOfTheFirstDimension) {
  for (size_t n = 0; n < std::size(kRowCases); ++n) {
    SCOPED_TRACE(n);
    const RowCase& c = kRowCases[n];
    // Eight texts fill [2][2][2] and six fill [3][2]. The smaller shapes are handed more texts
    // than they have places for.
    const int count = c.shape && c.shape->size() == 3 ? 8 : 6;
    auto source = MakeData<AIntData>(c.shape, Count(1, count));
    // A known single element, so a refused copy can be seen to leave the target alone.
    auto row = MakeData<AIntData>(std::vector<int32_t>{1}, {"9"});
    if (c.shapeAfter == nullptr) {
      EXPECT_THROW(row->CopyRow(*source, c.row), ADataInitializationError);
      EXPECT_EQ(ElementsText(*row), "9");
    } else {
      row->CopyRow(*source, c.row);
      EXPECT_EQ(ShapeText(*row), c.shapeAfter);
      EXPECT_EQ(ElementsText(*row), c.elements);
    }
  }
}

// An empty list gives an empty text, and no separator follows the last element.
std::string Join(const std::vector<std::string>& texts) {
  std::string text;
  for (size_t i = 0; i < texts.size(); ++i) text += (i > 0 ? ", " : "") + texts[i];
  return text;
}

struct PrintCase {
  const char* name;
  std::function<std::unique_ptr<AData>()> make;
  bool quote;
  // The indentation of continued lines. Level 2 puts four blanks before the second row of the 2x12
  // matrix.
  int level;
  std::string expected;
};

// Rows of a matrix go on lines of their own when they are long: twelve elements break, ten do not.
// A vector has no rows to separate and stays on one line at any of the lengths here. The comma and
// blank are written before the line break.
const PrintCase kPrintCases[] = {
    {"undefined", [] { return MakeData<AIntData>(kUndefined); }, true, 0, ""},
    {"int scalar", [] { return MakeData<AIntData>(kScalar, {"3"}); }, true, 0, "3"},
    {"double scalar", [] { return MakeData<AFloatData>(kScalar, {"3.5"}); }, true, 0, "3.5"},
    {"whole double", [] { return MakeData<AFloatData>(kScalar, {"3"}); }, true, 0, "3.0"},
    {"vector", [] { return MakeData<AIntData>(k3, Count(1, 3)); }, true, 0, "{1, 2, 3}"},
    {"2x3",
     [] {
       return MakeData<AIntData>(std::vector<int32_t>{2, 3}, Count(1, 6));
     },
     true, 0, "{{1, 2, 3}, {4, 5, 6}}"},
    {"long vector stays on one line", [] { return MakeData<AIntData>(std::vector<int32_t>{12}, Count(1, 12)); }, true,
     2, "{" + Join(Count(1, 12)) + "}"},
    {"2x12 breaks rows",
     [] {
       return MakeData<AIntData>(std::vector<int32_t>{2, 12}, Count(1, 24));
     },
     true, 0, "{{" + Join(Count(1, 12)) + "}, \n{" + Join(Count(13, 24)) + "}}"},
    {"2x12 indented",
     [] {
       return MakeData<AIntData>(std::vector<int32_t>{2, 12}, Count(1, 24));
     },
     true, 2, "{{" + Join(Count(1, 12)) + "}, \n    {" + Join(Count(13, 24)) + "}}"},
    {"2x10 stays on one line",
     [] {
       return MakeData<AIntData>(std::vector<int32_t>{2, 10}, Count(1, 20));
     },
     true, 1, "{{" + Join(Count(1, 10)) + "}, {" + Join(Count(11, 20)) + "}}"},
    {"quoted strings",
     [] {
       // The second text contains a quote, which is written unescaped in both the quoted and the
       // bare form.
       return MakeData<AStringData>(std::vector<int32_t>{2}, {"a", "b\"c"});
     },
     true, 0, R"({"a", "b"c"})"},
    {"bare strings",
     [] {
       return MakeData<AStringData>(std::vector<int32_t>{2}, {"a", "b\"c"});
     },
     false, 0, R"({a, b"c})"},
};

TEST(ValueData, PrintElementsWritesNestedBraces) {
  for (const PrintCase& c : kPrintCases) {
    SCOPED_TRACE(c.name);
    // The data is made inside the loop, so the table holds only functions and no data objects
    // exist before the test runs.
    auto data = c.make();
    EXPECT_EQ(Printed(*data, c.quote, c.level), c.expected);
  }
}

struct EqualCase {
  const char* name;
  // The two sides are built by separate functions, so equality cannot follow from comparing one
  // object with itself.
  std::function<std::unique_ptr<AData>()> a;
  std::function<std::unique_ptr<AData>()> b;
  bool equal;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::unique_ptr<AData> NaNVector() {
  // Only the first element comes from text. The second starts at its default and is then set to
  // NaN directly.
  auto data = MakeData<AFloatData>(std::vector<int32_t>{2}, {"1"});
  data->SetDouble(kNaN, 1);
  return data;
}

const EqualCase kEqualCases[] = {
    {"same ints", [] { return MakeData<AIntData>(k3, Count(1, 3)); },
     [] { return MakeData<AIntData>(k3, Count(1, 3)); }, true},
    {"one int differs", [] { return MakeData<AIntData>(k3, Count(1, 3)); },
     [] {
       return MakeData<AIntData>(k3, {"1", "2", "4"});
     },
     false},
    {"[2] and [1][2]", [] { return MakeData<AIntData>(std::vector<int32_t>{2}, Count(1, 2)); },
     [] {
       return MakeData<AIntData>(std::vector<int32_t>{1, 2}, Count(1, 2));
     },
     false},
    {"int 1 and double 1.0", [] { return MakeData<AIntData>(kScalar, {"1"}); },
     [] { return MakeData<AFloatData>(kScalar, {"1"}); }, false},
    {"0.0 and -0.0", [] { return MakeData<AFloatData>(kScalar, {"0"}); },
     [] { return MakeData<AFloatData>(kScalar, {"-0.0"}); }, true},
    {"strings interned at different times", [] { return MakeData<AStringData>(kScalar, {"abc"}); },
     [] { return MakeData<AStringData>(kScalar, {std::string("ab") + "c"}); }, true},
    {"both undefined", [] { return MakeData<AIntData>(kUndefined); }, [] { return MakeData<AIntData>(kUndefined); },
     true},
    {"both open", [] { return MakeData<AIntData>(std::vector<int32_t>{-1}); },
     [] { return MakeData<AIntData>(std::vector<int32_t>{-1}); }, true},
    {"undefined and scalar", [] { return MakeData<AIntData>(kUndefined); }, [] { return MakeData<AIntData>(kScalar); },
     false},
};

TEST(ValueData, EqualityNeedsTypeShapeAndEveryElement) {
  for (const EqualCase& c : kEqualCases) {
    SCOPED_TRACE(c.name);
    auto a = c.a();
    auto b = c.b();
    // Both orders are tried, since the comparison must not depend on which side is asked.
    EXPECT_EQ(a->IsEqual(*b), c.equal);
    EXPECT_EQ(b->IsEqual(*a), c.equal);
    EXPECT_EQ(a->IsNotEqual(*b), !c.equal);
  }
  // Comparing one object with itself rules out a shortcut that answers true for equal addresses.
  auto nan = NaNVector();
  EXPECT_FALSE(nan->IsEqual(*nan));  // a NaN equals nothing, not even itself
}

struct PositionCase {
  Shape shape;
  int index;
  const char* text;
};

// The position comes from dividing by the strides in turn. For 23 in [2][3][4], 23 / 12 is 1 with
// 11 left, 11 / 4 is 2 with 3 left, which gives [1][2][3]. A scalar has no brackets at all.
const PositionCase kPositionCases[] = {
    {std::vector<int32_t>{3, 2}, 5, "[2][1]"},
    {std::vector<int32_t>{3, 2}, 4, "[2][0]"},
    {std::vector<int32_t>{4}, 2, "[2]"},
    {std::vector<int32_t>{2, 3, 4}, 23, "[1][2][3]"},
    {kScalar, 0, ""},
};

TEST(ValueData, ElementPositionsPrintOneBracketPairPerDimension) {
  for (const PositionCase& c : kPositionCases) {
    SCOPED_TRACE(c.text);
    auto data = MakeData<AIntData>(c.shape);
    EXPECT_EQ(data->IndexText(c.index), c.text);
  }
  auto matrix = MakeData<AIntData>(std::vector<int32_t>{3, 2});
  // One position object answers for several elements, so nothing of an earlier answer may show in
  // a later one.
  ADataPosition position(*matrix, 1);
  EXPECT_EQ(position.GetText(1), "[0][1]");
  EXPECT_EQ(position.GetText(4), "[2][0]");
  // The indices belong to the last GetText call, which asked for element 4.
  EXPECT_EQ(position.GetIndices(), (std::vector<int32_t>{2, 0}));
  std::string text;
  const int32_t indices[] = {1, 0};
  AppendIndexText(text, indices, 2);
  EXPECT_EQ(text, "[1][0]");
}

// Storage that cannot grow past four elements, as when memory runs out.
class ARationedData final : public ADataTemplate<double, kAFloatDataCode> {
 public:
  // Large enough for the [2][2] copy at the end of the growth test, too small for each growth
  // tried before it.
  static constexpr int kRoom = 4;
  // The limit is checked before the base class runs, so a refused request has not touched the
  // storage. What the test sees afterwards depends only on the order of steps in the reshaping
  // methods.
  void ResizeElements(int oldCount, int newCount) override {
    if (newCount > kRoom) throw std::bad_alloc();
    ADataTemplate::ResizeElements(oldCount, newCount);
  }
  void ElementToString(std::string& out, int index, const ANumberStyle*, bool) const override {
    // The cast to int prints 5 instead of 5.000000, so the expected texts stay short. It suits
    // only the whole numbers used here.
    out += std::to_string(static_cast<int>(elements_[index]));
  }
  bool ParseElement(std::string_view text, int index) override {
    // std::stod throws on text that is no number, so this returns true or does not return.
    elements_[index] = std::stod(std::string(text));
    return true;
  }
  // The same class again, so that data made from this one has the same limit.
  std::unique_ptr<AData> CreateEmpty() const override { return std::make_unique<ARationedData>(); }
  std::unique_ptr<AData> CreateForExpression(AExpression3Gen*) const override { return CreateEmpty(); }
};

struct GrowthCase {
  const char* name;
  // Each way of growing has its own code path and must keep the old state by itself.
  std::function<void(AData&)> grow;
};

// A reshape whose allocation fails leaves the old shape with the old
// elements, so the data stays usable; the shape used to be taken first,
// and the next reshape stopped the program on the mismatch.
TEST(ValueData, FailedGrowthKeepsShapeAndElements) {
  // Exactly four elements, the most that still fit.
  const auto big = MakeData<ARationedData>(std::vector<int32_t>{2, 2}, {"5", "6", "7", "8"});
  // Stacking two of these needs six elements, so the items are valid and only the allocation
  // fails.
  const auto row = MakeData<ARationedData>(std::vector<int32_t>{3});
  const GrowthCase cases[] = {
      {"SetDimensions", [](AData& d) { d.SetDimensions(Terminated({5}).data()); }},
      {"SetDimension", [](AData& d) { d.SetDimension(3, 1); }},
      {"SetScalarCount", [](AData& d) { d.SetScalarCount(9); }},
      {"Stack",
       [&](AData& d) {
         d.Stack({row.get(), row.get()});
       }},
  };
  for (const GrowthCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto data = MakeData<ARationedData>(std::vector<int32_t>{2}, {"1", "2"});
    // The requests are for 5, 6, 9 and 6 elements: adding an extent of 3 to [2] makes [2][3].
    EXPECT_THROW(c.grow(*data), std::bad_alloc);
    EXPECT_EQ(ShapeText(*data), "[2]");
    EXPECT_EQ(ElementsText(*data), "1 2");
    // A further reshape after the failure. It works only if the shape still matches the number of
    // stored elements.
    data->CopyFrom(*big);
    EXPECT_EQ(ShapeText(*data), "[2][2]");
    EXPECT_EQ(ElementsText(*data), "5 6 7 8");
  }
}

// Scalars keep their element in the data record itself; growing past one
// element moves the elements to a heap block, and reshaping keeps the
// leading elements. A std::vector run through the same sizes is the
// reference.
TEST(ValueData, ElementsKeepTheirValuesAcrossEveryResize) {
  // The steps cross between none, one and several elements in both directions and also repeat a
  // size, so each change between record and heap block occurs.
  const int sizes[] = {0, 1, 1, 2, 1, 5, 3, 0, 1, 4, 9, 33, 2, 0};
  AFloatData data;
  AIntData integers;
  std::vector<double> reference;
  for (const int size : sizes) {
    SCOPED_TRACE(size);
    data.SetDimensions(Terminated({size}).data());
    integers.SetDimensions(Terminated({size}).data());
    // std::vector keeps the leading elements and sets new ones to zero, which is the rule expected
    // of the data.
    reference.resize(static_cast<size_t>(size));
    // The loops below index up to size, so a wrong count must stop the test before they read past
    // the storage.
    ASSERT_EQ(data.GetNumberOfElements(), size);
    // What was there stays; new elements are zero, as in the reference.
    for (int i = 0; i < size; ++i) {
      EXPECT_EQ(data.GetDoubleData()[i], reference[static_cast<size_t>(i)]);
      EXPECT_EQ(integers.GetIntData()[i], static_cast<int>(reference[static_cast<size_t>(i)]));
    }
    for (int i = 0; i < size; ++i) {
      // The values name their round: size 5 writes 500 to 504, and the following size 3 must find
      // 500 to 502. A value from the wrong round or place is recognized at once.
      reference[static_cast<size_t>(i)] = 100.0 * size + i;
      data.SetDouble(reference[static_cast<size_t>(i)], i);
      integers.SetInt(100 * size + i, i);
    }
  }
  // A copy of a long and of a scalar datum.
  AFloatData copy;
  // The count is set before the values, because SetScalarCount resets the elements.
  data.SetScalarCount(40);
  for (int i = 0; i < 40; ++i) data.SetDouble(i * 0.5, i);
  copy.CopyFrom(data);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(copy.GetDoubleData()[i], i * 0.5);
  // The source falls back to one default element, so the copy has to shrink from forty elements to
  // one.
  data.SetScalarCount(1);
  copy.CopyFrom(data);
  ASSERT_EQ(copy.GetNumberOfElements(), 1);
  EXPECT_EQ(copy.GetDoubleData()[0], 0.0);
}

// The short lists of the object model against std::vector: the same
// operations leave the same elements, within the inline room and past it.
TEST(InlineVector, BehavesAsAVectorOfItsElements) {
  struct Step {
    char op;  // p push_back, f insert at front, m insert in the middle, e erase at, c clear
    // The element to add, or for an erase the position. Clearing ignores it.
    int value;
  };
  // The second element fills the inline room and the third leaves it. After the clear the list
  // passes the same border again. Erase positions are valid for the list at that step: the last
  // erase removes index 3 of 8, 11, 9, 10.
  const Step steps[] = {{'p', 1}, {'p', 2}, {'f', 3}, {'m', 4}, {'e', 1},  {'p', 5},  {'f', 6}, {'c', 0},
                        {'p', 7}, {'e', 0}, {'f', 8}, {'p', 9}, {'p', 10}, {'m', 11}, {'e', 3}, {'p', 12}};
  AInlineVector<int, 2> vector;
  std::vector<int> reference;
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(1, step.op) + std::to_string(step.value));
    switch (step.op) {
      case 'p':
        vector.push_back(step.value);
        reference.push_back(step.value);
        break;
      case 'f':
        // The returned iterator has to point at the new element even when the insert moved
        // everything to a larger block.
        EXPECT_EQ(*vector.insert(vector.begin(), step.value), step.value);
        reference.insert(reference.begin(), step.value);
        break;
      case 'm':
        // The middle is half the size rounded down, so with three elements the new one goes to
        // index 1. The reference uses the same position.
        vector.insert(vector.begin() + vector.size() / 2, step.value);
        reference.insert(reference.begin() + static_cast<std::ptrdiff_t>(reference.size() / 2), step.value);
        break;
      case 'e':
        vector.erase(vector.begin() + step.value);
        reference.erase(reference.begin() + step.value);
        break;
      case 'c':
        vector.clear();
        reference.clear();
        break;
    }
    ASSERT_EQ(std::vector<int>(vector.begin(), vector.end()), reference);
    EXPECT_EQ(vector.empty(), reference.empty());
    // front and back of an empty std::vector are undefined, so both are asked only when there is
    // an element.
    if (!reference.empty()) {
      EXPECT_EQ(vector.front(), reference.front());
      EXPECT_EQ(vector.back(), reference.back());
    }
  }
  // The size itself is the first index past the end.
  EXPECT_THROW(vector.at(vector.size()), std::out_of_range);
  // An element of the vector pushed onto it while it grows.
  AInlineVector<int, 1> one;
  // With room for one element, the very next push has to grow.
  one.push_back(41);
  // The argument refers into the storage that this push replaces. Its value has to be taken before
  // the old elements are moved or released.
  one.push_back(one[0]);
  one.push_back(one[1]);
  EXPECT_EQ(std::vector<int>(one.begin(), one.end()), (std::vector<int>{41, 41, 41}));
}

}  // namespace
