// Typed data: the six data classes with their codes, sizes and defaults,
// element texts and parse rules, quoting of string elements, and the
// elements that point at script objects.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "DataTestSupport.h"
#include "VynScript/Parser/DataObjectAccess.h"
#include "VynScript/Parser/DataText.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/PatternLexer.h"
#include "VynScript/Parser/TypedData.h"

namespace {

// Stand-ins for the script classes, which this library only points at. They
// have names of their own: the binary links the script core, whose classes
// of the real names would replace a stand-in's members at link time.
struct StandInState {
  std::string name;
};
struct StandInObject {
  std::string completeName;
};
VynEnumState* State(StandInState& state) { return reinterpret_cast<VynEnumState*>(&state); }
VynObject* Object(StandInObject& object) { return reinterpret_cast<VynObject*>(&object); }
const StandInObject& StandIn(const VynObject& object) { return reinterpret_cast<const StandInObject&>(object); }

using osmira::test::ElementsText;
using osmira::test::MakeData;
using osmira::test::Printed;
using osmira::test::Shape;
using osmira::test::Terminated;

// An extent list that is present but empty means no dimensions and exactly one element.
const Shape kScalar = std::vector<int32_t>{};
// CreateForExpression wants an expression node. These tests look only at the class, owner, shape
// and state list of the result, so null is enough.
AExpression3Gen* const kNode = nullptr;

/// The script core's side of the data hooks, over the stand-ins above.
class FakeObjectAccess : public ADataObjectAccess {
 public:
  std::string_view GetStateName(const VynEnumState& state) const override {
    return reinterpret_cast<const StandInState&>(state).name;
  }
  std::string GetCompleteName(const VynObject& object) const override { return StandIn(object).completeName; }
  // Names are compared whole and case-sensitively, and the first match wins. The null for an
  // unknown name is what lets ParseElement refuse "Main.Model.Nothing".
  VynObject* FindObject(std::string_view name) const override {
    for (VynObject* object : objects) {
      if (StandIn(*object).completeName == name) return object;
    }
    return nullptr;
  }
  // The refusal comes before UpdRecord, so a refused name leaves the record as it was. For
  // "walk.txt" the complete path becomes "/models/walk.txt", and the other two fields hold the
  // bare name. The file handle is not touched here, so the closing that
  // FileRecordsNeverShareAHandle expects has to happen outside this function.
  bool SetFileName(AFileData& data, std::string_view name, int index) const override {
    if (name == "refused") return false;
    TFileData& record = data.UpdRecord(index);
    record.localName = ACollectedStr::Get(name);
    record.completeLocalPath = ACollectedStr::Get("/models/" + std::string(name));
    record.relativeLocalPath = ACollectedStr::Get(name);
    return true;
  }
  // Not owned: SetUp fills this with addresses of the fixture's own members.
  std::vector<VynObject*> objects;
};

/// Installs the fake access for one test and removes it afterwards.
class ObjectDataTest : public ::testing::Test {
 protected:
  // The access is registered through one global pointer, so it has to be in place before a test
  // body parses or prints a state, object or file.
  void SetUp() override {
    access_.objects = {Object(seg1_), Object(seg2_)};
    SetDataObjectAccess(&access_);
  }
  // The global would otherwise keep pointing into a destroyed fixture, and
  // ObjectElementsWithoutAccessPrintEmptyAndRefuseText would fail its first assertion.
  void TearDown() override { SetDataObjectAccess(nullptr); }

