// Object-tree files of a recorded study output: the written files as h5py
// reads them (expected dumps made once by models/objtree/
// make_objtree_fixtures.py), both layouts loaded back into the same and a
// re-rooted tree and built as new trees, progress, and files that are
// foreign, broken or crafted.
#include <H5Cpp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/FileValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/OperationHost.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValueBasic.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnArrBase.h"
#include "VynStd/ObjectTreeFlat.h"
#include "VynStd/ObjectTreeTree.h"
#include "VynStd/ObjectTreeTreeDeprecated.h"
#include "VynStd/OperationBase.h"
#include "VynStd/OutputFloat.h"
#include "VynStd/OutputFolder.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/ObjectTreeDump.h"
#include "tests/VynStd/StudyTestClasses.h"
#include "tests/support/TestSupport.h"

namespace {

const bool kTestClassesRegistered = (studytest::RegisterTestClasses(), true);

using osmira::test::ReadFile;

/// The direct member of that name, found without passing through it.
VynObject* Member(VynObject* folder, const char* name) {
  auto* owner = dynamic_cast<VynFolder*>(folder);
  if (!owner) return nullptr;
  for (VynObject* member : owner->GetMembers())
    if (std::string(member->GetName().CStr()) == name) return member;
  return nullptr;
}

/// Records the progress calls of the running save or load.
class ProgressRecorder : public AOperationHost {
 public:
  ProgressRecorder() { SetOperationHost(this); }
  ~ProgressRecorder() override { SetOperationHost(nullptr); }
  void BeginProgress(const std::string& title, int32_t, int32_t, int32_t) override { calls += "[" + title + "]"; }
  void ShowProgress(int32_t percentage) override { calls += " " + std::to_string(percentage); }
  void ShowProgressDone() override { calls += " done"; }
  std::string calls;
};

class ObjectTreeTest : public loadtest::ModelTest {
 protected:
  void SetUp() override { Fresh(); }
  /// A file, group, dataset or attribute still open after a save or a load
  /// keeps its file open in the library, which then reuses it for the next
  /// file of that name.
  void TearDown() override {
    EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_FILE | H5F_OBJ_GROUP | H5F_OBJ_DATASET | H5F_OBJ_ATTR), 0)
        << "HDF5 ids left open";
  }
  /// The model loaded anew, the extras added, StudyA run. Only StudyA runs,
  /// so B's outputs differ from A's until a load fills them.
  void Fresh() {
    ASSERT_EQ(Load("objtree/study.vyn"), "") << output_;
    for (const char* study : {"StudyA", "StudyB"}) AddExtras(Output(study));
    loadtest::CaptureOutput([&] { Operation("StudyA")->Execute(nullptr); });
  }

  VynOutputFolder* Output(const char* study) {
    return dynamic_cast<VynOutputFolder*>(Main().FindObject((std::string(study) + ".Output").c_str()));
  }
  VynOperation* Operation(const char* study) {
    return dynamic_cast<VynOperation*>(Main().FindObject((std::string(study) + ".Run").c_str()));
  }
  /// The reference itself (a lookup through its name reaches its target).
  VynRefObject* RefIn(const char* study) {
    return dynamic_cast<VynRefObject*>(Member(Output(study)->FindObject("Extra"), "Ref"));
  }
  VynFolder* In() { return dynamic_cast<VynFolder*>(Main().FindObject("In")); }
  std::string File(const char* name) { return dir_.Path() + "/" + name; }

  /// Values the study does not record: an integer, a string, an
  /// enumeration, a file, object pointers, a reference into the output, and
  /// a folder holding a bare output link.
  void AddExtras(VynOutputFolder* output) {
    auto declare = [&](VynFolder* owner, const char* name) {
      return AMemberDeclaration{owner, name, AMemberAttributes::Denied, AMemberAttributes::Const};
    };
    VynFolder* extra = NewFolderMember(declare(output, "Extra"));
    const int32_t three[] = {3, -2};
    VynInt* count = NewIntVarMember(declare(extra, "Count"));
    count->GetData()->SetDimensions(three);
    for (int32_t i = 0; i < 3; ++i) count->GetData()->SetInt(10 * i - 4, i);
    VynValue* label = NewStringVarMember(declare(extra, "Label"));
    label->GetData()->SetString("hello", 0);
    VynValue* mode = NewSwitchVarMember(declare(extra, "Mode"));
    mode->GetData()->ParseElement("On", 0);
    VynFileVar* file = NewFileVarMember(declare(extra, "Data"));
    file->SetFileName(std::string("data.txt"));
    VynValue* pointers = NewObjectPtrArrayMember(declare(extra, "Ptr"));
    const int32_t two[] = {2, -2};
    pointers->GetData()->SetDimensions(two);
    pointers->GetData()->GetObjectPtrData()[0].object = output->GetAbscissa();
    auto* reference = new VynRefObject(
        extra, ACollectedStr("Ref"),
        AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal),
        VynFolder::RuntimeClass());
    reference->SetRuntimeClass(VynRefObject::RuntimeClass());
    reference->SetTarget(output->GetAbscissa());
    VynFolder* links = NewFolderMember(declare(output, "Links"));
    NewMember<VynOutputFloatLink>(
        links, ACollectedStr("Bare"),
        AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal));
  }

  /// The shape and elements of every float and integer value below the
  /// folder, by names relative to it.
  std::string Values(VynFolder* folder) {
    std::string out;
    for (VynObject* member : folder->GetMembers()) {
      const std::string name = GetCompleteName(member, folder);
      if (member->IsFolder()) {
        out += name + " {\n" + Values(static_cast<VynFolder*>(member)) + "}\n";
      } else if (VynFloat::IsFloat(member) || VynInt::IsInt(member)) {
        const std::string path = GetCompleteName(member, &Main());
        out += name + " " + DataAt(path.c_str()) + "\n";
      }
    }
    return out;
  }

  std::string ExpectedDump(const char* name) { return ReadFile(loadtest::ModelPath(std::string("objtree/") + name)); }
  /// Keeps a copy of a written file for the h5py dump when asked to.
  void Keep(const std::string& path) {
    if (const char* keep = std::getenv("OSMIRA_OBJTREE_KEEP"))
      std::filesystem::copy_file(path, std::string(keep) + "/" + std::filesystem::path(path).filename().string(),
                                 std::filesystem::copy_options::overwrite_existing);
  }

  osmira::test::TempDir dir_;
};

