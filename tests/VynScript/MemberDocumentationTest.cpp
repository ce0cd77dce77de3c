/*
 * Exercises the look-up of member texts on three small records made for the purpose, where Empty
 * derives from Derived, Derived from Base and Base from the real VynFolder. A look-up walks from
 * the root towards the class, takes the first entry of the name in each table and ends when that
 * entry has the wanted kind. The last test tries to register a second table for Base and checks
 * that the first one stays in force.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "VynScript/MemberDocumentation.h"
#include "VynScript/RuntimeClass.h"
#include "VynScript/VynFolder.h"

namespace mdtest {

// Empty types whose sole use is to give each record a distinct type tag. The inheritance is set by
// the records below, not by these structs.
struct DocBase {};
struct DocDerived {};
struct DocEmpty {};

const MemberDocEntry kBaseEntries[] = {
    VYN_MEMBER_DOC("Length", "base length", ObjectMember),
    VYN_MEMBER_DOC("Inspect", "base inspect operation", ClassOperation),
    VYN_MEMBER_DOC("Mode", "base mode member", ObjectMember),
    VYN_MEMBER_DOC("VynFolder", "folders inside", ExpectedMember),
};
// Chosen against the base table: Length repeats both name and kind, Inspect and Mode repeat the
// name with another kind, and Twice appears two times within this table.
const MemberDocEntry kDerivedEntries[] = {
    VYN_MEMBER_DOC("Length", "derived length", ObjectMember),
    VYN_MEMBER_DOC("Inspect", "derived inspect member", ObjectMember),
    VYN_MEMBER_DOC("Twice", "first of the name", ObjectMember),
    VYN_MEMBER_DOC("Twice", "second of the name", EnumState),
    VYN_MEMBER_DOC("Mode", "derived mode state", EnumState),
    VYN_MEMBER_DOC("Output.Abscissa.t", "time of a step", ObjectMember),
    VYN_MEMBER_DOC("Empty", "", ObjectMember),
};

// The record is a local static, built on the first call and returned by address afterwards, so the
// tests share one object and a change to it would be seen by the others.
const VynRuntimeClass* Base() {
  static const VynRuntimeClass record(VynTypeTag<DocBase>{}, VynRuntimeClass::kInternal, nullptr, nullptr, nullptr,
                                      nullptr, &VynFolder::RuntimeClass, "", 0,
                                      MemberDocTable{static_cast<int32_t>(std::size(kBaseEntries)), kBaseEntries});
  return &record;
}
const VynRuntimeClass* Derived() {
  static const VynRuntimeClass record(
      VynTypeTag<DocDerived>{}, VynRuntimeClass::kInternal, nullptr, nullptr, nullptr, nullptr, &Base, "", 0,
      MemberDocTable{static_cast<int32_t>(std::size(kDerivedEntries)), kDerivedEntries});
  return &record;
}
// Has no texts of its own, so whatever a look-up finds from here was inherited.
const VynRuntimeClass* Empty() {
  static const VynRuntimeClass record(VynTypeTag<DocEmpty>{}, VynRuntimeClass::kInternal, nullptr, nullptr, nullptr,
                                      nullptr, &Derived, "", 0, EmptyMemberDocTable());
  return &record;
}

}  // namespace mdtest

namespace {

TEST(MemberDocumentation, EntryLengthsComeFromTheLiterals) {
  const MemberDocEntry e = VYN_MEMBER_DOC("Output.Abscissa.t", "", ObjectMember);
  // 6 + 1 + 8 + 1 + 1 characters make 17; the terminating zero of the literal is not counted.
  EXPECT_EQ(e.nameLength, 17u);
  EXPECT_EQ(e.textLength, 0u);
  EXPECT_EQ(e.kind, MemberDocKind::ObjectMember);
}

TEST(MemberDocumentation, LookupSearchesTheChainRootFirst) {
  using K = MemberDocKind;
  struct Case {
    const VynRuntimeClass* (*cls)();
    const char* name;
    K kind;
    const char* expected;
  };
  // For \"Mode\" as EnumState, the base has an entry of that name but of kind ObjectMember, so the
  // search goes on to the derived table and finds \"derived mode state\" there.
  const Case kCases[] = {
      // A base text wins over the subclass's text of the same name and kind.
      {&mdtest::Derived, "Length", K::ObjectMember, "base length"},
      // Same name, other kinds: each lookup finds the text of its kind (the
      // name is one no real ancestor documents).
      {&mdtest::Derived, "Inspect", K::ClassOperation, "base inspect operation"},
      {&mdtest::Derived, "Inspect", K::ObjectMember, "derived inspect member"},
      {&mdtest::Base, "Inspect", K::ObjectMember, ""},
      // The first entry of a name in one table counts, for its own kind only.
      {&mdtest::Derived, "Twice", K::ObjectMember, "first of the name"},
      {&mdtest::Derived, "Twice", K::EnumState, ""},
      // An entry of another kind in the base does not end the search.
      {&mdtest::Derived, "Mode", K::EnumState, "derived mode state"},
      {&mdtest::Derived, "Output.Abscissa.t", K::ObjectMember, "time of a step"},
      {&mdtest::Derived, "VynFolder", K::ExpectedMember, "folders inside"},
      // Names compare byte for byte.
      {&mdtest::Derived, "length", K::ObjectMember, ""},
      {&mdtest::Derived, "Len", K::ObjectMember, ""},
      {&mdtest::Derived, "Output.Abscissa", K::ObjectMember, ""},
      // A class with an empty table inherits every text.
      {&mdtest::Empty, "Length", K::ObjectMember, "base length"},
      {&mdtest::Empty, "Inspect", K::ObjectMember, "derived inspect member"},
      {&mdtest::Empty, "Missing", K::ObjectMember, ""},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(LookupMemberDocumentation(c.cls(), c.name, c.kind), c.expected)
        << c.cls()->ClassName << " " << c.name << " " << static_cast<int>(c.kind);
}

TEST(MemberDocumentation, EmptyTextIsFoundAndEndsTheSearch) {
  std::string_view text = LookupMemberDocumentation(mdtest::Empty(), "Empty", MemberDocKind::ObjectMember);
  EXPECT_EQ(text, "");
  // A found empty text still points at its literal, whereas a default string_view has a null
  // pointer. This tells a documented name with no text apart from such a view.
  EXPECT_NE(text.data(), nullptr);
}

TEST(MemberDocumentation, SecondRegistrationIsRefusedWithAnError) {
  const MemberDocEntry other[] = {VYN_MEMBER_DOC("Length", "replacement", ObjectMember)};
  const VynRuntimeClass* base = mdtest::Base();
  // The refusal is printed and not thrown, so the capture has to start before the call.
  testing::internal::CaptureStdout();
  RegisterMemberDocumentation(base, MemberDocTable{1, other});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Member documentation already registerd for mdtest::DocBase\n");
  // Length shows that the old text was not replaced. Mode is absent from the second table, so
  // finding it shows that the whole first table was kept.
  EXPECT_EQ(LookupMemberDocumentation(base, "Length", MemberDocKind::ObjectMember), "base length");
  EXPECT_EQ(LookupMemberDocumentation(base, "Mode", MemberDocKind::ObjectMember), "base mode member");
}

}  // namespace