  FakeObjectAccess access_;
  StandInState off_{"Off"};
  StandInState on_{"On"};
  // The list travels as a bare pointer without a length, so the closing null is its only end mark.
  // That is why GetAllowedState answers null for index 2 and for index 7 alike.
  VynEnumState* const switchStates_[3] = {State(off_), State(on_), nullptr};
  StandInObject seg1_{"Main.Model.Seg1"};
  StandInObject seg2_{"Main.Model.Seg2"};
};

struct TypeCase {
  // A factory rather than an object, so that each run starts with data that has neither shape nor
  // storage.
  std::function<std::unique_ptr<AData>()> make;
  TDataTypeCode code;
  const char* typeName;
  int elementSize;
  // Several classes answer kIADataOther, so this value cannot tell enumerations, files and object
  // pointers apart. The type code can.
  int pluginType;
  // The test wraps this text in braces: "0.0" is expected as "{0.0}", and the empty text of a
  // state or object that is not set as "{}".
  const char* defaultPrinted;  // one element, quoted print
};

// Sizes of pointer-like elements are written with sizeof, so they follow the platform. An object
// pointer element takes two pointers.
const TypeCase kTypeCases[] = {
    {[] { return std::make_unique<AFloatData>(); }, kAFloatDataCode, "VynFloat", 8, IOsmira::kIADataDouble, "0.0"},
    {[] { return std::make_unique<AIntData>(); }, kAIntDataCode, "VynInt", 4, IOsmira::kIADataInt, "0"},
    {[] { return std::make_unique<AEnumData>(); }, kAEnumDataCode, "VynEnum", sizeof(void*), IOsmira::kIADataOther, ""},
    {[] { return std::make_unique<AStringData>(); }, kAStringDataCode, "VynString", sizeof(ACollectedStr),
     IOsmira::kIADataString, "\"\""},
    {[] { return std::make_unique<AFileData>(); }, kAFileDataCode, "VynFile", sizeof(TFileData), IOsmira::kIADataOther,
     "\"\""},
    {[] { return std::make_unique<AObjectPtrData>(); }, kAObjectPtrDataCode, "VynObjectPtr", 2 * sizeof(void*),
     IOsmira::kIADataOther, ""},
};

// The order of the checks matters: the storage is tested for null first, then a shape is set, and
// only then do the accessors have a block to hand out.
TEST(TypedData, EachClassHasItsCodeNameSizeAndDefault) {
  for (const TypeCase& c : kTypeCases) {
    SCOPED_TRACE(c.typeName);
    auto data = c.make();
    EXPECT_EQ(data->GetTypeCode(), c.code);
    EXPECT_STREQ(data->GetTypeName(), c.typeName);
    EXPECT_STREQ(AData::TypeNameOf(c.code), c.typeName);
    EXPECT_EQ(data->GetElementSize(), c.elementSize);
    EXPECT_EQ(data->GetType(), c.pluginType);
    EXPECT_EQ(data->GetElements(), nullptr);  // no storage before a shape
    // One dimension of extent 1 instead of a scalar, because a scalar prints without braces.
    data->SetDimensions(Terminated({1}).data());
    EXPECT_EQ(Printed(*data), std::string("{") + c.defaultPrinted + "}");
    // Exactly the block accessor of the type hands out the block.
    void* block = data->GetElements();
    // With a null block, an accessor of the wrong type that answers null would compare equal
    // below, so the test must stop here.
    ASSERT_NE(block, nullptr);
    // Comparing two truth values tests both directions: the matching accessor must give the block,
    // and the others must not.
    EXPECT_EQ(data->GetDoubleData() == block, c.code == kAFloatDataCode);
    EXPECT_EQ(data->GetIntData() == block, c.code == kAIntDataCode);
    EXPECT_EQ(static_cast<void*>(data->GetEnumData()) == block, c.code == kAEnumDataCode);
    EXPECT_EQ(data->GetStringData() == block, c.code == kAStringDataCode);
    EXPECT_EQ(data->GetFileData() == block, c.code == kAFileDataCode);
    EXPECT_EQ(data->GetObjectPtrData() == block, c.code == kAObjectPtrDataCode);
    // Made from a data object: the same class, without owner or shape.
    for (const auto& made : {data->CreateEmpty(), data->CreateForExpression(kNode)}) {
      EXPECT_EQ(made->GetTypeCode(), c.code);
      EXPECT_EQ(made->GetOwner(), nullptr);
      EXPECT_EQ(made->GetDimensions(), ADimensions::Undefined());
    }
  }
}

// Growth has to construct real defaults. A string element that was merely zeroed memory could not
// be relied on to read as the empty text.
TEST(TypedData, GrownElementsHoldTheDefault) {
  AIntData ints;
  ints.SetDimensions(Terminated({3}).data());
  EXPECT_EQ(ElementsText(ints), "0 0 0");
  AStringData strings;
  strings.SetDimensions(Terminated({2}).data());
  const char* text = nullptr;
  EXPECT_EQ(strings.GetString(text, 1), IOsmira::kDataOk);
  EXPECT_STREQ(text, "");
  // The default is the pool's own empty entry, so a handle comparison is enough.
  EXPECT_EQ(strings.GetElement(0), ACollectedStr::GetEmpty());
  ACollectedStr handle;
  // Both ends are probed: for two elements, -1 and 2 are the nearest indices outside.
  EXPECT_EQ(strings.GetAt(handle, -1), IOsmira::kDataIndexOutOfRange);
  EXPECT_EQ(strings.GetAt(handle, 2), IOsmira::kDataIndexOutOfRange);
  EXPECT_EQ(strings.SetAt(ACollectedStr::Get("x"), 2), IOsmira::kDataIndexOutOfRange);
}

// Elements kept in a block their owner gives: the data reads and writes
// there, never frees it, and growth moves the elements out again while a
// shrink and a regrowth within the block stay in it.
TEST(TypedData, GivenStorageHoldsTheElementsUntilTheyOutgrowIt) {
  // One element starts out inside the data record and three start out in a heap block, so both
  // ways into the given block are covered.
  for (const int count : {1, 3}) {
    SCOPED_TRACE(count);
    // Four entries while at most three are used. The -1.0 left in the rest would reveal a write
    // past the elements.
    double block[4] = {-1.0, -1.0, -1.0, -1.0};
    {
      AFloatData data;
      data.SetDimensions(Terminated({count}).data());
      for (int i = 0; i < count; ++i) data.SetDouble(1.0 + i, i);
      // The values were set before the call, so finding them in the block shows that the switch
      // carries the elements over.
      data.UseGivenStorage(block);
      EXPECT_TRUE(data.IsGivenStorage());
      EXPECT_EQ(data.GetDoubleData(), block);
      for (int i = 0; i < count; ++i) EXPECT_EQ(block[i], 1.0 + i);
      EXPECT_EQ(block[count], -1.0);
      // A write through the block is read through the data, and then the other way round. A
      // second, private copy of the elements would fail one of the two.
      block[count - 1] = 9.0;
      EXPECT_EQ(data.At(count - 1), 9.0);
      data.SetDouble(7.0, 0);
      EXPECT_EQ(block[0], 7.0);
      data.UseGivenStorage(block);  // again: nothing moves
      EXPECT_EQ(block[0], 7.0);
      // For count 3 the block holds 7, 2, 9 here. Shrinking to two and growing back must give 7,
      // 2, 0: the dropped 9 may not reappear although its memory was never left.
      if (count > 1) {
        data.SetDimensions(Terminated({count - 1}).data());
        data.SetDimensions(Terminated({count}).data());
        EXPECT_EQ(data.GetDoubleData(), block);
        EXPECT_EQ(ElementsText(data), "7.0 2.0 0.0");
      }
      // Two more than the block was given for, so the elements have to move out. Element 0 comes
      // along as 7.0, and the new last one is 0.0.
      data.SetDimensions(Terminated({count + 2}).data());
      EXPECT_FALSE(data.IsGivenStorage());
      EXPECT_NE(data.GetDoubleData(), block);
      EXPECT_EQ(data.At(0), 7.0);
      EXPECT_EQ(data.At(count + 1), 0.0);
      // Written after the move, so it must not reach the block. The check behind the scope still
      // expects 7.0 there.
      data.SetDouble(5.0, 0);
    }
    // The data grew out and was destroyed; the block stayed the caller's.
    EXPECT_EQ(block[0], 7.0);
    EXPECT_EQ(block[3], -1.0);
  }
}

enum Kind { kInt, kDouble, kString };

struct ParseCase {
  Kind kind;
  // Also the trace label of the row.
  const char* text;
  bool accepted;
  // A refused text must leave the element alone, which shows as "5" or "5.0".
  const char* stored;  // element text afterwards; the element starts as 5
};

// A number at the start is taken and what follows is ignored, so "12abc" gives 12 and "7.9" gives
// 7. A zero counts only when nothing but blanks follow: "0;" and "0x1" are refused, while an empty
// text is accepted as zero. Integers beyond the range stop at its ends, and a double that is too
// large becomes infinite.
const ParseCase kParseCases[] = {
    {kInt, "7", true, "7"},
    {kInt, "7.9", true, "7"},
    {kInt, "12abc", true, "12"},
    {kInt, " -3", true, "-3"},
    {kInt, "", true, "0"},
    {kInt, "0 \t", true, "0"},
    {kInt, "0;", false, "5"},
    {kInt, "x7", false, "5"},
    {kInt, "abc", false, "5"},
    {kInt, "0x1", false, "5"},
    {kInt, "99999999999", true, "2147483647"},
    {kInt, "-99999999999", true, "-2147483648"},
    {kDouble, "2.5e3", true, "2500.0"},
    {kDouble, "1.5 m", true, "1.5"},
    {kDouble, "0 ", true, "0.0"},
    {kDouble, "", true, "0.0"},
    {kDouble, "1e400", true, "inf"},
    {kDouble, "-inf", true, "-inf"},
    {kDouble, "zero", false, "5.0"},
    {kDouble, "0x10", false, "5.0"},
    {kDouble, "0.0e0x", false, "5.0"},
    {kString, "abc", true, "abc"},
    {kString, "", true, ""},
    {kString, " \"quoted\" ", true, " \"quoted\" "},
};

TEST(TypedData, ParseElementFollowsTheReadRulesOfEachType) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.text);
    std::unique_ptr<AData> data;
    // Each row gets fresh data, since an element left over from an earlier row would hide a
    // refusal that still wrote something.
    if (c.kind == kInt) data = MakeData<AIntData>(kScalar, {"5"});
    if (c.kind == kDouble) data = MakeData<AFloatData>(kScalar, {"5"});
    if (c.kind == kString) data = MakeData<AStringData>(kScalar, {"5"});
    EXPECT_EQ(data->ParseElement(c.text, 0), c.accepted);
    EXPECT_EQ(ElementsText(*data), c.stored);
  }
  // NaN compares unequal to everything, so it is tested with isnan instead of through the table.
  AFloatData nan;
  nan.SetScalarCount(1);
  EXPECT_TRUE(nan.ParseElement("nan", 0));
  EXPECT_TRUE(std::isnan(nan.GetDoubleData()[0]));
}

