// Object-tree files of a recorded study output: the written files as h5py
// reads them (expected dumps made once by models/objtree/
// make_objtree_fixtures.py), both layouts loaded back into the same and a
// re-rooted tree and built as new trees, progress, and files that are
// foreign, broken or crafted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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
#include "VynStd/ObjectTreeFlat.h"
#include "VynStd/ObjectTreeTree.h"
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
  void SetUp() override {
    ASSERT_EQ(Load("objtree/study.vyn"), "") << output_;
    for (const char* study : {"StudyA", "StudyB"}) AddExtras(Output(study));
    // Only StudyA runs, so B's outputs differ from A's until a load fills them.
    loadtest::CaptureOutput([&] { Operation("StudyA")->Execute(nullptr); });
  }

  VynOutputFolder* Output(const char* study) {
    return dynamic_cast<VynOutputFolder*>(Main().FindObject((std::string(study) + ".Output").c_str()));
  }
  VynOperation* Operation(const char* study) {
    return dynamic_cast<VynOperation*>(Main().FindObject((std::string(study) + ".Run").c_str()));
  }
  VynFolder* In() { return dynamic_cast<VynFolder*>(Main().FindObject("In")); }
  std::string File(const char* name) { return dir_.Path() + "/" + name; }

  /// Values the study does not record: an integer, a string, an
  /// enumeration, a file, object pointers, a reference into the output, and
  /// a folder holding a bare output link.
  void AddExtras(VynOutputFolder* output) {
    const int32_t attributes[] = {AMemberAttributes::Denied, AMemberAttributes::Const};
    auto declare = [&](VynFolder* owner, const char* name) {
      return AMemberDeclaration{owner, name, attributes[0], attributes[1]};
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
    auto* reference =
        new VynRefObject(extra, ACollectedStr("Ref"), AMemberAttributes(2, 2, 0), VynFolder::RuntimeClass());
    reference->SetRuntimeClass(VynRefObject::RuntimeClass());
    reference->SetTarget(output->GetAbscissa());
    VynFolder* links = NewFolderMember(declare(output, "Links"));
    NewMember<VynOutputFloatLink>(links, ACollectedStr("Bare"), AMemberAttributes(2, 2, 0));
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
        const std::string path = GetCompleteName(member, &Main()).substr(5);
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

}  // namespace
