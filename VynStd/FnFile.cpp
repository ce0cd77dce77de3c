/*
 * Answers four questions about a file value's path with one signature template, instantiated once
 * per kind of path text. Evaluate gives the string result the shape of the file argument and fills
 * it element by element through PathOf, which picks a stored field of the record. The paths are
 * read from the record as they stand; nothing here opens a file or builds a path.
 */
#include "VynStd/FnFile.h"

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileValue.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/VynFunctionElementwise.h"

VYN_IMPLEMENT_CLASS(VynFunFilePathCompleteOf)
VYN_IMPLEMENT_CLASS(VynFunFilePathRelativeOf)
VYN_IMPLEMENT_CLASS(VynFunFilePathReferenceOf)
VYN_IMPLEMENT_CLASS(VynFunFilePathNameOf)

namespace {

/// Which path text of a file element a signature answers.
enum class FilePath { kName = 0, kRelative = 1, kComplete = 2, kReference = 4 };

// An element given as a link answers the paths of the linked document, never
// those of the temporary copy its selection would be extracted into.
ACollectedStr PathOf(const TFileData& record, FilePath which) {
  // Decided per element, so one array may mix links and local files and each gets its own kind of
  // path.
  const bool link = record.HasUriForm();
  switch (which) {
    case FilePath::kName:
      return link ? record.sourceNamePart : record.localNamePart;
    case FilePath::kRelative:
      return link ? record.relativeSourcePath : record.relativeLocalPath;
    case FilePath::kComplete:
      return link ? record.completeSourcePath : record.completeLocalPath;
    // The base folder is one field for links and local files alike, so this case leaves the switch
    // without looking at the link flag.
    case FilePath::kReference:
      break;
  }
  return record.baseFolder;
}

/// The one signature "Function": a file value of every shape in, a string
/// value of the same shape out.
template <FilePath Which>
class VynMonoFunFilePathOf final : public VynMonoFunction {
 public:
  VynMonoFunFilePathOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    // The return value is a member of the signature itself, while the argument goes into the
    // argument list, from which callers supply arguments[0].
    return_ = CreateStringMember(this, ACollectedStr::Get("Return"), SignatureAttributes());
    DocumentReturnMember(return_);
    CreateFileMember(GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
  }
  VynValue* GetReturn() const override { return return_; }

  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    const AData& files = *arguments[0];
    AData& out = *return_->GetData();
    // The result must have its shape before its element pointer is taken and written through. An
    // empty file value gives an empty string value, since the loop then does not run.
    out.SetDimensions(ExtentListOf(files));
    const TFileData* records = ElementsOf<TFileData>(files);
    ACollectedStr* texts = ElementsOf<ACollectedStr>(out);
    const int n = files.GetNumberOfElements();
    for (int i = 0; i < n; ++i) texts[i] = PathOf(records[i], Which);
    // The same object is handed back by each evaluation, so the next one overwrites these texts.
    return return_;
  }

 private:
  VynString* return_;
};

}  // namespace

VynFunFilePathCompleteOf::VynFunFilePathCompleteOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInfo(owner, name, std::move(attributes)) {
  AddSignature<VynMonoFunFilePathOf<FilePath::kComplete>>(this, "Function");
}

VynFunFilePathRelativeOf::VynFunFilePathRelativeOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInfo(owner, name, std::move(attributes)) {
  AddSignature<VynMonoFunFilePathOf<FilePath::kRelative>>(this, "Function");
}

VynFunFilePathReferenceOf::VynFunFilePathReferenceOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInfo(owner, name, std::move(attributes)) {
  AddSignature<VynMonoFunFilePathOf<FilePath::kReference>>(this, "Function");
}

VynFunFilePathNameOf::VynFunFilePathNameOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInfo(owner, name, std::move(attributes)) {
  AddSignature<VynMonoFunFilePathOf<FilePath::kName>>(this, "Function");
}