struct NumberCase {
  // The sign carries meaning: 8 keeps eight significant digits, while -1 prints 1234 as "1e+03".
  int digits;  // 99: no style (the exact form)
  double value;
  const char* text;
};

// A whole number gets ".0" unless it is in exponent form, and minus zero loses its sign. The exact
// form uses 17 significant digits, enough to restore any double, so 0.1 shows its stored value.
const NumberCase kNumberCases[] = {
    {8, 3, "3.0"},
    {8, 0.25, "0.25"},
    {8, -0.0, "0.0"},
    {8, 123456789, "1.2345679e+08"},
    {8, -2, "-2.0"},
    {-1, 1234, "1e+03"},
    {99, 0.1, "0.10000000000000001"},
    {99, 1e300, "1.0000000000000001e+300"},
};

TEST(TypedData, DoublesPrintInTheNumberStyleAndIntsAsDecimal) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(c.text);
    AFloatData data;
    data.SetScalarCount(1);
    data.SetDouble(c.value, 0);
    const AGeneralNumberStyle style(c.digits);
    std::string text;
    // The style is built for each row, but row value 99 passes null in its place, which selects
    // the exact form.
    data.ElementToString(text, 0, c.digits == 99 ? nullptr : &style, true);
    EXPECT_EQ(text, c.text);
  }
  auto ints = MakeData<AIntData>(std::vector<int32_t>{2}, {"-12", "40"});
  EXPECT_EQ(Printed(*ints, false), "{-12, 40}");
}