TEST_F(ObjectTreeTest, FlatFileIsWhatH5pyReads) {
  CHDF_VynObject_VynDataFlat saver(Output("StudyA"));
  ASSERT_TRUE(saver.Save(File("flat.vyndata.h5"))) << saver.GetErrorText();
  Keep(File("flat.vyndata.h5"));
  EXPECT_EQ(objtreetest::DumpFile(File("flat.vyndata.h5")), ExpectedDump("expected_flat.txt"));
  EXPECT_EQ(CHDF_VynObject::ReadFileType(File("flat.vyndata.h5")), "Flat");
}

TEST_F(ObjectTreeTest, TreeFileIsWhatH5pyReads) {
  CHDF_VynObject_VynDataTree saver(Output("StudyA"));
  ASSERT_TRUE(saver.Save(File("tree.vyndata.h5"))) << saver.GetErrorText();
  Keep(File("tree.vyndata.h5"));
  EXPECT_EQ(objtreetest::DumpFile(File("tree.vyndata.h5")), ExpectedDump("expected_tree.txt"));
  EXPECT_EQ(CHDF_VynObject::ReadFileType(File("tree.vyndata.h5")), "Tree");
}

// Names move to another root only when they lie below the saved one.
TEST(ObjectTreeNames, RerootMovesNamesBelowTheSavedRootOnly) {
  const struct {
    const char* text;
    const char* moved;
  } cases[] = {
      {"Main.A.Output", "Main.B.Output"},
      {"Main.A.Output.Abscissa.t", "Main.B.Output.Abscissa.t"},
      {"Main.A.OutputX.t", "Main.A.OutputX.t"},
      {"Main.Other.Main.A.Output.t", "Main.Other.Main.A.Output.t"},
      {"Main.C.x", "Main.C.x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Reroot(c.text, "Main.A.Output", "Main.B.Output"), c.moved) << c.text;
  EXPECT_EQ(Reroot("Main.A.Output.t", "Main.A.Output", "Main.A.Output"), "Main.A.Output.t");
}

/// A saver or loader of either layout.
std::unique_ptr<CHDF_VynObject> Make(const std::string& layout, VynFolder* folder) {
  if (layout == "Flat") return std::make_unique<CHDF_VynObject_VynDataFlat>(folder);
  return std::make_unique<CHDF_VynObject_VynDataTree>(folder);
}

const char* const kLayouts[] = {"Flat", "Tree"};

/// The C++ wrapper counts one more reference to an id it is given, so the
/// id's own reference is dropped here: left, it would keep the file open
/// and a later file of the same name would be refused or read stale.
H5::Attribute Adopt(hid_t id) {
  H5::Attribute attribute(id);
  H5Idec_ref(id);
  return attribute;
}

/// Writes every string attribute of the file again in the way other tools
/// write them: zero-padded without terminator (h5py's numpy.bytes_) or as a
/// variable-length UTF-8 string (h5py's str).
void RewriteStringAttributes(const std::string& file, bool variable) {
  H5::H5File h5(file, H5F_ACC_RDWR);
  std::vector<std::string> paths;
  H5Ovisit(
      h5.getId(), H5_INDEX_NAME, H5_ITER_NATIVE,
      [](hid_t, const char* name, const H5O_info_t*, void* data) -> herr_t {
        static_cast<std::vector<std::string>*>(data)->push_back(name);
        return 0;
      },
      &paths);
  for (const std::string& path : paths) {
    const hid_t object = H5Oopen(h5.getId(), path.c_str(), H5P_DEFAULT);
    std::vector<std::pair<std::string, std::string>> texts;
    const int count = H5Aget_num_attrs(object);
    for (int i = 0; i < count; ++i) {
      H5::Attribute attribute = Adopt(
          H5Aopen_by_idx(object, ".", H5_INDEX_NAME, H5_ITER_INC, static_cast<hsize_t>(i), H5P_DEFAULT, H5P_DEFAULT));
      if (attribute.getTypeClass() != H5T_STRING) continue;
      const H5::StrType stored = attribute.getStrType();
      std::string text;
      if (stored.isVariableStr()) {
        attribute.read(stored, text);
      } else {
        text.assign(stored.getSize(), '\0');
        attribute.read(stored, text.data());
      }
      texts.emplace_back(attribute.getName(), text.substr(0, text.find('\0')));
    }
    for (const auto& [name, text] : texts) {
      H5Adelete(object, name.c_str());
      H5::StrType type(H5::PredType::C_S1, variable ? H5T_VARIABLE : std::max<size_t>(text.size(), 1));
      type.setStrpad(variable ? H5T_STR_NULLTERM : H5T_STR_NULLPAD);
      if (variable) type.setCset(H5T_CSET_UTF8);
      H5::Attribute attribute = Adopt(
          H5Acreate2(object, name.c_str(), type.getId(), H5::DataSpace(H5S_SCALAR).getId(), H5P_DEFAULT, H5P_DEFAULT));
      const char* pointer = text.c_str();
      if (variable)
        attribute.write(type, &pointer);
      else
        attribute.write(type, text.empty() ? "" : text.data());
    }
    H5Oclose(object);
  }
}

// The same tree comes back from files whose string attributes another tool
// wrote: "FileType" is found and no name loses its last character.
TEST_F(ObjectTreeTest, FilesWithForeignStringAttributesLoad) {
  for (const char* layout : kLayouts) {
    for (const bool variable : {false, true}) {
      SCOPED_TRACE(std::string(layout) + (variable ? " variable length" : " zero padded"));
      Fresh();
      const std::string stem = std::string(layout) + (variable ? "_variable" : "_padded");
      const std::string own = File((stem + ".vyndata.h5").c_str());
      const std::string foreign = File((stem + "_foreign.vyndata.h5").c_str());
      ASSERT_TRUE(Make(layout, Output("StudyA"))->Save(own));
      std::filesystem::copy_file(own, foreign, std::filesystem::copy_options::overwrite_existing);
      RewriteStringAttributes(foreign, variable);
      ASSERT_TRUE(Make(layout, Output("StudyB"))->Load(own));
      const std::string expected = Values(Output("StudyB"));
      Fresh();
      EXPECT_EQ(CHDF_VynObject::ReadFileType(foreign), layout);
      auto loader = Make(layout, Output("StudyB"));
      EXPECT_TRUE(loader->Load(foreign)) << loader->GetErrorText();
      EXPECT_EQ(Values(Output("StudyB")), expected);
    }
  }
}

// A file read and rewritten earlier in the process is saved over under its
// own name with other values, and the load gives the new values.
TEST_F(ObjectTreeTest, ASavedOverFileReadsBackItsNewValues) {
  for (const char* layout : kLayouts) {
    SCOPED_TRACE(layout);
    Fresh();
    const std::string file = File("again.vyndata.h5");
    ASSERT_TRUE(Make(layout, Output("StudyA"))->Save(file));
    RewriteStringAttributes(file, true);
    ASSERT_TRUE(Make(layout, Output("StudyB"))->Load(file));
    auto* pos = dynamic_cast<VynFloat*>(Output("StudyA")->FindObject("Pos"));
    const int32_t shape[] = {2, -2};
    pos->GetData()->SetDimensions(shape);
    const double fresh[] = {-7.5, 11.25};
    std::copy(fresh, fresh + 2, static_cast<double*>(pos->GetData()->GetElements()));
    ASSERT_TRUE(Make(layout, Output("StudyA"))->Save(file));
    auto loader = Make(layout, Output("StudyB"));
    EXPECT_TRUE(loader->Load(file)) << loader->GetErrorText();
    const std::string loaded = Values(Output("StudyB"));
    EXPECT_NE(loaded.find("Pos VynFloat[2] {-7.5, 11.25}"), std::string::npos) << loaded;
  }
}

// The deprecated layout names every group by its attributes: written
// zero-padded, none of the names loses its last character.
TEST_F(ObjectTreeTest, DeprecatedFileWithZeroPaddedNamesBuildsTheSameTree) {
  const TEvaluationMoment moment = AMemberAttributes::Const;
  const std::string own = loadtest::ModelPath("outdata/deprecated.vyndata.h5");
  const std::string foreign = File("deprecated_padded.vyndata.h5");
  std::filesystem::copy_file(own, foreign, std::filesystem::copy_options::overwrite_existing);
  RewriteStringAttributes(foreign, false);
  std::string trees[2];
  for (int i = 0; i < 2; ++i) {
    Fresh();
    CHDF_VynObject_VynDataTree_Deprecated loader(In());
    ASSERT_TRUE(loader.LoadAsNewTree(i == 0 ? own : foreign, &moment)) << loader.GetErrorText();
    trees[i] = Values(In());
  }
  EXPECT_NE(trees[0].find("Pos VynFloat[4] {10.0, 20.0, 30.0, 40.0}"), std::string::npos) << trees[0];
  EXPECT_EQ(trees[1], trees[0]);
}

// Saved from StudyA and loaded into the same output (after its values were
// overwritten) or into StudyB's, every float and integer comes back. A
// reference's stored target inside the saved tree is carried over to the
// loading tree by both layouts; the reference set is always the loading
// tree's own.
TEST_F(ObjectTreeTest, BothLayoutsLoadIntoTheSameAndAReRootedTree) {
  struct Case {
    const char* layout;
    const char* into;
    const char* refTarget;
  };
  const Case cases[] = {
      {"Flat", "StudyA", "Main.StudyA.Output.Abscissa"},
      {"Flat", "StudyB", "Main.StudyB.Output.Abscissa"},
      {"Tree", "StudyA", "Main.StudyA.Output.Abscissa"},
      {"Tree", "StudyB", "Main.StudyB.Output.Abscissa"},
  };
  std::string saved = Values(Output("StudyA"));
  // The Flat layout stores a scalar as one extent and an undefined shape as
  // an empty one.
  const std::string flatSaved =
      osmira::test::ReplaceAll(osmira::test::ReplaceAll(saved, "VynInt 2", "VynInt[1] {2}"), "[Undefined]", "[0]");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " into " + c.into);
    Fresh();
    const std::string file = File("roundtrip.vyndata.h5");
    ASSERT_TRUE(Make(c.layout, Output("StudyA"))->Save(file));
    const double ones[] = {9, 9, 9};
    for (const char* study : {"StudyA", "StudyB"}) {
      auto* pos = dynamic_cast<VynFloat*>(Output(study)->FindObject("Pos"));
      const int32_t shape[] = {3, -2};
      pos->GetData()->SetDimensions(shape);
      std::copy(ones, ones + 3, static_cast<double*>(pos->GetData()->GetElements()));
      RefIn(study)->SetTarget(nullptr);
    }
    EXPECT_EQ(CHDF_VynObject::ReadFileType(file), c.layout);
    auto loader = Make(c.layout, Output(c.into));
    ASSERT_TRUE(loader->CanOpen(file));
    EXPECT_TRUE(loader->Load(file)) << loader->GetErrorText();
    EXPECT_EQ(Values(Output(c.into)), std::string(c.layout) == "Flat" ? flatSaved : saved);
    VynRefObject* reference = RefIn(c.into);
    EXPECT_EQ(GetCompleteName(reference->GetTarget()), c.refTarget);
    // The saved tree's own reference is not touched by a load into another.
    if (std::string(c.into) == "StudyB") EXPECT_EQ(RefIn("StudyA")->GetTarget(), nullptr);
  }
}

