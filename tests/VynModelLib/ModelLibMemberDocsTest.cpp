// The model library's member documentation as the registry holds it after
// start-up: the counts of each group of tables, the classes that document
// nothing, every registered entry against a rendering made from the source
// tables by VynModelLib/make_member_docs.py --golden, lookups along the class
// chain, the bytes of the texts, and the class documentation of the
// enumerations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/MemberDocsModelLib.h"
#include "VynModelLib/ModelLibClassList.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynScript/ClassDocExport.h"
#include "VynScript/MemberDocumentation.h"
#include "VynScript/RuntimeClass.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

using K = MemberDocKind;

class ModelLibDocs : public modellibtest::ModelLibModelTest {
 protected:
  // Every record of the model library (listed and unlisted) by class name.
  static const VynRuntimeClass* Record(const std::string& name) {
    static const std::map<std::string, const VynRuntimeClass*> records = [] {
      std::map<std::string, const VynRuntimeClass*> out;
      for (const VynRuntimeClass* record : GetModelLibClassList()) out[record->ClassName] = record;
      for (const VynRuntimeClass* record : GetModelLibUnlistedClasses()) out[record->ClassName] = record;
      return out;
    }();
    auto it = records.find(name);
    return it == records.end() ? nullptr : it->second;
  }

  static std::vector<MemberDocView> Entries(const std::string& name) {
    return MemberDocumentationRegistry::Instance().Entries(Record(name));
  }
};