// The expected quoted form is the text with one quote added at each end and nothing else changed.
struct QuoteCase {
  const char* text;
  const char* quoted;
  bool readsBack;  // the quoted form is one string token holding the text
};

// A string is written between quotes as it is: no escapes, so backslashes
// stay; a text with a quote, tab or line break cannot read back.
const QuoteCase kQuoteCases[] = {
    {"abc", R"("abc")", true},
    {"", R"("")", true},
    {R"(C:\Data\new\t1.txt)", R"("C:\Data\new\t1.txt")", true},
    {R"(\\server\share\\dir\)", R"("\\server\share\\dir\")", true},
    {"say \"hi\"", "\"say \"hi\"\"", false},
    {"two\nlines", "\"two\nlines\"", false},
    {"tab\there", "\"tab\there\"", false},
    {"cr\r", "\"cr\r\"", false},
};

TEST(TypedData, QuotedStringsAreWrittenAsTheyAreAndReadBack) {
  // A table of one pattern, ended by a null entry. Code 1 is what Match must answer below.
  auto lexer = [] {
    const APatternTableEntry table[] = {{kQuotedTextPattern, 1}, {nullptr, 0}};
    return APatternLexer::Build(table);
  }();
  for (const QuoteCase& c : kQuoteCases) {
    SCOPED_TRACE(c.quoted);
    auto data = MakeData<AStringData>(kScalar, {c.text});
    std::string quoted;
    data->ElementToString(quoted, 0, nullptr, true);
    EXPECT_EQ(quoted, c.quoted);
    std::string bare;
    data->ElementToString(bare, 0, nullptr, false);
    EXPECT_EQ(bare, c.text);
    // CanQuoteText has to predict the outcome, so it is checked for the rows that cannot be read
    // back as well.
    EXPECT_EQ(CanQuoteText(c.text), c.readsBack);
    if (!c.readsBack) continue;
    // The printed form is one string token and reads back unchanged.
    const char* cursor = quoted.c_str();
    const char* start = nullptr;
    int length = 0;
    EXPECT_EQ(lexer->Match(cursor, start, length), 1);
    // The token must span the whole text. A text ending in a backslash is the hard row: were the
    // backslash an escape, the closing quote would not end the token.
    EXPECT_EQ(length, static_cast<int>(quoted.size()));
    std::string read;
    ASSERT_TRUE(ReadQuotedText(quoted, read));
    EXPECT_EQ(read, c.text);
  }
}