// Objects missing in the loading tree, or of the other kind, are each
// reported; everything else is still loaded and the load fails.
TEST_F(ObjectTreeTest, ObjectsWithoutMatchAreReportedAndTheRestLoads) {
  for (const char* layout : kLayouts) {
    SCOPED_TRACE(layout);
    Fresh();
    const std::string file = File("mismatch.vyndata.h5");
    ASSERT_TRUE(Make(layout, Output("StudyA"))->Save(file));
    auto* extra = dynamic_cast<VynFolder*>(Output("StudyB")->FindObject("Extra"));
    delete extra->FindObject("Count");
    delete Output("StudyB")->FindObject("Vec");
    VynFloatVar* count = CreateFloatVarMember(
        extra, ACollectedStr("Count"),
        AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal));
    count->SetElement(5.0, 0);
    auto loader = Make(layout, Output("StudyB"));
    EXPECT_FALSE(loader->Load(file));
    const std::string& text = loader->GetErrorText();
    EXPECT_NE(text.find("Main.StudyB.Output.Vec has no match object in the VYNDATA file.\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Main.StudyB.Output.Extra.Count has no match object in the VYNDATA file.\n"), std::string::npos)
        << text;
    EXPECT_EQ(DataAt("StudyB.Output.Extra.Count"), "VynFloat 5.0");
    EXPECT_EQ(DataAt("StudyB.Output.Pos"), DataAt("StudyA.Output.Pos"));
  }
}

