// "Save data" and "Load data" on the output of a run of the test time study:
// both layouts restore the values and move the counters to the last step,
// a file in the older tree layout loads with a deprecation warning, the
// extension rule and the cancelled choices, a file written by another
// program, and the run after loading a shorter file. The HDF5 fixtures come
// from models/outdata/make_outdata_fixtures.py (h5py).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "VynScript/ClassOperationTable.h"
#include "VynStd/ObjectTreeFile.h"
#include "VynStd/OpGeneral.h"
#include "VynStd/OutputDataFiles.h"
#include "VynStd/Study.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/StudyTestClasses.h"
#include "tests/support/TestSupport.h"

namespace {

class OutputDataFilesTest : public loadtest::ModelTest {
 protected:
  static void SetUpTestSuite() {
    studytest::RegisterTestClasses();
    loadtest::ModelTest::SetUpTestSuite();
  }
  void SetUp() override {
    ASSERT_EQ(Load("study/replay.vyn"), "") << output_;
    study_ = dynamic_cast<VynTestTimeStudy*>(Main().FindObject("Study"));
    ASSERT_NE(study_, nullptr);
    output_folder_ = study_->GetOutput();
    Run();
  }
  void Run() {
    auto* run = dynamic_cast<VynOperation*>(study_->FindObject("Run"));
    printed_ = loadtest::CaptureOutput([&] { run->Execute(nullptr); });
  }
  // "" or the header of the thrown message; what was printed in printed_.
  std::string Save(const std::string& path, const std::string& type) {
    std::string header;
    printed_ = loadtest::CaptureOutput(
        [&] { header = loadtest::ThrownHeader([&] { SaveOutputData(*output_folder_, path, type); }); });
    return header;
  }
  std::string LoadData(const std::string& path) {
    std::string header;
    printed_ = loadtest::CaptureOutput(
        [&] { header = loadtest::ThrownHeader([&] { LoadOutputData(*output_folder_, path); }); });
    return header;
  }
  std::string File(const char* name) const { return dir_.Path() + "/" + name; }

