// Reading an object-tree file into the model under construction: the layout
// the file declares builds the tree; this class turns the outcome into
// messages.
#include "VynModelLib/InputVyndata.h"

#include <string>

#include "VynModelLib/ModelLibMessages.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SystemMessages.h"
#include "VynStd/ObjectTreeFlat.h"
#include "VynStd/ObjectTreeTree.h"
#include "VynStd/ObjectTreeTreeDeprecated.h"

VYN_IMPLEMENT_CLASS(VynInputVYNDATA)

namespace {
constexpr const char* kDeprecatedLayout =
    "The format of .vyndata.h5 has been redesigned. This file's format is deprecated. Please save the data with the "
    "new format.";
}  // namespace

VynInputVYNDATA::VynInputVYNDATA(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDataFileBase(owner, name, std::move(attributes)) {}

VynInputVYNDATA::~VynInputVYNDATA() = default;

void VynInputVYNDATA::AfterCreate() {
  VynDataFileBase::AfterCreate();
  moment_ = AMemberAttributes::Const;
  GetFileName()->EvaluatePreprocVar();
  Read();
}

void VynInputVYNDATA::Read() {
  // File names reach HDF5 as UTF-8, unchanged.
  AFileData* data = GetFileName()->GetData();
  const std::string fileName =
      data && data->GetNumberOfElements() > 0 ? std::string(data->GetFileName(0).Str()) : std::string();
  const std::string type = fileName.empty() ? "" : CHDF_VynObject::ReadFileType(fileName);
  if (type == "Tree") {
    layout_ = std::make_unique<CHDF_VynObject_VynDataTree>(this);
  } else if (type == "Flat") {
    layout_ = std::make_unique<CHDF_VynObject_VynDataFlat>(this);
  } else if (type == "TreeDeprecated") {
    layout_ = std::make_unique<CHDF_VynObject_VynDataTree_Deprecated>(this);
    ASystemMessages::AError_DeprecatedMessage(fileName.c_str(), kDeprecatedLayout, 3).Report();
  }
  if (layout_ && layout_->CanOpen(fileName)) {
    if (!layout_->LoadAsNewTree(fileName, &moment_)) {
      AErrorInVynInputVYNDATA message(this, layout_->GetErrorText().c_str());
      message.Raise();
    }
    // Lines of a successful read (sizes that differ, attributes not read)
    // still tell the user that values kept their old data.
    const std::string lines = layout_->GetErrorText();
    if (!lines.empty()) AErrorInFile(GetFileName(), lines.c_str(), 0, 3).Report();
  } else {
    // Reported once the model's names are linked: while the tree is built
    // the message could name neither the object's line nor its full name.
    unopenedFile_ = fileName;
  }
  layout_.reset();
}

bool VynInputVYNDATA::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool reacted = VynDataFileBase::OnEvaluationMomentStart(moment);
  if (moment != AMemberAttributes::Const || unopenedFile_.empty()) return reacted;
  const std::string text = "Fail to open the file " + unopenedFile_ + ".";
  unopenedFile_.clear();
  VynErrorInObject_IncompleteCppCodedError(this, text.c_str(), 4).Report();
  return true;
}
