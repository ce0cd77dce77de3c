/*
 * Guards the member documentation of the core and standard library classes: how many entries there
 * are, whether each is well formed, and what a look-up through the class chain answers. The two
 * class lists are expanded into kCoreClasses, which the first three tests walk; the others go
 * straight to chosen records and tables. Look-ups take an ancestor's text before a descendant's,
 * which is why repeated entries along a chain are rejected. The expected counts and texts are
 * literal, so an edit to the documentation has to be matched here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "VynScript/MemberDocTables.h"
#include "VynScript/RuntimeClass.h"
#include "VynStd/StdClassTable.h"

namespace {

/// Every class of the core's and the standard library's tables with its
/// table and its record.
struct CoreClassDocs {
  const char* name;
  // Table and record are held as functions and fetched when a test asks for them, so building this
  // array does not touch either of them.
  const MemberDocTable& (*table)();
  const VynRuntimeClass* (*record)();
};

// Each VYN_CLASS line of the included lists becomes one row: the class name as text, its table
// getter and a lambda for its record. The lambda captures nothing and so converts to a plain
// function pointer. Further macro arguments are ignored, and the macro must be defined before the
// includes.
#define VYN_CLASS(Name, ...) {#Name, &VynMemberDocs<Name>::Get, [] { return RuntimeClassOf(VynTypeTag<Name>{}); }},
const CoreClassDocs kCoreClasses[] = {
#include "VynScript/CoreClasses.def"
#include "VynStd/StdClasses.def"
};
#undef VYN_CLASS

// Shortens the look-up of a record by C++ type for the case tables below.
template <class T>
const VynRuntimeClass* Record() {
  return RuntimeClassOf(VynTypeTag<T>{});
}

// Builds the view from the stored length instead of searching for the terminator; the
// well-formedness test compares the two.
std::string_view Entry(const MemberDocEntry& e, bool text) {
  return text ? std::string_view(e.text, e.textLength) : std::string_view(e.name, e.nameLength);
}

TEST(MemberDocTables, CountsOverTheCoreClasses) {
  int tables = 0, functionTables = 0, entries = 0, functionEntries = 0, emptyTexts = 0;
  std::map<MemberDocKind, int> byKind;
  for (const CoreClassDocs& c : kCoreClasses) {
    const MemberDocTable& t = c.table();
    // Classes without documentation are left out, which is why 194 tables are counted among 290
    // classes.
    if (t.count == 0) continue;
    // Function classes are recognised by the first six characters of their name, so a class that
    // is not a function but starts with VynFun would be counted here too.
    const bool function = std::strncmp(c.name, "VynFun", 6) == 0;
    ++tables;
    entries += t.count;
    functionTables += function;
    functionEntries += function ? t.count : 0;
    for (int i = 0; i < t.count; ++i) {
      ++byKind[t.entries[i].kind];
      emptyTexts += t.entries[i].textLength == 0;
    }
  }
  EXPECT_EQ(std::size(kCoreClasses), 290u);
  EXPECT_EQ(tables, 194);
  EXPECT_EQ(entries, 981);
  EXPECT_EQ(functionTables, 93);
  EXPECT_EQ(functionEntries, 555);
  // The four kinds add up to the total: 919 + 11 + 14 + 37 = 981. A new entry changes the total
  // and one of these, and the empty count as well if it has no text.
  EXPECT_EQ(byKind[MemberDocKind::ObjectMember], 919);
  EXPECT_EQ(byKind[MemberDocKind::ExpectedMember], 11);
  EXPECT_EQ(byKind[MemberDocKind::ClassOperation], 14);
  EXPECT_EQ(byKind[MemberDocKind::EnumState], 37);
  EXPECT_EQ(emptyTexts, 414);
}

TEST(MemberDocTables, EntriesAreWellFormed) {
  std::set<std::string> classNames;
  // The names are gathered in a pass of their own because an ExpectedMember entry may refer to a
  // class that comes later in the list.
  for (const CoreClassDocs& c : kCoreClasses) classNames.insert(c.name);
  for (const CoreClassDocs& c : kCoreClasses) {
    const MemberDocTable& t = c.table();
    std::set<std::string_view> names;
    for (int i = 0; i < t.count; ++i) {
      const MemberDocEntry& e = t.entries[i];
      SCOPED_TRACE(std::string(c.name) + " " + std::string(Entry(e, false)));
      EXPECT_GT(e.nameLength, 0u);
      // Equal lengths also rule out a zero byte inside the literal, at which strlen would stop
      // early.
      EXPECT_EQ(std::strlen(e.name), e.nameLength);
      EXPECT_EQ(std::strlen(e.text), e.textLength);
      // A second entry of a name would never be found.
      EXPECT_TRUE(names.insert(Entry(e, false)).second);
      // Names and texts may hold printable ASCII and line feeds; tabs, carriage returns and bytes
      // from 0x7f up are refused.
      for (std::string_view s : {Entry(e, false), Entry(e, true)})
        for (char ch : s) EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7f)) << int(ch);
      if (e.kind == MemberDocKind::ExpectedMember) {
        // An expected member is named by its class, so the name must be one of the listed classes;
        // a misspelt or renamed class fails here.
        EXPECT_EQ(classNames.count(std::string(Entry(e, false))), 1u);
      }
    }
  }
}

// A text given by an ancestor hides the descendant's, so a repeated name and
// kind down the chain would be dead text.
TEST(MemberDocTables, NoClassRepeatsAnAncestorsEntry) {
  std::map<const VynRuntimeClass*, const MemberDocTable*> tableOf;
  // Keyed by record address, which lets the ancestry below lead back to the table of each class.
  for (const CoreClassDocs& c : kCoreClasses) tableOf[c.record()] = &c.table();
  for (const CoreClassDocs& c : kCoreClasses) {
    const VynRuntimeClass* record = c.record();
    const MemberDocTable& own = c.table();
    for (const VynRuntimeClass* ancestor : record->GetAncestry()) {
      // The ancestry contains the class itself, and comparing a table with itself would report
      // each of its entries as a repeat.
      if (ancestor == record) continue;
      // An ancestor outside the two lists gets a null pointer from operator[], and the loop
      // condition tests for it before reading the count.
      const MemberDocTable* t = tableOf[ancestor];
      for (int i = 0; t && i < t->count; ++i)
        for (int j = 0; j < own.count; ++j)
          EXPECT_FALSE(Entry(t->entries[i], false) == Entry(own.entries[j], false) &&
                       t->entries[i].kind == own.entries[j].kind)
              << c.name << " repeats " << Entry(own.entries[j], false) << " of " << ancestor->ClassName;
    }
  }
}

TEST(MemberDocTables, LookupThroughTheClassChain) {
  using K = MemberDocKind;
  struct Case {
    const VynRuntimeClass* record;
    const char* name;
    K kind;
    const char* expected;
  };
  // Rows with an empty expected text are as important as the others. \"Save Values\" is found from
  // VynMainFolder but not from its base VynFolder, \"pi\" does not match \"Pi\" or the prefix
  // \"p\", and \"Off\" is an EnumState but not an ObjectMember. Dotted names such as
  // \"Output.Abscissa.t\" are one whole key, apart from the entry \"Output\".
  const Case kCases[] = {
      {Record<VynMainFolder>(), "Dump", K::ClassOperation,
       "Object values are dumped to the application's standard output."},
      {Record<VynMainFolder>(), "Save Values", K::ClassOperation, "Operation for saving modified input variables."},
      {Record<VynFolder>(), "Save Values", K::ClassOperation, ""},
      {Record<VynSwitch>(), "Off", K::EnumState, "Off."},
      {Record<VynSwitch>(), "On", K::EnumState, "On."},
      {Record<VynSwitch>(), "Off", K::ObjectMember, ""},
      {Record<VynStdGlobalRoot>(), "pi", K::ObjectMember, "Pi = 3.141592653589793238462..."},
      {Record<VynStdGlobalRoot>(), "Pi", K::ObjectMember, ""},
      {Record<VynStdGlobalRoot>(), "p", K::ObjectMember, ""},
      {Record<VynTimeStudy>(), "t", K::ObjectMember, "Time."},
      {Record<VynTimeStudy>(), "Output.Abscissa.t", K::ObjectMember,
       "Time, the simulation abscissa. Time values recorded during the simulation."},
      {Record<VynTimeStudy>(), "Output", K::ObjectMember, "Folder of the output of the study."},
      {Record<VynChartSeriesFolder>(), "VynChartSerie", K::ExpectedMember, "Members holding data series definitions. "},
      {Record<VynOutputFolder>(), "Load data", K::ClassOperation,
       "Load an VYNDATA file which is typically having the extension *.vyndata.H5 to VynOutputFolder. "},
      {Record<VynFunEq>(), "EnumVarEnumVarFunction", K::ObjectMember, "Function for two Enum values."},
      {Record<VynFunNotEq>(), "EnumVarEnumVarFunction", K::ObjectMember, "Function for Enum values."},
      {Record<VynFunLinFilter>(), "z0", K::ObjectMember, "Initial condition vector."},
      {Record<VynFunLinFilter>(), "A", K::ObjectMember, "The filter denominator filter coefficients."},
      {Record<VynFunButterworthFilter>(), "Fs", K::ObjectMember, "The sample frequency of the data to be filtered."},
      {Record<VynFunSquareWaveThreshold>(), "T", K::ObjectMember, "The time vector."},
      {Record<VynFunSquareWaveThreshold>(), "Ts", K::ObjectMember, "The times at which transitions occur"},
      {Record<VynFunEx>(), "VynFunExMonoBase", K::ExpectedMember,
       "Instances of the function are defined by means of objects of VynFunEXMonoBase-derived classes."},
      {Record<VynFunEx>(), "VynFunExMonoBase", K::ObjectMember, ""},
      {Record<VynFunCos>(), "FloatFunction", K::ObjectMember, ""},
      {Record<VynFunWarn>(), "MonoFunctionStringUserMsg", K::ObjectMember, "MonoFunctionStringUserMsg."},
      {Record<VynFunTransitionType>(), "TransitionEnd", K::ObjectMember,
       "The transition is finished at the specified time."},
      {Record<VynFunTransitionType>(), "TransitionEnd", K::EnumState, ""},
      {Record<VynFunTransform3DLin>(), "UpdFunData", K::ObjectMember,
       "Update counter and control variable for dependencies, for instance handling dependencies in PreTransforms."},
      {Record<VynProjectModelViewDefinition>(), "Select", K::ObjectMember,
       "Switches for whether to make all visible drawing objects of the drawing groups appear as selected."},
      // Data files: the base's members through an input file, the table
      // writer's through the gait-cycle writer.
      {Record<VynInputFile>(), "FileName", K::ObjectMember, "Name of the file."},
      {Record<VynInputFile>(), "UpdData", K::ObjectMember,
       "Data update counter that counts number of data update and configuration processes."},
      {Record<VynOutputGCD>(), "SepSign", K::ObjectMember, "Separator sign for the standard format."},
      {Record<VynStringVar>(), "Save VynString to file", K::ClassOperation,
       "Saving the string value to a selected file."},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(LookupMemberDocumentation(c.record, c.name, c.kind), c.expected) << c.record->ClassName << " " << c.name;
}

// The comparison is exact, including the blank fifth line and the final line feed. The nine
// adjacent literals join into seven lines, because two of the lines are split over two literals
// without a line feed between them.
TEST(MemberDocTables, SetValueTextHasSevenLines) {
  EXPECT_EQ(LookupMemberDocumentation(Record<VynVar>(), "Set Value", MemberDocKind::ClassOperation),
            "Object values can be modified, but only for values meeting certain conditions:\n"
            "1) The value must be initializable from VynScript.\n"
            "2) The value must not be a constant.\n"
            "3) If initialized in the script, it must not depend on a symbolic expression involving non-constant "
            "entries.\n"
            "\n"
            "The 3rd case modification can be allowed, in which case the symbolic expression is broken.\n"
            "Reestablishment of broken expressions can be done by the 'Reset Value' Class Operation or by "
            "reloading the model.\n");
}

TEST(MemberDocTables, NumberedSignatureTablesAreGenerated) {
  struct Case {
    // Bound to the table that Get() returns by reference, so the rows describe the shared tables
    // and not copies.
    const MemberDocTable& table;
    int count;
    const char* first;
    const char* seventh;
    const char* last;
  };
  // Each number has six signatures, from ObjectPtr to Enum. Numbers 1 to 10 give 10 * 6 = 60
  // entries and numbers 2 to 10 give 9 * 6 = 54, so entry 6 is the first one of the second number.
  const Case kCases[] = {
      {VynMemberDocs<VynFunArrayCat>::Get(), 60, "ObjectPtrFunction1", "ObjectPtrFunction2", "EnumFunction10"},
      {VynMemberDocs<VynFunSetUnion>::Get(), 60, "ObjectPtrFunction1", "ObjectPtrFunction2", "EnumFunction10"},
      {VynMemberDocs<VynFunSetDifference>::Get(), 54, "ObjectPtrFunction2", "ObjectPtrFunction3", "EnumFunction10"},
      {VynMemberDocs<VynFunSetIntersection>::Get(), 54, "ObjectPtrFunction2", "ObjectPtrFunction3", "EnumFunction10"},
  };
  for (const Case& c : kCases) {
    // The count is asserted fatally because the lines below index entries up to count - 1.
    ASSERT_EQ(c.table.count, c.count);
    EXPECT_EQ(Entry(c.table.entries[0], false), c.first);
    // The second entry must carry the same number as the first. Wrapping the literal in
    // std::string makes the comparison one of text and not of addresses.
    EXPECT_EQ(Entry(c.table.entries[1], false),
              c.first == std::string("ObjectPtrFunction1") ? "FloatFunction1" : "FloatFunction2");
    EXPECT_EQ(Entry(c.table.entries[6], false), c.seventh);
    EXPECT_EQ(Entry(c.table.entries[c.count - 1], false), c.last);
    EXPECT_EQ(c.table.entries[c.count - 1].textLength, 0u);
  }
  // The same range is generated once and shared.
  EXPECT_EQ(&VynMemberDocs<VynFunArrayCat>::Get(), &NumberedSignatureDocs(1, 10));
  EXPECT_EQ(LookupMemberDocumentation(Record<VynFunSetUnion>(), "FileFunction7", MemberDocKind::ObjectMember), "");
}

}  // namespace
