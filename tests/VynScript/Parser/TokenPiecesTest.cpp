/*
 * Renders tokens as message pieces and compares the exact text for several output modes. The first
 * tests turn a single piece into a string. The later ones send a token through TokenMessage, which
 * builds a whole message from it, and Header, which writes that message's header line. Tokens come
 * in three forms: read straight from a file, copied from a definition to a place of use, and null.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/TokenPieces.h"

namespace {

ACollectedStr* Name(const char* text) { return &ACollectedStr::Get(text); }

std::string Header(const AUsrIO::AStdUsrMsg& msg, ATex::TOutputMode mode = ATex::kModePlain) {
  std::ostringstream os;
  msg.WriteHeader(os, mode, 0);
  return os.str();
}

// A token-form message as the message classes build it: place from the
// token, then the token prefix, then the class's own text.
AUsrIO::AStdUsrMsg TokenMessage(const AToken* token) {
  AUsrIO::AStdUsrMsg msg(4, MakeTokenOrigin(token));
  AUsrIO::AddTokenPrefix(msg, token);
  msg.UpdShortText().AddText("Unresolved object");
  return msg;
}

TEST(TokenPieces, TokenTextBetweenApostrophes) {
  const AToken token(261, "Seg&r", Name("/m/A.vyn"), 7);
  EXPECT_EQ(ATex::ToString(ATex::MakeTokenStringOf(&token), ATex::kModePlain), "'Seg&r'");
  EXPECT_EQ(ATex::ToString(ATex::MakeTokenStringOf(&token), ATex::kModeHtml), "&apos;Seg&amp;r&apos;");
  // With 1 as the last argument a fixed word stands in for the token's own text; the apostrophes
  // around it stay and are still escaped.
  EXPECT_EQ(ATex::ToString(ATex::MakeTokenStringOf(&token), ATex::kModeHtml, 1), "&apos;TokenString&apos;");
  EXPECT_EQ(ATex::ToString(ATex::MakeTokenStringOf(nullptr), ATex::kModePlain), "''");
}

TEST(TokenPieces, FileLocationOfTheToken) {
  const AToken token(261, "x", Name("/m/A.vyn"), 7);
  EXPECT_EQ(ATex::ToString(ATex::MakeFileLocationOf(&token), ATex::kModePlain), "/m/A.vyn(7)");
  // A given label replaces the visible "file(line)", while the link target keeps the file and
  // line.
  EXPECT_EQ(ATex::ToString(ATex::MakeFileLocationOf(&token, "here"), ATex::kModeHtmlLinks),
            "<a href=\"about:Osmira -ed &quot;/m/A.vyn:7&quot;\">here</a>");
  const ATex::FileLocationOf none = ATex::MakeFileLocationOf(nullptr);
  EXPECT_EQ(none.GetFileName(), "");
  EXPECT_FALSE(none.GetLine().has_value());
}

TEST(TokenPieces, TokenStraightFromAFileShowsNoDefinitionPlace) {
  const AToken token(261, "Arm", Name("/m/A.vyn"), 12);
  EXPECT_EQ(Header(TokenMessage(&token)), "ERROR(0) :   /m/A.vyn(12)  :   'Arm'  :  Unresolved object\n");
}

TEST(TokenPieces, MacroExpansionShowsWhereItStarted) {
  const AToken definition(261, "Arm", Name("/m/Defs.vyn"), 3);
  const AToken used(&definition, Name("/m/A.vyn"), 40);
  EXPECT_EQ(Header(TokenMessage(&used)),
            "ERROR(0) :   /m/A.vyn(40)  :     Defined at :   /m/Defs.vyn(3)  :   'Arm'  :  Unresolved object\n");
  // The attributes carry the full path, the visible text only its last part: "/m/A.vyn" shows as
  // "A.vyn(40)".
  EXPECT_EQ(Header(TokenMessage(&used), ATex::kModeTagged),
            "<qv:msg>ERROR(0)</qv:msg> :   <qv:edt file=\"/m/A.vyn\" line=\"40\">A.vyn(40)</qv:edt>  :     Defined at "
            ":   <qv:edt file=\"/m/Defs.vyn\" line=\"3\">Defs.vyn(3)</qv:edt>  :   'Arm'  :  Unresolved object\n");
}

TEST(TokenPieces, NullTokenStartsWithAnEmptyTokenText) {
  const AUsrIO::AStdUsrMsg msg = TokenMessage(nullptr);
  // The message counts as located even without a token, though its header then shows no place,
  // only the empty quoted text.
  EXPECT_TRUE(msg.IsLocated());
  EXPECT_EQ(Header(msg), "ERROR(0) :   ''  :  Unresolved object\n");
}

}  // namespace
