/*
 * Checks how a file value turns a base folder, a name and an extension into complete, relative and
 * temporary paths. Plain names are resolved against the base folder and name the file itself.
 * Names with a scheme or a fragment designate a source, and the local name is then a temporary
 * copy that is filled when the file name is asked for. The tests set names through the value or
 * its data and read the results from the record of element 0. The fixture's private temporary
 * folder holds the copies.
 */
#include <gtest/gtest.h>

#include <string>

#include "VynScript/FileValue.h"
#include "VynScript/Parser/TypedData.h"
#include "tests/VynScript/FileTestSupport.h"

namespace {

using filetest::Make;

class FileNamesTest : public filetest::FileValueTest {
 protected:
  // A scalar file value with the base folder and name given in this order,
  // as an expression assigns them.
  AFileData* Assign(const char* base, const char* name, const char* extension = "") {
    VynFileVar* file = Make<VynFileVar>(&root_, "File");
    AFileData* data = file->GetData();
    // The name goes in before the base folder, so the paths must be worked out again when the
    // folder arrives. Repeated calls add further values to root_, which lets a test hold records
    // from several calls side by side.
    data->SetFileName(ACollectedStr(name), 0);
    data->SetBaseFolder(ACollectedStr(base), 0);
    // An empty extension is not passed on, so the name keeps the one it has.
    if (extension[0] != '\0') data->SetExtension(ACollectedStr(extension), 0);
    return data;
  }
  std::string Printed(const AData& data) {
    std::string out;
    data.ElementToString(out, 0, nullptr, false);
    return out;
  }
};

TEST_F(FileNamesTest, SplitUriFindsSchemePathAndFragment) {
  struct Case {
    const char* name;
    const char* scheme;
    const char* path;
    const char* fragment;
    bool uriForm;
  };
  const Case cases[] = {
      {"", "", "", "", false},
      {"walk.txt", "", "walk.txt", "", false},
      {"data.xml#xpointer(/a/b)", "", "data.xml", "xpointer(/a/b)", true},
      {"file:///data/x.xml", "file", "/data/x.xml", "", true},  // POSIX: the root stays
      {"FILE:////data/x.xml#part2", "FILE", "/data/x.xml", "part2", true},
      {"file://rel/x.xml", "file", "rel/x.xml", "", true},
      {"http://host/x.xml", "http", "host/x.xml", "", true},
      {"C://dir/f.txt", "", "dir/f.txt", "", true},   // a drive letter is no scheme
      {"a.txt#b", "", "a.txt", "", true},             // a one-character fragment is none
      {"a&#35;b.txt", "", "a&#35;b.txt", "", false},  // a character reference is no fragment
      {"&#12;#frag", "", "&#12;", "frag", true},
      {"a&#x;b#c", "", "a&", "x;b#c", true},  // "&#" without digits: the "#" starts it
      {"#xpointer(//a)", "", "", "xpointer(//a)", true},
  };
  for (const Case& c : cases) {
    const AFileData::TUriParts parts = AFileData::SplitUri(c.name);
    EXPECT_EQ(parts.scheme, c.scheme) << c.name;
    EXPECT_EQ(parts.path, c.path) << c.name;
    EXPECT_EQ(parts.fragment, c.fragment) << c.name;
    EXPECT_EQ(parts.uriForm, c.uriForm) << c.name;
  }
}

TEST_F(FileNamesTest, LocalNamesResolveAgainstTheBaseFolder) {
  struct Case {
    const char* base;
    const char* name;
    const char* extension;
    const char* complete;
    const char* relative;
    const char* part;
  };
  const Case cases[] = {
      {"/models/leg", "../data/walk.txt", "", "/models/data/walk.txt", "../data/walk.txt", "walk.txt"},
      {"/models/leg", "../data/walk.txt", "stl", "/models/data/walk.stl", "../data/walk.stl", "walk.stl"},
      {"/models/leg", "..\\data\\walk.txt", "", "/models/data/walk.txt", "../data/walk.txt", "walk.txt"},
      {"/models/leg", "/other/x.txt", "", "/other/x.txt", "../../other/x.txt", "x.txt"},
      {"/models/leg", "./a/./b/../c.txt", ".any", "/models/leg/a/c.any", "a/c.any", "c.any"},
      {"", "dir/x.txt", "", "dir/x.txt", "dir/x.txt", "x.txt"},
  };
  for (const Case& c : cases) {
    // For "/models/leg" and "../data/walk.txt", ".." removes "leg" and leaves
    // "/models/data/walk.txt"; the relative path is then worked out from the base again. An
    // absolute name ignores the base, and its relative form climbs out of it, as in
    // "../../other/x.txt". An extension replaces the old one and may be given with or without its
    // dot.
    AFileData* data = Assign(c.base, c.name, c.extension);
    const TFileData& r = data->At(0);
    EXPECT_EQ(r.completeLocalPath.Str(), c.complete) << c.name;
    EXPECT_EQ(r.relativeLocalPath.Str(), c.relative) << c.name;
    EXPECT_EQ(r.localNamePart.Str(), c.part) << c.name;
    EXPECT_FALSE(r.HasUriForm());
    EXPECT_EQ(data->GetFileName(0).Str(), c.complete);
    EXPECT_EQ(data->GetCompletePath(0).Str(), c.complete);
    // The reference is the name as it was assigned, before separators, dots or the extension are
    // changed, while printing uses the cleaned relative path.
    EXPECT_EQ(data->GetReference(0).Str(), c.name);
    EXPECT_EQ(Printed(*data), std::string("\"") + c.relative + "\"");
  }
}

TEST_F(FileNamesTest, UriNamesDesignateASourceAndATemporaryCopy) {
  AFileData* data = Assign("/models/leg", "data.xml#xpointer(/a/b)");
  const TFileData& r = data->At(0);
  EXPECT_TRUE(r.HasUriForm());
  EXPECT_EQ(r.uri.Str(), "data.xml#xpointer(/a/b)");
  EXPECT_EQ(r.scheme.Str(), "");
  EXPECT_EQ(r.fragment.Str(), "xpointer(/a/b)");
  EXPECT_EQ(r.completeSourcePath.Str(), "/models/leg/data.xml");
  EXPECT_EQ(r.relativeSourcePath.Str(), "data.xml");
  EXPECT_EQ(r.sourceNamePart.Str(), "data.xml");
  const std::string local(r.localName.Str());
  const std::string prefix = TempFolder() + "/data.xml_";
  ASSERT_EQ(local.compare(0, prefix.size(), prefix), 0) << local;
  // The copy is named after the source: its name part, an underscore, 40 characters of digest and
  // ".tmp". The test checks the length and both ends, so it does not depend on the digest's value.
  EXPECT_EQ(local.size(), prefix.size() + 40 + 4);
  EXPECT_EQ(local.substr(local.size() - 4), ".tmp");
  EXPECT_EQ(r.completeLocalPath.Str(), local);
  // For a name in URI form GetCompletePath gives the source, whereas completeLocalPath in the
  // record gives the copy. For plain names the two are the same.
  EXPECT_EQ(data->GetCompletePath(0).Str(), "/models/leg/data.xml");
  EXPECT_EQ(data->GetNamePart(0).Str(), "data.xml");
  EXPECT_EQ(data->GetRelativePath(0).Str(), "data.xml");
  EXPECT_EQ(data->GetReference(0).Str(), "data.xml#xpointer(/a/b)");
  // Making the name leaves no file behind.
  EXPECT_FALSE(filetest::FileExists(local));

  // Other schemes keep their path unresolved.
  const TFileData& web = Assign("/models/leg", "http://host/x.xml")->At(0);
  EXPECT_EQ(web.completeSourcePath.Str(), "host/x.xml");
  EXPECT_EQ(web.relativeSourcePath.Str(), "host/x.xml");
  // With the file scheme the path is absolute here, so the base folder plays no part in the
  // result.
  const TFileData& local2 = Assign("/models/leg", "file:///home/u/x.xml")->At(0);
  EXPECT_EQ(local2.completeSourcePath.Str(), "/home/u/x.xml");
}

TEST_F(FileNamesTest, DifferentSourcesNeverShareATemporaryCopy) {
  const std::string inLeg(Assign("/models/leg", "data.xml#xpointer(/a)")->At(0).localName.Str());
  const std::string inArm(Assign("/models/arm", "data.xml#xpointer(/a)")->At(0).localName.Str());
  const std::string again(Assign("/models/leg", "../leg/data.xml#xpointer(/a)")->At(0).localName.Str());
  const std::string otherFragment(Assign("/models/leg", "data.xml#xpointer(/b)")->At(0).localName.Str());
  EXPECT_NE(inLeg, inArm);
  // Both names resolve to "/models/leg/data.xml", so the copy's name must depend on the resolved
  // path and not on how it was written.
  EXPECT_EQ(inLeg, again);
  EXPECT_NE(inLeg, otherFragment);
  // Path and fragment are digested apart, so moving characters between them
  // gives another copy.
  EXPECT_NE(AFileData::MakeTempFileName("/a.x", "yz", ""), AFileData::MakeTempFileName("/a.xy", "z", ""));
  // The scheme "file" counts the same as no scheme, so both spellings of a local source share one
  // copy.
  EXPECT_EQ(AFileData::MakeTempFileName("/a.x", "yz", ""), AFileData::MakeTempFileName("/a.x", "yz", "file"));
}

TEST_F(FileNamesTest, WithoutTemporaryFolderTheLocalNameIsEmpty) {
  // This folder is never created, so no copy can be named there. The name still counts as a URI,
  // and callers must be ready for an empty local name.
  SetProcessTempFolder(TempFolder() + "/missing");
  const TFileData& r = Assign("/models", "data.xml#part")->At(0);
  EXPECT_TRUE(r.HasUriForm());
  EXPECT_TRUE(r.localName.IsEmpty());
}

TEST_F(FileNamesTest, ANewSourceIsFilledAgain) {
  const std::string source = TempFolder() + "/one.txt";
  filetest::WriteFile(source, "one");
  filetest::WriteFile(TempFolder() + "/two.txt", "two");
  AFileData* data = Assign(TempFolder().c_str(), "one.txt#part");
  // Asking for the file name is what fills the copy and sets materialised. The fragment is there
  // to give the name its URI form; the text is copied whole.
  EXPECT_EQ(osmira::test::ReadFile(data->GetFileName(0).CStr()), "one");
  EXPECT_TRUE(data->At(0).materialised);
  data->SetFileName(ACollectedStr("two.txt#part"), 0);
  // A new name must clear the mark, or the next request would take the copy for filled and not
  // read "two.txt".
  EXPECT_FALSE(data->At(0).materialised);
  EXPECT_EQ(osmira::test::ReadFile(data->GetFileName(0).CStr()), "two");
  // A plain name never fills anything, so the mark stays clear.
  data->SetFileName(ACollectedStr("one.txt"), 0);
  EXPECT_EQ(data->GetFileName(0).Str(), source);
  EXPECT_FALSE(data->At(0).HasUriForm());
}

TEST_F(FileNamesTest, FileToFileAssignmentKeepsTheSource) {
  AFileData* from = Assign("/models/leg", "data.xml#xpointer(/a)", "dat");
  VynFileVar* to = Make<VynFileVar>(&root_, "To");
  AFileData* data = to->GetData();
  const TFileData& r = from->At(0);
  data->SetFileName(r.localName, 0);
  data->SetBaseFolder(r.baseFolder, 0);
  data->SetExtension(r.extension, 0);
  // The name set above is that of the temporary copy, which alone would make this a plain local
  // file. Setting the URI afterwards restores the source, so both values name the same source and
  // the same copy.
  data->SetUriName(r.uri, 0);
  EXPECT_EQ(data->At(0).completeSourcePath, r.completeSourcePath);
  EXPECT_EQ(data->At(0).completeLocalPath, r.completeLocalPath);
  EXPECT_EQ(data->At(0).uri, r.uri);
  EXPECT_TRUE(data->IsEqual(*from));
}

TEST_F(FileNamesTest, FileDataCompareByTheFilesTheyName) {
  AFileData* a = Assign("/models", "a.txt");
  AFileData* b = Assign("/models", "b.txt");
  AFileData* a2 = Assign("/models", "./a.txt");
  EXPECT_FALSE(a->IsEqual(*b));
  // "./a.txt" and "a.txt" resolve to the same file, so the different spelling does not matter.
  EXPECT_TRUE(a->IsEqual(*a2));
  AStringData text;
  const int32_t scalar[] = {-2};
  text.SetDimensions(scalar);
  // Data of another class is unequal, though both hold a single element.
  EXPECT_FALSE(a->IsEqual(text));
}

TEST_F(FileNamesTest, RecordsOrderByLowerCasedCompletePath) {
  const TFileData& lower = Assign("/m", "a.txt")->At(0);
  const TFileData& upper = Assign("/m", "A.TXT")->At(0);
  const TFileData& b = Assign("/m", "B.txt")->At(0);
  const TFileData& prefix = Assign("/m", "a.tx")->At(0);
  // Neither record is less than the other, so an ordered container using this comparison would
  // treat "a.txt" and "A.TXT" as one key.
  EXPECT_FALSE(FileRecordLess(lower, upper));
  EXPECT_FALSE(FileRecordLess(upper, lower));
  // Comparing raw characters would put "B" (66) before "a" (97); lower-casing puts "a" first.
  EXPECT_TRUE(FileRecordLess(lower, b));
  EXPECT_TRUE(FileRecordLess(upper, b));
  EXPECT_TRUE(FileRecordLess(prefix, lower));
}

TEST_F(FileNamesTest, ValueOperationsSetNamesAndFolders) {
  VynFileVar* file = Make<VynFileVar>(&root_, "File");
  EXPECT_EQ(file->GetData()->GetNumberOfElements(), 1);
  file->SetBaseFolder(ACollectedStr("/models"));
  file->SetFileName(std::string("walk.txt"));
  file->SetExtension("c3d", 0);
  EXPECT_EQ(file->GetData()->At(0).completeLocalPath.Str(), "/models/walk.c3d");
  // Without a defining token the base folder becomes empty.
  file->ResetToDefinitionFolder();
  // The reset clears the name together with the folder, so the value names no file afterwards.
  EXPECT_TRUE(file->GetData()->At(0).localName.IsEmpty());
  EXPECT_TRUE(file->GetData()->At(0).baseFolder.IsEmpty());

  VynFile* open = Make<VynFile>(&root_, "Open");
  // A VynFile starts without elements and needs dimensions before element 0 can be used, whereas a
  // VynFileVar has its one element from the start.
  EXPECT_EQ(open->GetData()->GetNumberOfElements(), 0);
  VynPath* path = Make<VynPath>(&root_, "Path");
  std::string printed;
  path->GetData()->ElementToString(printed, 0, nullptr, false);
  EXPECT_EQ(printed, "<PathName>");
}

TEST_F(FileNamesTest, ParsedNamesResolveThroughTheDataAccess) {
  AFileData* data = Assign("/models", "a.txt");
  // Parsing replaces the name but keeps the base folder, so "b/c.txt" becomes "/models/b/c.txt".
  ASSERT_TRUE(data->ParseElement("b/c.txt", 0));
  EXPECT_EQ(data->At(0).completeLocalPath.Str(), "/models/b/c.txt");
  EXPECT_EQ(Printed(*data), "\"b/c.txt\"");
}

}  // namespace