// A new tree under Main.In: a new output folder, variables of the saved
// shapes and elements, and the reference carried over to the new tree.
TEST_F(ObjectTreeTest, LoadAsNewTreeBuildsFoldersVariablesAndReferences) {
  const TEvaluationMoment moment = AMemberAttributes::Const;
  for (const char* layout : kLayouts) {
    SCOPED_TRACE(layout);
    const std::string file = File(layout);
    ASSERT_TRUE(Make(layout, Output("StudyA"))->Save(file));
    auto loader = Make(layout, In());
    ASSERT_TRUE(loader->LoadAsNewTree(file, &moment)) << loader->GetErrorText();
    auto* root = dynamic_cast<VynOutputFolder*>(In()->GetMembers().back());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(GetCompleteName(root), "Main.In.Output");
    for (const char* path : {"Pos", "Vec", "Abscissa.t", "Abscissa.StateCountData", "Extra.Count"})
      EXPECT_EQ(DataAt((std::string("In.Output.") + path).c_str()),
                DataAt((std::string("StudyA.Output.") + path).c_str()))
          << path;
    EXPECT_EQ(root->FindObject("Vec")->GetRuntimeClass()->ClassName, "VynFloatVar");
    EXPECT_EQ(root->FindObject("Extra.Count")->GetRuntimeClass()->ClassName, "VynIntVar");
    EXPECT_EQ(root->FindObject("Extra.Label"), nullptr);
    // A folder marked as holding a bare output link is passed over by the
    // Tree layout with all it holds; the Flat layout keeps the link as a value.
    EXPECT_EQ(root->FindObject("Links") == nullptr, std::string(layout) == "Tree");
    auto* reference = dynamic_cast<VynRefObject*>(Member(root->FindObject("Extra"), "Ref"));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(GetCompleteName(reference->GetTarget()), "Main.In.Output.Abscissa");
    delete root;
  }
}