struct ReadQuotedCase {
  const char* quoted;
  bool ok;
  // Not compared when the text is refused.
  const char* text;
};

// A lone quote cannot be both the opening and the closing one, and a quote inside ends the text
// early. A backslash before the last quote is ordinary text.
const ReadQuotedCase kReadQuotedCases[] = {
    {R"("..\Data\walk.txt")", true, R"(..\Data\walk.txt)"},
    {R"("a\\b")", true, R"(a\\b)"},
    {R"("ends\")", true, R"(ends\)"},
    {R"("")", true, ""},
    {R"("abc)", false, ""},
    {R"(abc")", false, ""},
    {R"("a"b")", false, ""},
    {R"(")", false, ""},
};

TEST(TypedData, ReadQuotedTextRefusesWhatIsNotOneQuotedText) {
  for (const ReadQuotedCase& c : kReadQuotedCases) {
    SCOPED_TRACE(c.quoted);
    // A marker that a refusal must leave in place, so a partly read text would be noticed.
    std::string text = "unchanged";
    EXPECT_EQ(ReadQuotedText(c.quoted, text), c.ok);
    EXPECT_EQ(text, c.ok ? c.text : "unchanged");
  }
}

TEST(TypedData, EqualStringsShareTheirPooledText) {
  auto a = MakeData<AStringData>(kScalar, {"shared"});
  // Joined at run time, so the characters come from a different buffer than the literal above.
  auto b = MakeData<AStringData>(kScalar, {std::string("sha") + "red"});
  const char* ta = nullptr;
  const char* tb = nullptr;
  a->GetString(ta, 0);
  b->GetString(tb, 0);
  // This compares addresses, not characters: equal texts must lead to one pooled copy.
  EXPECT_EQ(ta, tb);
  // The write replaces the handle in one element. Data still holding the shared text must not
  // change with it.
  EXPECT_EQ(a->SetString("other", 0), IOsmira::kDataOk);
  EXPECT_FALSE(a->IsEqual(*b));
}

