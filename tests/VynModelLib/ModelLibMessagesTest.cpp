/*
 * Builds each model library message against a two-level folder tree and compares its header, short
 * text, type or reported output with literal strings. Header and Short read a message object
 * without reporting it, while Reported gives what reporting leads to: the printed text, an empty
 * string for a message that is not printed, or "thrown". The fixture first registers the message
 * classes and selects plain output, then puts tagged output back. The redaction table needs no
 * fixture, and the closing start-up test compares two ways of collecting the registered classes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynScript/ClassLibraries.h"
#include "VynScript/MemberAttributes.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValueBasic.h"
#include "math/ErrVal.h"
#include "tests/support/MessageTestSupport.h"

namespace {

std::string Header(const AUsrIO::AStdUsrMsg& msg) { return osmira::test::MessageHeader(msg); }

std::string Short(const AUsrIO::AStdUsrMsg& msg) { return ATex::ToString(msg.GetShortText(), ATex::kModePlain); }

using osmira::test::Reported;

// Supplies the objects the messages name. The members are constructed before SetUp runs, and in
// declaration order, so study has to stay above muscle, whose initializer takes its address.
class ModelLibMessagesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The empty lambda drops the callbacks it is handed; the start-up test at the end passes one
    // that collects them instead.
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    RegisterModelLibMessageClasses([](MessageClass* (*)()) {});
    // Short asks for plain text itself, but Header and Reported pass no mode, so it is selected
    // here for them.
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
    VynFolder::RuntimeClass();  // so that folders find their class by type
  }
  // The mode is set through a static call and outlives the fixture, so leaving it plain would
  // carry over into later tests.
  void TearDown() override { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }

  static AMemberAttributes Attributes() {
    return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand,
                             AMemberAttributes::Normal);
  }
  // With no owner its path is just 'Study'; a folder created below it gets the path 'Study.M1',
  // which the object lists show in full.
  VynFolder study{nullptr, ACollectedStr("Study"), Attributes()};
  VynFolder* muscle = new VynFolder(&study, ACollectedStr("M1"), Attributes());
};

TEST_F(ModelLibMessagesTest, HeadersNameGroupPathAndNumber) {
  struct Case {
    std::unique_ptr<AUsrIO::AStdUsrMsg> msg;
    const char* start;
  };
  // The number follows the last group name directly: group OBJ.MCH.KIN with number 3 reads
  // OBJ.MCH.KIN3. The rows cover groups of different depth and all three severity words.
  Case cases[] = {
      {std::make_unique<AErrorMechSystem_KinematicAnalysisFailed>(&study, 3, t_ErrVal()), "ERROR(OBJ.MCH.KIN3) :   "},
      {std::make_unique<AErrorOOSol>(&study, nullptr), "ERROR(OBJ.LIB.OOS1) :   "},
      {std::make_unique<AErrorInDBQuery>(&study, "SELECT 1", "no table", 4), "ERROR(OBJ.DB2) :   "},
      {std::make_unique<AWarningMechSystem_SegmentForgottenInStudy>(&study, muscle), "WARNING(OBJ.MCH.KIN10) :   "},
      {std::make_unique<AErrorMechSystem_StudyIssueWithObjects>(&study, "p", muscle, nullptr, nullptr),
       "ERROR(OBJ.MCH1) :   "},
      {std::make_unique<ANoticeMechSystem_OpenSurface>(&study, "t"), "NOTICE(OBJ.MCH.SURF2) :   "},
  };
  // Only the start is compared, so whatever a header holds after the fixed part does not matter
  // here.
  for (const Case& c : cases) EXPECT_TRUE(Header(*c.msg).starts_with(c.start)) << Header(*c.msg);
}

TEST_F(ModelLibMessagesTest, KinematicAnalysisFailedShowsTheReasonOfTheErrorValue) {
  EXPECT_EQ(Short(AErrorMechSystem_KinematicAnalysisFailed(&study, 7, t_ErrVal("singular Jacobian"))),
            "'Study'  :  Kinematic analysis failed in time step 7 : singular Jacobian");
  // A default error value carries no reason, and the " : " before the reason goes away with it.
  EXPECT_EQ(Short(AErrorMechSystem_KinematicAnalysisFailed(&study, 7, t_ErrVal())),
            "'Study'  :  Kinematic analysis failed in time step 7");
}

// The severity is the caller's: equal words give the type they are given
// with, whichever text object holds them.
TEST_F(ModelLibMessagesTest, CalibrationSeverityIsTheCallersArgument) {
  // The copy has the same characters at another address, so a severity looked up by text pointer
  // would differ from one taken from the argument.
  const std::string copy = CalibrationMessageTexts::kCalibrationFailed;
  const AMessageMuscSystem_MuscleCalibration failed(muscle, copy.c_str(), 4);
  EXPECT_EQ(Reported(failed), "ERROR(OBJ.MCH.MUS6) :     :   'M1'  :  Muscle calibration :  Calibration failed.\n");
  // The same failure text with 2 instead of 4 must turn from ERROR into NOTICE.
  const AMessageMuscSystem_MuscleCalibration done(muscle, CalibrationMessageTexts::kCalibrationFailed, 2);
  EXPECT_EQ(done.GetType(), 2);
  EXPECT_TRUE(Reported(done).starts_with("NOTICE(OBJ.MCH.MUS6) :   "));
  const AMessageMuscSystem_LigamentCalibration ligament(muscle, CalibrationMessageTexts::kLigamentCalibrated, 2);
  EXPECT_EQ(Short(ligament),
            "'M1'  :  Ligament calibration :  The length of ligament was calibrated and the ligament model properties "
            "have been updated.");
}

TEST(RedactConnectionSecrets, ReplacesEveryPasswordValue) {
  // The rows fix the matching rules. Keys match in either case and spaces around "=" stay. In a
  // braced value ";" is ordinary and "}}" does not close it, so {se;c}}ret} is replaced whole and
  // ;DSN=Lab survives; an unclosed brace takes the rest of the text. SPWD and PWDX are other keys,
  // and pwd without "=" has no value to hide.
  struct Case {
    const char* text;
    const char* redacted;
  } const cases[] = {
      {"DSN=Lab;UID=anna;PWD=s3cret;", "DSN=Lab;UID=anna;PWD=***;"},
      {"Driver=SQLite3;Database=/tmp/a.db;pwd = s3cret", "Driver=SQLite3;Database=/tmp/a.db;pwd = ***"},
      {"UID=anna;Password={se;c}}ret};DSN=Lab", "UID=anna;Password=***;DSN=Lab"},
      {"PWD={unclosed;DSN=Lab", "PWD=***"},
      {"PWD=a;PASSWORD=b", "PWD=***;PASSWORD=***"},
      {"SPWD=1;PWDX=2;pwd", "SPWD=1;PWDX=2;pwd"},
      {"login failed", "login failed"},
  };
  for (const Case& c : cases) EXPECT_EQ(RedactConnectionSecrets(c.text), c.redacted) << c.text;
}

TEST_F(ModelLibMessagesTest, ConnectionMessageNeverShowsThePassword) {
  const AErrorInDBConnection msg(&study, "Cannot connect with DSN=Lab;UID=anna;PWD=s3cret");
  EXPECT_EQ(Short(msg), "'Study'  :  Problem with database connection :  Cannot connect with DSN=Lab;UID=anna;PWD=***");
  // A null text is allowed and shows a placeholder.
  EXPECT_EQ(Short(AErrorInDBConnection(&study, nullptr)),
            "'Study'  :  Problem with database connection :  MISSING MESSAGE");
}

TEST_F(ModelLibMessagesTest, QueryProblemIsReportedAndTheStepGoesOn) {
  // Type 4 comes back as printed text, not as "thrown", so control returns to the caller.
  EXPECT_EQ(
      Reported(AErrorInDBQuery(&study, "SELECT x FROM t", "no such table: t", 4)),
      "ERROR(OBJ.DB2) :     :   'Study'  :  Problem with SqlCommand Query :  SELECT x FROM t :  no such table: t\n");
}

TEST_F(ModelLibMessagesTest, OverconstrainedTextPartOnlyForAGivenNonEmptyTextOrNone) {
  // Empty and null differ: an empty text drops the part with its separator, while null keeps it
  // and fills in MISSING MESSAGE.
  EXPECT_EQ(Short(AErrorMechSystem_KinematicallyOverconstrained(&study, "", false)),
            "'Study'  :  Model is kinematically over-constrained");
  EXPECT_EQ(Short(AErrorMechSystem_KinematicallyOverconstrained(&study, nullptr, false)),
            "'Study'  :  Model is kinematically over-constrained :  MISSING MESSAGE");
  EXPECT_EQ(Short(AErrorMechSystem_KinematicallyOverconstrained(&study, "3 constraints", true)),
            "'Study'  :  Model is kinematically over-constrained :  3 constraints");
}

TEST_F(ModelLibMessagesTest, WarningFlagsChooseWarningOrFatalError) {
  EXPECT_TRUE(
      Reported(AErrorMechSystem_RedundantConstraintReactions(&study, "R1, R2", true))
          .starts_with("WARNING(OBJ.MCH.DYN2) :     :   'Study'  :  Model contains redundant constraint reactions "
                       ":  \nR1, R2"));
  // With the flag false, reporting throws; building the message and reading its text, as below,
  // does not.
  EXPECT_EQ(Reported(AErrorMechSystem_RedundantConstraintReactions(&study, nullptr, false)), "thrown");
  EXPECT_EQ(Short(AErrorMechSystem_RedundantConstraintReactions(&study, nullptr, false)),
            "'Study'  :  Model contains redundant constraint reactions :  MISSING MESSAGE");
  EXPECT_EQ(AErrorMechSystem_KinematicallyIndeterminate(&study, "t", true).GetType(), 3);
  EXPECT_EQ(Reported(AErrorMechSystem_KinematicallyIndeterminate(&study, "t", false)), "thrown");
}

TEST_F(ModelLibMessagesTest, TypesZeroAndOneAreNeverPrinted) {
  EXPECT_EQ(Reported(AWarningMechSystem_ApproxPositionsNotSet(&study, "t")), "");
  EXPECT_EQ(Reported(ANoticeMechSystem_OpenSurface(&study, "t")), "");
  // The header still says WARNING, so its severity word does not tell whether the message gets
  // printed. The 22 characters end with the blank after the bracket.
  EXPECT_EQ(Header(AWarningMechSystem_ApproxPositionsNotSet(&study, "t")).substr(0, 22), "WARNING(OBJ.MCH.KIN5) ");
}

TEST_F(ModelLibMessagesTest, StudyIssueListsOneLinePerGivenObject) {
  EXPECT_EQ(Short(AErrorMechSystem_StudyIssueWithObjects(&study, "no joint", muscle, nullptr, nullptr)),
            "'Study'  :  Mechanical system problem :  no joint\n  'VynFolder' :  'Study.M1'");
  // A null in the middle is skipped without ending the list: the third object still gets its line.
  EXPECT_EQ(Short(AErrorMechSystem_StudyIssueWithObjects(&study, "no joint", muscle, nullptr, &study)),
            "'Study'  :  Mechanical system problem :  no joint\n  'VynFolder' :  'Study.M1'\n  'VynFolder' :  'Study'");
}

TEST_F(ModelLibMessagesTest, ModelMessagesNameTheMuscleOnlyWhenGiven) {
  EXPECT_EQ(Short(AMessageMuscSystem_MetabolicModel(&study, nullptr, "no data", 3)),
            "'Study'  :  Metabolic model :  no data");
  EXPECT_EQ(Short(AMessageMuscSystem_MetabolicModel(&study, muscle, "no data", 3)),
            "'Study'  :  Metabolic model for muscle :  'M1' :  no data");
  EXPECT_EQ(Short(AMessageMuscSystem_MuscleModel(&study, muscle, "t", 4)),
            "'Study'  :  Muscle model for muscle :  'M1' :  t");
}

TEST_F(ModelLibMessagesTest, WrongVarLinkPartsFollowTheGivenObjects) {
  // A null value is written as 'nullptr', and the study part and the location line are absent; the
  // next case, with both objects given, has them.
  EXPECT_EQ(Short(AErrorInDesignStudy_WrongVarLink(&study, nullptr, "t", nullptr, 5)),
            "'Study'  :  Wrong initialization of ''No Class Information'' linking to value 'nullptr' :  \n  t");
  EXPECT_EQ(Short(AErrorInDesignStudy_WrongVarLink(&study, muscle, "t", &study, 5)),
            "'Study'  :  Wrong initialization of ''No Class Information'' linking to value 'M1' in study 'Study' :  "
            "\n  t\n  Location of 'M1' :  ");
}

TEST_F(ModelLibMessagesTest, SurfaceAndOOSolTexts) {
  EXPECT_EQ(Short(AWarningMechSystem_Penetration(&study, muscle, "depth 2 mm")),
            "'Study'  :  Penetration of surface :  'M1'  :  depth 2 mm");
  // The two strings are joined by " : " and closed with a full stop.
  const AOOSolExceptionTexts exception{"bad input", "too few points"};
  EXPECT_EQ(Short(AErrorOOSol(&study, &exception)),
            "'Study'  :  Unexpected exception in the library OOSol : \n   OOSol exception : bad input : too few "
            "points.");
  EXPECT_EQ(Short(AErrorInDesignStudy_DesVarBoundsNotUserDefined(&study, "Min", 5)),
            "'Study'  :  Design variable bounds must be specified :  Min");
}

}  // namespace

namespace {

TEST_F(ModelLibMessagesTest, WrongNumberOfDriverCoordShowsBothShapes) {
  // The first entry is the element count the message shows, here VynFloat[3] against VynFloat[2].
  static constexpr int32_t kThree[] = {3, -2};
  static constexpr int32_t kTwo[] = {2, -2};
  auto* reference = new VynFloat(&study, ACollectedStr("Ref"), Attributes(), kThree);
  auto* offending = new VynFloat(&study, ACollectedStr("Pos"), Attributes(), kTwo);
  // The offending value is passed first and the reference second, yet the text opens with the
  // reference; the offending one appears by its full path at the end.
  EXPECT_EQ(Short(AErrorMechSystem_WrongNumberOfDriverCoord(offending, reference, "too few")),
            "'Ref'  :  Incorrect number of elements in kinematic constraint specification :  too few\n"
            "  Current specification is 'VynFloat[2]', required is 'VynFloat[3]'. See object :  'Study.Pos' :  ");
  // Without data on either side both types are empty.
  EXPECT_EQ(Short(AErrorMechSystem_WrongNumberOfDriverCoord(muscle, muscle, "x")),
            "'M1'  :  Incorrect number of elements in kinematic constraint specification :  x\n"
            "  Current specification is '', required is ''. See object :  'Study.M1' :  ");
}

// The library's entry in the class registry runs the registration that the
// model library's start-up installed: every class, in table order.
TEST(ModelLibStartup, LibraryRegistersTheModelLibMessages) {
  // Has to come before RegisterMessages, which runs the registration installed here.
  InstallModelLibStartup();
  static ALibInitVynModelLib library;  // entered into the process-wide registry, so it must outlive it
  library.RegisterMessages();
  std::vector<MessageClass*> viaLibrary;
  // Calling a callback yields its class pointer, so the final comparison checks for identical
  // class objects in the same order.
  for (ALibraryInit::Callback callback : library.GetCallbacks()) viaLibrary.push_back(callback());
  std::vector<MessageClass*> direct;
  RegisterModelLibMessageClasses([&](MessageClass* (*callback)()) { direct.push_back(callback()); });
  // Guards against both lists being short or empty in the same way; adding or removing a message
  // class means changing this count.
  EXPECT_EQ(viaLibrary.size(), 35u);
  EXPECT_EQ(viaLibrary, direct);
}

}  // namespace