  VynTestTimeStudy* study_ = nullptr;
  VynOutputFolder* output_folder_ = nullptr;
  osmira::test::TempDir dir_;
  std::string printed_;
};

TEST_F(OutputDataFilesTest, BothLayoutsRestoreTheValuesAndTheCounters) {
  const std::string recorded = DataAt("Study.Output.Pos");
  ASSERT_EQ(recorded, "VynFloat[4] {1.0, 2.0, 3.0, 4.0}");
  for (const char* type : {"Flat", "Deep"}) {
    const std::string path = File(type) + ".vyndata.h5";
    ASSERT_EQ(Save(path, type), "") << printed_;
    EXPECT_NE(printed_.find("...saving succeed."), std::string::npos) << printed_;
    EXPECT_NE(printed_.find("Elapsed Time :"), std::string::npos) << printed_;
    EXPECT_EQ(CHDF_VynObject::ReadFileType(path), std::string(type) == "Flat" ? "Flat" : "Tree");

    auto* pos = dynamic_cast<VynValue*>(output_folder_->FindObject("Pos"));
    ASSERT_NE(pos, nullptr);
    for (int i = 0; i < 4; ++i) pos->GetData()->GetDoubleData()[i] = -1;
    output_folder_->GetAbscissa()->SetStepCounter(0, 0);
    ASSERT_EQ(LoadData(path), "") << printed_;
    EXPECT_NE(printed_.find("...loading succeed."), std::string::npos) << printed_;
    EXPECT_EQ(DataAt("Study.Output.Pos"), recorded) << type;
    EXPECT_EQ(output_folder_->GetAbscissa()->CurrentStepIndex(), 3) << type;
  }
}

TEST_F(OutputDataFilesTest, DeprecatedLayoutLoadsWithAWarning) {
  output_folder_->GetAbscissa()->SetStepCounter(0, 0);
  const std::string path = loadtest::ModelPath("outdata/deprecated.vyndata.h5");
  ASSERT_EQ(LoadData(path), "") << printed_;
  EXPECT_NE(printed_.find("WARNING(SYS2) :   " + path + "  :  Deprecated"), std::string::npos) << printed_;
  EXPECT_NE(printed_.find("The format of .vyndata.h5 has been redesigned. This file's format is deprecated. Please "
                          "save the data with the new format."),
            std::string::npos)
      << printed_;
  EXPECT_NE(printed_.find("...loading succeed."), std::string::npos) << printed_;
  // The "Data" datasets of the value groups, found through the container
  // groups; the group carrying "FloatLink" is loaded too, and the dataset
  // "data" beside Pos's "Data" is not its values.
  EXPECT_EQ(DataAt("Study.Output.Pos"), "VynFloat[4] {10.0, 20.0, 30.0, 40.0}");
  EXPECT_EQ(DataAt("Study.Output.Inner.Sq"), "VynFloat[4] {100.0, 400.0, 900.0, 1600.0}");
  EXPECT_EQ(DataAt("Study.Output.Abscissa.t"), "VynFloat[4] {0.0, 1.0, 2.0, 3.0}");
  EXPECT_EQ(output_folder_->GetAbscissa()->CurrentStepIndex(), 3);
}

TEST_F(OutputDataFilesTest, PathsTypesAndForeignFiles) {
  const std::string kAppended = "Extension '.vyndata.h5' will be added to specified file name.";
  struct Case {
    const char* name;
    const char* type;
    const char* printedPart;  // in what the operation printed
    const char* writtenAs;    // the file written; null: none
  };
  const Case cases[] = {
      {"plain", "Flat", "File extension is not right.", "plain.vyndata.h5"},
      {"lower.vyndata.h5", "flat", "...saving canceled", nullptr},
      {"asked.vyndata.h5", "", "...saving canceled", nullptr},  // the choice is cancelled
      {"UPPER.VYNDATA.H5", "Deep", "File extension is not right.", "UPPER.VYNDATA.H5.vyndata.h5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Save(File(c.name), c.type), "") << c.name;
    EXPECT_NE(printed_.find(c.printedPart), std::string::npos) << c.name << ": " << printed_;
    if (c.writtenAs) {
      EXPECT_TRUE(std::filesystem::exists(File(c.writtenAs))) << c.name;
      EXPECT_NE(printed_.find(kAppended), std::string::npos) << printed_;
    } else {
      EXPECT_FALSE(std::filesystem::exists(File(c.name))) << c.name;
    }
  }
  EXPECT_EQ(CHDF_VynObject::ReadFileType(File("UPPER.VYNDATA.H5.vyndata.h5")), "Tree");

  const std::string foreign = LoadData(loadtest::ModelPath("outdata/foreign.vyndata.h5"));
  EXPECT_NE(foreign.find("The file could not be opened for reading."), std::string::npos) << foreign;
  const std::string missing = LoadData(File("missing.vyndata.h5"));
  EXPECT_NE(missing.find("The file could not be opened for reading."), std::string::npos) << missing;
}

TEST_F(OutputDataFilesTest, TheRunAfterLoadingAShorterFileRecordsEveryStep) {
  // A file of two steps, as a shorter run of the same study writes it.
  VynAbscissaFolder* abscissa = output_folder_->GetAbscissa();
  std::vector<VynValue*> shaped = {abscissa->GetStateCountData()};
  for (VynOutputFloat* output : abscissa->GetAbscissaOutputs()) shaped.push_back(output);
  for (VynOutputFloat* output : output_folder_->GetOutputs()) shaped.push_back(output);
  for (VynValue* value : shaped) value->GetData()->SetDimension(2, 0);
  const std::string path = File("short.vyndata.h5");
  ASSERT_EQ(Save(path, "Flat"), "") << printed_;
  Run();
  ASSERT_EQ(LoadData(path), "") << printed_;
  ASSERT_EQ(DataAt("Study.Output.Pos"), "VynFloat[2] {1.0, 2.0}");
  const int32_t stateBefore = abscissa->GetCurrentState();

  Run();
  EXPECT_EQ(DataAt("Study.Output.Pos"), "VynFloat[4] {1.0, 2.0, 3.0, 4.0}");
  EXPECT_EQ(DataAt("Study.Output.Inner.Sq"), "VynFloat[4] {1.0, 4.0, 9.0, 16.0}");
  EXPECT_EQ(DataAt("Study.Output.Abscissa.t"), "VynFloat[4] {0.0, 0.5, 1.0, 1.5}");
  EXPECT_GT(abscissa->GetCurrentState(), stateBefore);
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(output_folder_->IsStepOfCurrentState(i)) << i;
}

TEST_F(OutputDataFilesTest, OutputFoldersOfferBothOperations) {
  AClassOperations* table = GetClassOperationTable(VynOutputFolder::RuntimeClass());
  ASSERT_NE(table, nullptr);
  const ClassOperationEntry* save = table->Find(ACollectedStr::Get("Save data"));
  const ClassOperationEntry* load = table->Find(ACollectedStr::Get("Load data"));
  ASSERT_NE(save, nullptr);
  ASSERT_NE(load, nullptr);
  ASSERT_EQ(save->arguments.size(), 2u);
  EXPECT_EQ(save->arguments[0].longName.Str(), "file");
  EXPECT_EQ(save->arguments[1].shortName.Str(), "t");
  EXPECT_EQ(save->arguments[1].description.Str(), "Type of output file");
  ASSERT_EQ(load->arguments.size(), 1u);
  EXPECT_EQ(load->arguments[0].valueName.Str(), "data-file");
  // Without arguments, nobody answers the dialogs here: both are cancelled.
  printed_ = loadtest::CaptureOutput([&] {
    save->handler->Invoke(*output_folder_, save->name, nullptr, "");
    load->handler->Invoke(*output_folder_, load->name, nullptr, "");
  });
  EXPECT_NE(printed_.find("Study.Output :  Saving output data file...\n...saving canceled"), std::string::npos)
      << printed_;
  EXPECT_NE(printed_.find("...loading canceled"), std::string::npos) << printed_;
}

}  // namespace