TEST_F(ObjectDataTest, EnumerationElementsReadAndPrintStateNames) {
  AEnumData data;
  // Names are looked up in this list, so it has to be set before the first ParseElement.
  data.SetAllowedStates(switchStates_);
  data.SetDimensions(Terminated({3}).data());
  EXPECT_EQ(Printed(data), "{, , }");  // grown elements hold no state yet
  EXPECT_TRUE(data.ParseElement("On", 0));
  EXPECT_TRUE(data.ParseElement("Off", 1));
  // Neither letter case nor a trailing blank is forgiven.
  EXPECT_FALSE(data.ParseElement("on", 2));
  EXPECT_FALSE(data.ParseElement("On ", 2));
  EXPECT_TRUE(data.ParseElement("On", 2));
  EXPECT_EQ(Printed(data), "{On, Off, On}");
  // The same address comes back: the list is referred to, not copied, and must outlive the data.
  EXPECT_EQ(data.GetEnumStates(), switchStates_);
  EXPECT_EQ(data.GetAllowedState(1), State(on_));
  EXPECT_EQ(data.GetAllowedState(2), nullptr);
  EXPECT_EQ(data.GetAllowedState(7), nullptr);

  // SetAt takes any state; the list is checked by assignment, not here.
  StandInState stray{"Stray"};
  EXPECT_EQ(data.SetAt(State(stray), 0), IOsmira::kDataOk);
  EXPECT_EQ(data.SetAt(State(on_), 3), IOsmira::kDataIndexOutOfRange);

  auto empty = data.CreateEmpty();
  // CreateEmpty hands the list on, whereas CreateForExpression starts with the empty one.
  EXPECT_EQ(empty->GetEnumStates(), switchStates_);
  auto result = data.CreateForExpression(kNode);
  EXPECT_EQ(result->GetEnumStates(), AEnumData::NoStates());
  result->SetScalarCount(1);
  EXPECT_FALSE(result->ParseElement("On", 0));  // the empty list accepts nothing
}

TEST_F(ObjectDataTest, EnumerationsAreEqualWhenEveryElementIsTheSameState) {
  AEnumData a;
  AEnumData b;
  AEnumData vector;
  for (AEnumData* d : {&a, &b}) {
    d->SetAllowedStates(switchStates_);
    d->SetDimensions(Terminated({}).data());
    d->SetAt(State(on_), 0);
  }
  // This holds the same state as the scalars but in shape [1], so only the shape can make the
  // comparison with a fail.
  vector.SetDimensions(Terminated({1}).data());
  vector.SetAt(State(on_), 0);
  EXPECT_TRUE(a.IsEqual(b));
  EXPECT_FALSE(a.IsEqual(vector));
  b.SetAt(State(off_), 0);
  EXPECT_FALSE(a.IsEqual(b));
}