// Percentages are shown only when they grow by one: 50 objects show none,
// 200 show each from 1 to 100 once.
TEST_F(ObjectTreeTest, ProgressShowsEachPercentageOnlyWithAHundredStepsOrMore) {
  std::string all;
  for (int p = 1; p <= 100; ++p) all += " " + std::to_string(p);
  for (const char* layout : kLayouts) {
    for (int objects : {50, 200}) {
      SCOPED_TRACE(std::string(layout) + " " + std::to_string(objects));
      VynFolder* folder = NewFolderMember({In(), "P", AMemberAttributes::Denied, AMemberAttributes::Const});
      for (int i = 1; i < objects; ++i)
        CreateFloatVarMember(
            folder, ACollectedStr::Get("v" + std::to_string(i)),
            AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal));
      ProgressRecorder recorder;
      ASSERT_TRUE(Make(layout, folder)->Save(File("progress.vyndata.h5")));
      EXPECT_EQ(recorder.calls, "[Saving]" + std::string(objects == 200 ? all : "") + " done");
      delete folder;
    }
  }
}

TEST_F(ObjectTreeTest, SaveIntoAMissingFolderFailsWithALine) {
  const std::string file = File("none/x.vyndata.h5");
  for (const char* layout : kLayouts) {
    auto saver = Make(layout, Output("StudyA"));
    EXPECT_FALSE(saver->Save(file));
    EXPECT_EQ(saver->GetErrorText(),
              "Unable to open output file " + file + ". Operation skipped" + (layout == kLayouts[0] ? "\n" : ""));
  }
}

