/*
 * Checks the parser's token: its interned text, its place in a file, the chain of origins behind
 * it and the documentation comments attached to it. A token made from another one points back to
 * it, so the root location is found by following the origins to the first token. Comments are
 * records linked by pointers and owned by the tests; tokens refer to them without copying, and
 * several tokens may share a chain. The later tests therefore watch what a change through one
 * token does to the others.
 */
#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <vector>

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "base/TextObject.h"

namespace {

// Equal texts yield the same address because they are interned, which lets the tests compare file
// handles as pointers.
ACollectedStr* Name(const char* text) { return &ACollectedStr::Get(text); }

TEST(AToken, MadeFromTextPointerAndLength) {
  const char source[] = "abcdef";
  // Only the first three characters are taken, so the source text need not end where the token
  // does.
  AToken t(261, source, 3, Name("m.vyn"), 4);
  EXPECT_STREQ(t.CStr(), "abc");
  EXPECT_EQ(&t.GetText(), &ACollectedStr::Get("abc"));  // interned
  EXPECT_EQ(t.GetLine(), 4);
  // A token made straight from text has no position in a stream yet; -1 marks that.
  EXPECT_EQ(t.GetSequenceNumber(), -1);
  EXPECT_EQ(t.GetOrigin(), nullptr);
}

TEST(AToken, WithoutOriginRootIsEmpty) {
  AToken t(261, "x", Name("m.vyn"), 7);
  EXPECT_STREQ(t.GetFileName().CStr(), "m.vyn");
  EXPECT_TRUE(t.GetRootFileName().IsEmpty());
  EXPECT_EQ(t.GetRootLine(), -1);
  AToken absent(261, "x", nullptr, 7);
  // A null file handle reads as an empty name, though GetFile still answers null.
  EXPECT_TRUE(absent.GetFileName().IsEmpty());
}

TEST(AToken, RootFollowsTheWholeOriginChain) {
  AToken definition(261, "x", Name("defs.vyn"), 3);
  AToken stored(&definition, 0);
  AToken relocated(&stored, Name("use.vyn"), 40);
  AToken emitted(&relocated, 9);
  EXPECT_STREQ(emitted.GetRootFileName().CStr(), "defs.vyn");
  EXPECT_EQ(emitted.GetRootLine(), 3);
  EXPECT_STREQ(emitted.GetFileName().CStr(), "use.vyn");
  EXPECT_EQ(emitted.GetLine(), 40);
  EXPECT_EQ(emitted.GetSequenceNumber(), 9);
  EXPECT_EQ(relocated.GetSequenceNumber(), -1);
}

TEST(AToken, StreamCopyOfFilelessTokenGetsEmptyFile) {
  AToken source(260, "s", nullptr, 0);
  // A copy with a sequence number replaces the null handle of its source by an empty file name, so
  // GetFile is no longer null.
  AToken copy(&source, 2);
  EXPECT_NE(copy.GetFile(), nullptr);
  EXPECT_TRUE(copy.GetFileName().IsEmpty());
}

TEST(AToken, ExpansionTokenTakesPlaceOfSource) {
  AToken source(261, "n", Name("a.vyn"), 12);
  // Code and text are new, but file and line are those of the source, and the source becomes the
  // origin.
  AToken made(&source, 260, "joined", 5);
  EXPECT_STREQ(made.CStr(), "joined");
  EXPECT_STREQ(made.GetFileName().CStr(), "a.vyn");
  EXPECT_EQ(made.GetLine(), 12);
  EXPECT_EQ(made.GetOrigin(), &source);
  EXPECT_EQ(made.GetFirstComment(), nullptr);
}

TEST(AToken, BlankToken) {
  AToken blank;
  EXPECT_EQ(blank.GetCode(), -1);
  EXPECT_EQ(blank.GetLine(), -1);
  EXPECT_TRUE(blank.GetText().IsEmpty());
  EXPECT_TRUE(blank.GetFileName().IsEmpty());
}

std::vector<int> KeysOf(const AToken& t) {
  std::vector<int> keys;
  // Runs until next is null, not until the token's last comment. With a shared chain it would also
  // list records that another token has appended.
  for (const ADocCommentRecord* c = t.GetFirstComment(); c; c = c->next) keys.push_back(c->orderKey);
  return keys;
}

TEST(AToken, InsertCommentsKeepsKeyOrderAndArrival) {
  // The records are linked by address while more are being added. A deque leaves existing elements
  // in place on push_back, where a vector could move them and break the links.
  std::deque<ADocCommentRecord> records;
  ADocCommentRecord* chain = nullptr;
  ADocCommentRecord* tail = nullptr;
  for (int key : {5, 3, 5, 9}) {
    records.push_back({"c" + std::to_string(records.size()), 1, nullptr, key, nullptr});
    (tail ? tail->next : chain) = &records.back();
    tail = &records.back();
  }
  AToken t(261, "x", nullptr, 1);
  // The keys arrive as 5, 3, 5, 9 and are sorted to 3, 5, 5, 9. Equal keys keep their order of
  // arrival, so c0 stays ahead of c2.
  t.InsertComments(chain);
  EXPECT_EQ(KeysOf(t), (std::vector<int>{3, 5, 5, 9}));
  EXPECT_EQ(t.GetFirstComment()->next->text, "c0");  // the first 5 before the second
  EXPECT_EQ(t.GetLastComment()->orderKey, 9);
  EXPECT_EQ(t.GetLastComment()->next, nullptr);

  ADocCommentRecord middle{"m", 1, nullptr, 4, nullptr};
  ADocCommentRecord front{"f", 1, nullptr, 1, nullptr};
  // The second chain is itself out of order, 4 before 1, and goes into a chain that is already
  // filled. Each record must find its own place, one at the front and one between 3 and 5.
  middle.next = &front;
  t.InsertComments(&middle);
  EXPECT_EQ(KeysOf(t), (std::vector<int>{1, 3, 4, 5, 5, 9}));
}

TEST(AToken, TakeCommentsFromAnotherToken) {
  ADocCommentRecord a{"a", 1, nullptr, 2, nullptr};
  ADocCommentRecord b{"b", 1, nullptr, 7, nullptr};
  AToken from(261, "x", nullptr, 1);
  from.InsertComments(&a);
  AToken to(59, ";", nullptr, 1);
  to.InsertComments(&b);
  // The record with key 2 goes in front of the one with key 7, and the giving token keeps its
  // first comment.
  to.TakeComments(from);
  EXPECT_EQ(KeysOf(to), (std::vector<int>{2, 7}));
  EXPECT_EQ(from.GetFirstComment(), &a);
  AToken none(261, "y", nullptr, 1);
  to.TakeComments(none);
  EXPECT_EQ(KeysOf(to), (std::vector<int>{2, 7}));
}

TEST(AToken, CopiesShareTheCommentChain) {
  ADocCommentRecord a{"a", 1, nullptr, 2, nullptr};
  AToken t(261, "x", nullptr, 1);
  t.InsertComments(&a);
  AToken copy(&t, 0);
  EXPECT_EQ(copy.GetFirstComment(), &a);
  copy.TakeComments(t);  // already the same chain: nothing changes
  EXPECT_EQ(KeysOf(copy), (std::vector<int>{2}));
}

TEST(AToken, KeepsTheFileHandleItWasGiven) {
  AToken t(261, "x", Name("keep/m.vyn"), 7);
  EXPECT_EQ(t.GetFile(), Name("keep/m.vyn"));
  AToken other(261, "y", Name("keep/n.vyn"), 8);
  EXPECT_EQ(other.GetFile(), Name("keep/n.vyn"));
  EXPECT_EQ(t.GetFile(), Name("keep/m.vyn"));
  AToken relocated(&t, Name("keep/n.vyn"), 9);
  EXPECT_EQ(relocated.GetFile(), Name("keep/n.vyn"));
  AToken absent(261, "x", nullptr, 7);
  EXPECT_EQ(absent.GetFile(), nullptr);
  // A new field that pushes the token past 48 bytes fails here.
  EXPECT_LE(sizeof(AToken), 48u);  // millions of them make a big load
}

TEST(AToken, CopyAddingCommentsLeavesTheSourcesChain) {
  ADocCommentRecord a{"a", 1, nullptr, 2, nullptr};
  ADocCommentRecord b{"b", 1, nullptr, 5, nullptr};
  AToken source(261, "x", nullptr, 1);
  source.InsertComments(&a);
  AToken copy(&source, 0);
  // The source's last record now links to b, yet the source must still report one comment and end
  // at a. The extent of a chain is thus known for each token and not read from the null at its
  // end.
  copy.InsertComments(&b);  // appended behind the shared record
  EXPECT_EQ(copy.GetCommentCount(), 2);
  EXPECT_EQ(copy.GetLastComment(), &b);
  EXPECT_EQ(source.GetCommentCount(), 1);
  EXPECT_EQ(source.GetLastComment(), &a);
}

// Comment chains are kept outside the tokens, by address: whatever the
// storage held before, a token has exactly the chain it was given.
TEST(AToken, CommentChainsFollowTheTokenNotItsStorage) {
  ADocCommentRecord a{"a", 1, nullptr, 2, nullptr};
  ADocCommentRecord b{"b", 1, nullptr, 4, nullptr};
  AToken commented(261, "x", nullptr, 1);
  commented.InsertComments(&a);
  const AToken plain(261, "y", nullptr, 1);

  // A token made in the room of one that had a chain starts without one.
  alignas(AToken) unsigned char room[sizeof(AToken)];
  AToken* old = new (room) AToken(&commented, 3);
  ASSERT_EQ(old->GetFirstComment(), &a);
  // The token is built over the old one without a destructor call in between, so construction
  // itself has to drop the chain noted for this address.
  AToken* fresh = new (room) AToken(261, "z", nullptr, 2);
  EXPECT_EQ(fresh->GetFirstComment(), nullptr);
  EXPECT_EQ(fresh->GetCommentCount(), 0);
  EXPECT_EQ(fresh->GetLastComment(), nullptr);
  // and takes one of its own as any token does.
  fresh->InsertComments(&b);
  EXPECT_EQ(KeysOf(*fresh), (std::vector<int>{4}));
  EXPECT_EQ(KeysOf(commented), (std::vector<int>{2}));

  // Value copies carry the chain, and an assignment replaces it.
  AToken copied(commented);
  EXPECT_EQ(copied.GetFirstComment(), &a);
  EXPECT_EQ(copied.GetCommentCount(), 1);
  AToken assigned(261, "w", nullptr, 5);
  assigned = commented;
  EXPECT_EQ(assigned.GetFirstComment(), &a);
  EXPECT_STREQ(assigned.CStr(), "x");
  // Assigning from a token without comments must clear the chain and not merely leave the old one
  // in place.
  assigned = plain;
  EXPECT_EQ(assigned.GetFirstComment(), nullptr);
  EXPECT_EQ(assigned.GetCommentCount(), 0);
  EXPECT_EQ(commented.GetFirstComment(), &a);  // the source keeps its chain
  assigned = commented;
  const AToken& same = assigned;
  // Self-assignment through a reference: the chain must survive even though source and destination
  // are the same address.
  assigned = same;
  EXPECT_EQ(assigned.GetFirstComment(), &a);

  // Dropping the chains of a range touches no token outside it.
  AToken kept(commented);
  // The range is half open, so it covers just the one token in the room. The kept token refers to
  // the same record as commented and must not lose it.
  AToken::ForgetComments(old, old + 1);
  EXPECT_EQ(kept.GetFirstComment(), &a);
}

TEST(AToken, ExpectReportsTokenExpected) {
  RegisterFrontEndMessageClasses();
  AToken t(261, "Mian", Name("main.vyn"), 3);
  EXPECT_NO_THROW(t.Expect("Mian"));
  try {
    t.Expect("Main");
    FAIL() << "no message thrown";
  } catch (const AUsrIO::AStdUsrMsg& m) {
    EXPECT_EQ(m.GetType(), 5);
    std::ostringstream header;
    m.WriteHeader(header, ATex::kModePlain, 0);
    EXPECT_EQ(header.str(), "ERROR(SCR.PRS12) :   main.vyn(3)  :   'Mian' when 'Main' was expected\n");
    EXPECT_EQ(ATex::ToString(m.GetShortText(), ATex::kModePlain), "'Mian' when 'Main' was expected");
    // ASSERT ends the test on a null location, which the next two lines would dereference.
    ASSERT_NE(m.GetFileLocation(), nullptr);
    EXPECT_EQ(m.GetFileLocation()->GetFileName(), "main.vyn");
    EXPECT_EQ(m.GetFileLocation()->GetLine(), 3u);
  }
}

}  // namespace