const char* KindName(K kind) {
  switch (kind) {
    case K::ObjectMember:
      return "member";
    case K::ExpectedMember:
      return "expected member class";
    case K::ClassOperation:
      return "class operation";
    case K::EnumState:
      return "enumeration state";
  }
  return "?";
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text as one golden line shows it: a line break as \n.
std::string Shown(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

size_t CodePoints(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The four quarters of the class table, then the classes no library lists.
// The stated totals of the first, third and fourth quarter count the state
// texts of VynEnumKinSys and VynEnumNewtonSolver (and the ODE solver states)
// as states.
TEST_F(ModelLibDocs, TablesHoldTheCountsOfEachGroup) {
  struct Case {
    int section;
    int tables, members, expected, operations, states;
  };
  const Case kCases[] = {
      {1, 43, 146, 7, 3, 47}, {2, 48, 243, 18, 5, 10}, {3, 42, 236, 16, 0, 16},
      {4, 39, 121, 3, 0, 7},  {5, 5, 28, 0, 0, 5},
  };
  std::map<int, Case> counted;
  size_t registered = 0;
  for (const ModelLibDocTable& t : GetModelLibDocTables()) {
    SCOPED_TRACE(t.className);
    Case& c = counted[t.section];
    c.section = t.section;
    ++c.tables;
    std::set<std::string_view> names;
    for (int32_t i = 0; i < t.table->count; ++i) {
      const MemberDocEntry& e = t.table->entries[i];
      names.insert(std::string_view(e.name, e.nameLength));
      switch (e.kind) {
        case K::ObjectMember:
          ++c.members;
          break;
        case K::ExpectedMember:
          ++c.expected;
          break;
        case K::ClassOperation:
          ++c.operations;
          break;
        case K::EnumState:
          ++c.states;
          break;
      }
    }
    // The record registered this very table: one entry per name.
    ASSERT_NE(Record(t.className), nullptr);
    EXPECT_EQ(Entries(t.className).size(), names.size());
    registered += names.size();
  }
  ASSERT_EQ(counted.size(), std::size(kCases));
  for (const Case& want : kCases) {
    const Case& got = counted[want.section];
    EXPECT_EQ(got.tables, want.tables) << "group " << want.section;
    EXPECT_EQ(got.members, want.members) << "group " << want.section;
    EXPECT_EQ(got.expected, want.expected) << "group " << want.section;
    EXPECT_EQ(got.operations, want.operations) << "group " << want.section;
    EXPECT_EQ(got.states, want.states) << "group " << want.section;
  }
  EXPECT_EQ(registered, 910u);
}

// The classes named as documenting nothing register no entry and have no
// table in the file; with them every record of the library is accounted for.
TEST_F(ModelLibDocs, ClassesWithoutEntriesRegisterNone) {
  const char* const kEmpty[] = {
      // first quarter
      "VynAppliedForce", "OsmiraLigamentLenCalOpr", "OsmiraMusTenLenCalOpr", "VynConstitutiveModel",
      "VynDesEvalStudyOpr", "VynDesignDef", "VynDrawNode", "VynDrawNodes", "VynDrawRefFrame", "VynDrawRefFrameNodes",
      "VynDrawViaPointMuscle",
      // second quarter
      "VynFunTransform3DLinRefBase", "VynFunTransform3DRBFdyn", "VynImageOrigin", "VynInputVYNDATA",
      "VynKinAnlSolverOptions", "VynKinMeasureReal",
      // third quarter
      "VynKinMotion", "VynKinPLine", "VynLigamentModel", "VynMechOprBase", "VynMechOprDeprecated",
      "VynMechOprSubProcess", "VynMechOutputFileBase", "VynMechOutputFileEquilEqExport", "VynMechStudyModelInfo",
      "VynMetabModelBase", "VynOprSetMechSolver",
      // fourth quarter
      "VynOprSetOptim", "VynParamStudyOpr", "VynParamSurfAnalytical", "VynPrismaticJoint", "VynRevoluteJoint",
      "VynShortestPathMuscle", "VynSphericalJoint", "VynSurfFile", "VynSurfFileArray", "VynSurfFileVar", "VynSurface",
      "VynVarRef", "VynViaPointLigament", "VynViaPointMuscle",
      // unlisted
      "VynOprSetODEBase"};
  std::set<std::string> documented;
  for (const ModelLibDocTable& t : GetModelLibDocTables()) documented.insert(t.className);
  for (const char* name : kEmpty) {
    SCOPED_TRACE(name);
    ASSERT_NE(Record(name), nullptr);
    EXPECT_TRUE(Entries(name).empty());
    EXPECT_EQ(documented.count(name), 0u);
  }
  // The core's VynOutputGCD is listed by the library but documented by the core.
  EXPECT_EQ(documented.size() + std::size(kEmpty) + 1,
            GetModelLibClassList().size() + GetModelLibUnlistedClasses().size());
}

TEST_F(ModelLibDocs, RegisteredEntriesMatchTheGolden) {
  std::vector<std::string> classes;
  for (const ModelLibDocTable& t : GetModelLibDocTables()) classes.emplace_back(t.className);
  std::sort(classes.begin(), classes.end());
  std::ostringstream rendered;
  for (const std::string& name : classes)
    for (const MemberDocView& e : Entries(name))
      rendered << name << " | " << KindName(e.kind) << " | " << e.name << " | " << e.text.size() << " | "
               << Shown(e.text) << "\n";
  const std::string golden = ReadFile(std::filesystem::path(osmira::test::SourcePath("tests/VynModelLib")) / "golden" /
                                      "ModelLibMemberDocs.txt");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(rendered.str(), golden);
}

TEST_F(ModelLibDocs, LookupsFollowTheClassChainRootFirst) {
  struct Case {
    const char* cls;
    const char* name;
    K kind;
    const char* text;
  };
  const Case kCases[] = {
      {"VynEnumOptSolver", "OptSimpleSearch", K::EnumState, "Simple search algorithm."},
      // Through the parent VynDesStudy.
      {"VynDesEvalStudy", "Save design", K::ClassOperation, "Saving the design variable data to a selected file."},
      {"VynDesEvalStudy", "Load design", K::ClassOperation, "Loading design variable data from a selected file."},
      {"VynDesEvalStudy", "VynDesVar", K::ExpectedMember,
       "Design variables of the study are defined as VynDesVar objects."},
      {"VynDesEvalStudy", "VynDesMeasure", K::ExpectedMember,
       "Design performance measures are defined as VynDesMeasure objects."},
      // Through VynAppliedForce to VynForceBase, a dotted member included.
      {"VynForce3D", "Fin", K::ObjectMember,
       "The generalized force vector of input loads to the given type of analysis, i.e., to the right-hand side of "
       "the equations of motion. "},
      {"VynForce3D", "RefFrameOutput.F", K::ObjectMember,
       "Array of 3D force vectors (global coordinates) associated with the references frames used by the force "
       "object (i.e. by the underlying kinematic measure)."},
      // The ancestor's entry wins over the class's own.
      {"VynReacForce", "Fin", K::ObjectMember,
       "The generalized force vector of input loads to the given type of analysis, i.e., to the right-hand side of "
       "the equations of motion. "},
      {"VynMuscleShortestPath", "VynRefFrame", K::ExpectedMember, "Reference frames that define the via-points."},
      {"VynRecruitedForce", "VynKinMeasure", K::ExpectedMember,
       "Kinematic measures that should be used by this object."},
      {"VynRevoluteJoint", "VynRefFrame", K::ExpectedMember, "The reference frames that are input for the measure. "},
      {"VynOprSetNLEqSolverNewton", "MaxIteration", K::ObjectMember,
       "Maximal number of iteration used iterative algorithm."},
      {"VynOprSetNLEqSolverNewton", "MaxLineSearchIteration", K::ObjectMember,
       "Maximal number of iteration used in the line-search for a calculated step."},
      {"VynOprSetNLEqSolverNewton", "Type", K::ObjectMember, "Type of the Newton Method."},
      // A state is found as a state only.
      {"VynRefFrameAxis", "x", K::ObjectMember, ""},
      {"VynRefFrameAxis", "x", K::EnumState, "State that indicates the first axis, i.e., the x-axis."},
      {"VynEnumKinSys", "KIN_SYS_DET1", K::EnumState,
       "Kinematic system only handling hard constraints and solve these as equation system."},
      {"VynEnumKinSys", "KIN_SYS_DET1", K::ObjectMember, ""},
      {"VynEnumNewtonSolver", "CONTINUATION2", K::EnumState, ""},
      {"VynEnumSolverODE", "ODE_RK45dp", K::EnumState,
       "Explicit Runge Kutta solver using the Dormand-Prince 4(5) pair."},
      {"VynEnumSolverODE", "ODE_RADAU5", K::EnumState, ""},
      // Names no class of the chain documents.
      {"VynKinMotion", "Pos", K::ObjectMember,
       "The position vector, i.e., the current values of the measured quantity."},
      {"VynKinMotion", "NoSuchMember", K::ObjectMember, ""},
      {"VynViaPointMuscle", "viewMuscle", K::ObjectMember, "Drawing object that renders the muscle."},
      {"VynSurfCylinderFit", "FixedDirection", K::ObjectMember, ""},
      // A class whose record the standard library builds.
      {"VynFunGenEigenProblem", "Function", K::ObjectMember, "Functions returning a vector of eigenvalues."},
  };
  for (const Case& c : kCases) {
    const VynRuntimeClass* record = Record(c.cls);
    ASSERT_NE(record, nullptr) << c.cls;
    EXPECT_EQ(LookupMemberDocumentation(record, c.name, c.kind), c.text)
        << c.cls << " " << c.name << " " << KindName(c.kind);
  }
}

TEST_F(ModelLibDocs, DuplicateNameIsRegisteredOnce) {
  const auto entries = Entries("VynDrawForce");
  EXPECT_EQ(entries.size(), 10u);
  EXPECT_EQ(
      std::count_if(entries.begin(), entries.end(), [](const MemberDocView& e) { return e.name == "ForceScale"; }), 1);
}

TEST_F(ModelLibDocs, TextsKeepTheirBytes) {
  const VynRuntimeClass* metab = Record("VynMetabModelB");
  ASSERT_NE(metab, nullptr);
  // Each dotted letter is its letter followed by the combining dot above,
  // two bytes in UTF-8: one byte more than it has characters.
  struct Case {
    const char* name;
    size_t extra;
  };
  const Case kCases[] = {{"CoefBasalPower", 1},
                         {"CoefSLPowerCon", 1},
                         {"CoefActPowerPhi0", 1},
                         {"CoefMaintPowerFast", 1},
                         {"MuscleDensity", 0}};
  for (const Case& c : kCases) {
    const std::string_view text = LookupMemberDocumentation(metab, c.name, K::ObjectMember);
    EXPECT_EQ(text.size() - CodePoints(text), c.extra) << c.name;
  }
  EXPECT_EQ(LookupMemberDocumentation(metab, "CoefBasalPower", K::ObjectMember),
            "Basal heat rate per muscle mass [W/kg]. This is the B\xCC\x87 per weight.");

  const std::string_view solver = LookupMemberDocumentation(Record("VynKinSPLine"), "SolverType", K::ObjectMember);
  EXPECT_EQ(std::count(solver.begin(), solver.end(), '\n'), 3);
  EXPECT_EQ(solver.back(), '\n');
  EXPECT_EQ(solver.find('\\'), std::string_view::npos);

  // A blank before the closing quote and a doubled blank stay.
  EXPECT_EQ(LookupMemberDocumentation(Record("VynDesVar"), "Val", K::ObjectMember),
            "Current value and possible reference to the real design variable in the model. ");
  EXPECT_NE(
      LookupMemberDocumentation(Record("VynInputBVH"), "InitialPos_FrameNo", K::ObjectMember).find("model  (zero"),
      std::string_view::npos);
}

// The class documentation of every listed class, written file by file.
class ModelLibDocExport : public ModelLibDocs {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("osmira_modellib_docs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    loadtest::CaptureOutput([&] {
      for (const VynRuntimeClass* record : GetModelLibClassList()) ExportClassMLFile(record, folder_.string(), log_);
    });
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Document(const char* cls) { return ReadFile(folder_ / (std::string(cls) + ".VynClassML")); }

  std::filesystem::path folder_;
  std::ostringstream log_;
};

TEST_F(ModelLibDocExport, EnumerationDocumentsShowTheStateTexts) {
  struct Case {
    const char* cls;
    const char* state;
    const char* text;
  };
  const Case kCases[] = {
      {"VynDBType", "MS_SQLServer_2008", "Miscrosoft SQL Server 2008"},
      {"VynRefFrameAxis", "y", "State that indicates the second axis, i.e., the y-axis."},
      {"VynEnumKinSys", "KIN_SYS_DET2",
       "Kinematic system handling all constraints as soft constraints and solves equation system as least squares "
       "problem."},
      {"VynEnumNewtonSolver", "NEWTON_GSS", "Newton algorithm with golden section search for line search."},
      {"VynEnumNewtonSolver", "CONTINUATION2", ""},
  };
  for (const Case& c : kCases) {
    const std::string expected = std::string("<vynclassml:Name>") + c.state + "</vynclassml:Name>\n" +
                                 "<vynclassml:Description>" + c.text + "</vynclassml:Description>\n";
    EXPECT_NE(Document(c.cls).find(expected), std::string::npos) << c.cls << " " << c.state;
  }
}

TEST_F(ModelLibDocExport, EveryDocumentPassesXmllint) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xmllint not installed (package libxml2-utils)";
  // One run over all files: it fails when any of them is not well-formed.
  size_t files = 0;
  std::string command = "xmllint --noout";
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    ++files;
    command += " '" + entry.path().string() + "'";
  }
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(files, GetModelLibClassList().size());
}

}  // namespace