// Files written elsewhere or altered: the layout mark, a foreign Flat file
// built as a new tree, and broken or crafted files refused line by line
// without reading outside any array.
TEST_F(ObjectTreeTest, FileTypeIsReadFromTheFirstRootMember) {
  const struct {
    const char* file;
    const char* type;
  } cases[] = {
      {"flat_foreign.vyndata.h5", "Flat"},
      {"tree_cycle.vyndata.h5", "Tree"},
      {"tree_three_attributes.vyndata.h5", "TreeDeprecated"},
      {"missing.vyndata.h5", ""},
      {"study.vyn", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CHDF_VynObject::ReadFileType(loadtest::ModelPath(std::string("objtree/") + c.file)), c.type) << c.file;
}

TEST_F(ObjectTreeTest, ForeignFlatFileBuildsANewTree) {
  const TEvaluationMoment moment = AMemberAttributes::Const;
  CHDF_VynObject_VynDataFlat loader(In());
  ASSERT_TRUE(loader.LoadAsNewTree(loadtest::ModelPath("objtree/flat_foreign.vyndata.h5"), &moment))
      << loader.GetErrorText();
  EXPECT_EQ(DataAt("In.Output.x"), "VynFloat[1] {2.5}");
  EXPECT_EQ(DataAt("In.Output.m"), "VynFloat[2][2] {{1.0, 2.0}, {3.0, 4.0}}");
  EXPECT_EQ(DataAt("In.Output.n"), "VynInt[3] {7, 8, 9}");
  EXPECT_EQ(Main().FindObject("In.Output.s"), nullptr);
  auto* reference = dynamic_cast<VynRefObject*>(Member(In()->FindObject("Output"), "r"));
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(GetCompleteName(reference->GetTarget()), "Main.In.Output");
}

TEST_F(ObjectTreeTest, BrokenFlatRecordsAreSkippedWithALine) {
  const struct {
    const char* file;
    const char* line;
  } cases[] = {
      {"flat_bad_puid", "Record 1 (x) is skipped: parent index 5 outside 0 to 0.\n"},
      {"flat_bad_dims", "Record 1 (x) is skipped: dims 3 outside 0 to length 2.\n"},
      {"flat_bad_range", "Record 1 (x) is skipped: block at 3 of length 2 outside the array of 4.\n"},
      {"flat_negative_start", "Record 1 (x) is skipped: block at -2 of length 2 outside the array of 4.\n"},
      {"flat_bad_product", "Record 1 (x) is skipped: the extents give 5 elements, the block holds 1.\n"},
      {"flat_bad_extent", "Record 1 (x) is skipped: extent 0 is not a valid size.\n"},
      {"flat_nan_extent", "Record 1 (x) is skipped: extent 0 is not a valid size.\n"},
  };
  const TEvaluationMoment moment = AMemberAttributes::Const;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = loadtest::ModelPath(std::string("objtree/") + c.file + ".vyndata.h5");
    CHDF_VynObject_VynDataFlat builder(In());
    EXPECT_FALSE(builder.LoadAsNewTree(file, &moment));
    EXPECT_EQ(builder.GetErrorText(), c.line);
    // The sound record beside it is built.
    EXPECT_EQ(DataAt("In.Output.y"), "VynFloat[1] {7.0}");
    EXPECT_EQ(Main().FindObject("In.Output.x"), nullptr);
    delete In()->GetMembers().back();
    CHDF_VynObject_VynDataFlat loader(In());
    EXPECT_FALSE(loader.Load(file));
    EXPECT_EQ(loader.GetErrorText().rfind(c.line, 0), 0u) << loader.GetErrorText();
  }
}