TEST_F(ObjectDataTest, ObjectPointersPrintCompleteNamesAndResolveThem) {
  AObjectPtrData data;
  data.SetDimensions(Terminated({2}).data());
  EXPECT_EQ(Printed(data), "{, }");
  EXPECT_TRUE(data.ParseElement("Main.Model.Seg1", 0));
  EXPECT_TRUE(data.ParseElement("Main.Model.Seg2", 1));
  EXPECT_EQ(Printed(data), "{Main.Model.Seg1, Main.Model.Seg2}");
  // The refusal must leave Seg2 in element 1, as the next line checks. An empty text, by contrast,
  // is accepted and clears the pointer.
  EXPECT_FALSE(data.ParseElement("Main.Model.Nothing", 1));
  EXPECT_EQ(data.GetObjectPtrData()[1].object, Object(seg2_));
  EXPECT_TRUE(data.ParseElement("", 1));
  EXPECT_EQ(data.GetObjectPtrData()[1].object, nullptr);

  AObjectPtrData same;
  same.CopyFrom(data);
  EXPECT_TRUE(same.IsEqual(data));
  // Element 0 changes from Seg1 to Seg2 while the shape stays, so equality must look at the
  // objects themselves.
  same.SetAt(TObjectPtrData{Object(seg2_), nullptr}, 0);
  EXPECT_FALSE(same.IsEqual(data));
}

TEST_F(ObjectDataTest, FileElementsPrintQuotedRelativePaths) {
  AFileData data;
  data.SetDimensions(Terminated({2}).data());
  EXPECT_TRUE(data.ParseElement("walk.txt", 0));
  EXPECT_TRUE(data.ParseElement("my \"odd\" name.txt", 1));
  EXPECT_FALSE(data.ParseElement("refused", 1));
  // File elements keep their outer quotes even though quoting is turned off here. The refused name
  // left element 1 as it was.
  EXPECT_EQ(Printed(data, false), R"({"walk.txt", "my "odd" name.txt"})");  // nothing escaped
  EXPECT_EQ(data.At(0).completeLocalPath.Str(), "/models/walk.txt");

  AFileData other;
  other.SetDimensions(Terminated({2}).data());
  EXPECT_FALSE(other.IsEqual(data));  // same shape, other files
  other.CopyFrom(data);
  EXPECT_TRUE(other.IsEqual(data));
  AStringData strings;
  strings.SetDimensions(Terminated({2}).data());
  // Both have shape [2], so the element type alone decides.
  EXPECT_FALSE(data.IsEqual(strings));
}

TEST_F(ObjectDataTest, FileRecordsNeverShareAHandle) {
  AFileData data;
  data.SetScalarCount(1);
  data.UpdRecord(0).fileHandle = std::tmpfile();
  // If no temporary file could be opened, the null checks that follow would pass without testing
  // anything.
  ASSERT_NE(data.At(0).fileHandle, nullptr);
  {
    AFileData copy;
    copy.CopyFrom(data);
    // Two records holding one FILE pointer would both close it, so a copy starts without a handle.
    EXPECT_EQ(copy.At(0).fileHandle, nullptr);
  }  // the copy closes nothing of the original
  EXPECT_TRUE(data.ParseElement("renamed.txt", 0));
  EXPECT_EQ(data.At(0).fileHandle, nullptr);  // closed by the new name
}

TEST(TypedData, ObjectElementsWithoutAccessPrintEmptyAndRefuseText) {
  // Proves that no earlier fixture left its access installed, which the rest of the test depends
  // on.
  ASSERT_EQ(GetDataObjectAccess(), nullptr);
  StandInState on{"On"};
  VynEnumState* const states[] = {State(on), nullptr};
  AEnumData enums;
  enums.SetAllowedStates(states);
  enums.SetScalarCount(1);
  enums.SetAt(State(on), 0);
  EXPECT_EQ(Printed(enums), "{}");  // the state's name is not known
  EXPECT_FALSE(enums.ParseElement("On", 0));
  AObjectPtrData pointers;
  pointers.SetScalarCount(1);
  // Without access no name can be resolved, so text is refused instead of being stored as a null
  // object.
  EXPECT_FALSE(pointers.ParseElement("Main.Model.Seg1", 0));
  AFileData files;
  files.SetScalarCount(1);
  EXPECT_FALSE(files.ParseElement("walk.txt", 0));
}

}  // namespace