TEST_F(ObjectTreeTest, UnreadableFlatFilesFailAfterTheReadWarningLine) {
  const struct {
    const char* file;
    const char* line;
  } cases[] = {
      {"flat_no_tree", "The file has no readable TreeStructure.\n"},
      {"flat_no_floats", "Records point into VynFloats, which the file does not hold.\n"},
      {"flat_text_floats", "DataSet VynFloats can not be read: "},
      {"flat_int_tree", "DataSet TreeStructure can not be read: "},
      {"flat_huge_floats", "DataSet VynFloats can not be read: Element count out of range"},
  };
  const TEvaluationMoment moment = AMemberAttributes::Const;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = loadtest::ModelPath(std::string("objtree/") + c.file + ".vyndata.h5");
    const std::string head = std::string("HDF read warnings: \n") + c.line;
    CHDF_VynObject_VynDataFlat loader(Output("StudyB"));
    EXPECT_FALSE(loader.Load(file));
    EXPECT_EQ(loader.GetErrorText().rfind(head, 0), 0u) << loader.GetErrorText();
    CHDF_VynObject_VynDataFlat builder(In());
    EXPECT_FALSE(builder.LoadAsNewTree(file, &moment));
    EXPECT_EQ(builder.GetErrorText().rfind(head, 0), 0u) << builder.GetErrorText();
    EXPECT_EQ(In()->GetMemberCount(), 0u);
  }
}

TEST_F(ObjectTreeTest, CraftedTreeFilesAreRefusedWithALine) {
  const struct {
    const char* file;
    const char* line;
  } cases[] = {
      {"tree_deep", "Group g is nested deeper than 1000 levels.\n"},
      {"tree_cycle", "Group Back is reached twice.\n"},
      {"tree_huge", "Main.In.Output.big can not be read from its dataset. Element count out of range"},
  };
  const TEvaluationMoment moment = AMemberAttributes::Const;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = loadtest::ModelPath(std::string("objtree/") + c.file + ".vyndata.h5");
    CHDF_VynObject_VynDataTree builder(In());
    builder.LoadAsNewTree(file, &moment);
    delete In()->GetMembers().back();
    CHDF_VynObject_VynDataTree loader(In());
    EXPECT_FALSE(loader.Load(file));
    const std::string both = builder.GetErrorText() + loader.GetErrorText();
    EXPECT_NE(both.find(c.line), std::string::npos) << both;
  }
}

// Soft and external links are not members: building from the file opens no
// other file and makes nothing for them.
TEST_F(ObjectTreeTest, LinksToOtherPlacesAreNotFollowed) {
  const TEvaluationMoment moment = AMemberAttributes::Const;
  CHDF_VynObject_VynDataTree builder(In());
  EXPECT_TRUE(builder.LoadAsNewTree(loadtest::ModelPath("objtree/tree_links.vyndata.h5"), &moment))
      << builder.GetErrorText();
  EXPECT_EQ(DataAt("In.Output.z"), "VynFloat 1.5");
  EXPECT_EQ(DataAt("In.Output.Elsewhere.x"), "no value In.Output.Elsewhere.x");
  EXPECT_EQ(DataAt("In.Output.A.x"), "no value In.Output.A.x");
  EXPECT_EQ(DataAt("In.Output.Alias"), "no value In.Output.Alias");
}

// A value that already has a shape keeps it when a dataset of another size
// meets it: a line, and the build still succeeds.
TEST_F(ObjectTreeTest, TreeBuildKeepsAShapedValueOfAnotherSize) {
  const TEvaluationMoment moment = AMemberAttributes::Const;
  CHDF_VynObject_VynDataTree builder(In());
  EXPECT_TRUE(builder.LoadAsNewTree(loadtest::ModelPath("objtree/tree_sizes.vyndata.h5"), &moment));
  EXPECT_EQ(builder.GetErrorText(),
            "\nThe size of Main.In.Output.A.x is not identical with the size of the same object in the .vyndata.h5 "
            "file.");
  EXPECT_EQ(DataAt("In.Output.A.x"), "VynFloat[4] {1.0, 2.0, 3.0, 4.0}");
  EXPECT_EQ(DataAt("In.Output.A.z"), "VynFloat 2.5");
}

/// Exposes the pending list of the frame.
class PendingProbe : public CHDF_VynObject_VynDataFlat {
 public:
  using CHDF_VynObject::AddPendingReference;
  using CHDF_VynObject_VynDataFlat::CHDF_VynObject_VynDataFlat;
};

TEST_F(ObjectTreeTest, PendingReferencesReportMissingParentsAndTargets) {
  PendingProbe probe(In());
  probe.AddPendingReference("Main.Nowhere", "r1", "Main.In");
  probe.AddPendingReference("Main.Gone", "r2", "Main.In");
  probe.AddPendingReference("Main.In", "r3", "Main.Missing");
  probe.AddPendingReference("Main.In", "r4", "Main.StudyA.Pos");
  EXPECT_FALSE(probe.ResolvePendingReferences());
  EXPECT_EQ(probe.GetErrorText(),
            "Cannot find parent object Main.Nowhere\nCannot find parent object Main.Gone\n"
            "Cannot find reference Main.Missing\n");
  EXPECT_TRUE(probe.GetPendingReferences().empty());
  // A value as target leaves the reference without target.
  auto* value = dynamic_cast<VynRefObject*>(Member(In(), "r4"));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->GetTarget(), nullptr);
  EXPECT_EQ(Member(In(), "r3"), nullptr);
}

}  // namespace
