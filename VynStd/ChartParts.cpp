/*
 * Builds the small parts of a chart, such as its style value, texts, legend and cursors, as
 * folders whose constructors create their members and give them default values. The members are
 * made with the part as their owner, and the accessors read their data in place. Cursors can be
 * linked into a chain that shares one data index: the cursor at the end of the chain holds the
 * valid value, reading copies it to the cursors before it, and writing sets it in all of them.
 * Links may form a loop, so each walk along a chain checks for cursors it has already met.
 */
#include "VynStd/ChartParts.h"

#include <cstring>
#include <iterator>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/ChartSerie.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleMembers.h"

VYN_IMPLEMENT_CLASS(VynChartStyle)
VYN_IMPLEMENT_CLASS(VynChartObject)
VYN_IMPLEMENT_CLASS(VynChartText)
VYN_IMPLEMENT_CLASS(VynChartTextField)
VYN_IMPLEMENT_CLASS(VynChartStyleFolder)
VYN_IMPLEMENT_CLASS(VynChartLegendFolder)
VYN_IMPLEMENT_CLASS(VynChartCursor)

namespace {

using M = AMemberAttributes;
using stylemember::NewStyleMember;

constexpr int32_t kScalar[] = {-2};
constexpr const char* kChartStates[] = {"CartesianChart2D", "CartesianChart3D"};
// Link chains longer than this are cut; real charts link a handful.
constexpr int32_t kMaxChain = 256;

VynSwitchVar* NewSwitch(VynFolder* owner, const char* name, bool on) {
  auto* member = NewStyleMember<VynSwitchVar>(owner, name, M::Const);
  fnparam::SetEnumValue(member, on ? 1 : 0);
  return member;
}

VynIntArray* NewPair(VynFolder* owner, const char* name, int32_t first, int32_t second) {
  auto* member = NewStyleMember<VynIntArray>(owner, name, M::Const);
  // The array must have its two elements before the values are stored into them.
  constexpr int32_t kTwo[] = {2, -2};
  member->GetData()->SetDimensions(kTwo);
  member->GetData()->SetInt(first, 0);
  member->GetData()->SetInt(second, 1);
  return member;
}

/// Element i of an integer array; null outside it.
int32_t* IntAt(VynIntArray* array, int32_t i) {
  // Returns a pointer into the array itself, which the cursor methods use for writing as well as
  // reading. An index other than 0 or 1 is refused even if the array is longer, and the element
  // count is checked in case it is shorter.
  AData* data = array->GetData();
  if (i < 0 || i > 1 || i >= data->GetNumberOfElements()) return nullptr;
  return data->GetIntData() + i;
}

}  // namespace

// ---- VynChartStyle ----

VynChartStyle::VynChartStyle(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynEnum(owner, name, std::move(attributes), kScalar) {
  SetStateTable(GetStates());
}
VynChartStyle::~VynChartStyle() = default;

VynEnumState* const* VynChartStyle::GetStates() const {
  // The global root may be replaced between loads: looked up at each call.
  static thread_local VynEnumState* states[std::size(kChartStates) + 1] = {};
  return fnparam::FindGlobalStates(kChartStates, states);
}

// ---- Base and texts ----

VynChartObject::VynChartObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynStyleDraw(owner, name, std::move(attributes)) {}
VynChartObject::~VynChartObject() = default;

VynChartText::VynChartText(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynChartObject(owner, name, std::move(attributes)),
      visible_(NewSwitch(this, "Visible", true)),
      font_(NewStyleMember<VynStyleFont3DView>(this, "Font", M::Const)) {}
VynChartText::~VynChartText() = default;

VynChartTextField::VynChartTextField(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynChartText(owner, name, std::move(attributes)), text_(NewStyleMember<VynStringVar>(this, "Text", M::Const)) {
  text_->GetData()->SetString("", 0);
}
VynChartTextField::~VynChartTextField() = default;

// Never returns null: a text without elements, a failed read and a null string all give an empty
// one. SetTextString relies on this when it compares.
const char* VynChartTextField::GetTextString() const {
  const char* text = nullptr;
  if (text_->GetData()->GetNumberOfElements() < 1 || text_->GetData()->GetString(&text, 0) < 0 || !text) return "";
  return text;
}

void VynChartTextField::SetTextString(const char* text) {
  // An unchanged text is not written again. The comparison needs a text that is not null.
  if (std::strcmp(GetTextString(), text) != 0) text_->GetData()->SetString(text, 0);
}

// ---- Style folder, legend ----

VynChartStyleFolder::VynChartStyleFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynChartObject(owner, name, std::move(attributes)),
      style_(NewStyleMember<VynChartStyle>(this, "Style", M::Const)),
      sizes_(NewStyleMember<VynVec3>(this, "Sizes", M::Const)),
      autoSizes_(NewSwitch(this, "AutoSizes", false)),
      autoPosition_(NewSwitch(this, "AutoPosition", false)),
      linkCursors_(NewSwitch(this, "LinkCursors", false)),
      axes_(NewStyleMember<VynStyleDrawLine>(this, "Axes", M::Const)),
      title_(NewStyleMember<VynChartTextField>(this, "Title", M::Const)),
      messageFont_(NewStyleMember<VynStyleFont3DView>(this, "MessageFont", M::Const)) {
  fnparam::SetEnumValue(style_, static_cast<int32_t>(AChartStyle::CartesianChart3D));
  for (int32_t k = 0; k < 3; ++k) sizes_->GetData()->SetDouble(1.0, k);
  axes_->GetRGB()->SetColour(1.0, 1.0, 1.0);
}
VynChartStyleFolder::~VynChartStyleFolder() = default;

VynChartLegendFolder::VynChartLegendFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynChartObject(owner, name, std::move(attributes)),
      visible_(NewStyleMember<VynSwitch>(this, "Visible", M::Const)) {
  // This switch is set up by hand: its dimensions and its state table come first, then the value
  // that refers to them.
  visible_->GetData()->SetDimensions(kScalar);
  visible_->SetStateTable(visible_->GetStates());
  fnparam::SetEnumValue(visible_, 0);
}
VynChartLegendFolder::~VynChartLegendFolder() = default;

// ---- Cursor ----

VynChartCursor::VynChartCursor(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynChartObject(owner, name, std::move(attributes)),
      visible_(NewSwitch(this, "Visible", false)),
      absIndex_(NewPair(this, "AbsIndex", 0, 1)),
      dataIndex_(NewPair(this, "DataIndex", 0, 0)),
      preVisualize_(NewPair(this, "PreVisualize", 10, 10)),
      postVisualize_(NewPair(this, "PostVisualize", 10, 10)) {
  // Admits a series as owner, which is what GetSerie looks for.
  GetAcceptedOwners().Add(VynChartSerie::RuntimeClass(), true);
}
VynChartCursor::~VynChartCursor() = default;

int32_t VynChartCursor::GetAbsIndex(int32_t i) const {
  const int32_t* element = IntAt(absIndex_, i);
  // An index outside the pair reads as 0, which a caller cannot tell from a stored 0.
  return element ? *element : 0;
}

int32_t VynChartCursor::GetPreVisualize(int32_t i) const {
  const int32_t* element = IntAt(preVisualize_, i);
  return element ? *element : 0;
}

int32_t VynChartCursor::GetPostVisualize(int32_t i) const {
  const int32_t* element = IntAt(postVisualize_, i);
  return element ? *element : 0;
}

// Lists this cursor and those it links to, in link order. With any positive capacity the first
// entry is this cursor, so the count is at least 1 and callers may use chain[count - 1] unchecked.
int32_t VynChartCursor::CollectChain(VynChartCursor** chain, int32_t capacity) {
  int32_t count = 0;
  for (VynChartCursor* cursor = this; cursor && count < capacity; cursor = cursor->linked_) {
    // Stops at the first cursor already listed. For links A to B to C and back to A, a call on A
    // returns 3 with A, B, C instead of running on until the list is full.
    for (int32_t k = 0; k < count; ++k)
      if (chain[k] == cursor) return count;
    chain[count++] = cursor;
  }
  return count;
}

int32_t VynChartCursor::GetDataIndex(int32_t i) {
  VynChartCursor* chain[kMaxChain];
  const int32_t count = CollectChain(chain, kMaxChain);
  // The last cursor of the chain decides. If A links to B, B to C, and C holds 7, reading from A
  // returns 7 and also stores 7 in A and B, which is why this getter is not const.
  const int32_t* head = IntAt(chain[count - 1]->dataIndex_, i);
  const int32_t value = head ? *head : 0;
  for (int32_t k = 0; k < count - 1; ++k)
    if (int32_t* element = IntAt(chain[k]->dataIndex_, i)) *element = value;
  return value;
}

bool VynChartCursor::SetDataIndex(int32_t i, int32_t value) {
  // Only this cursor's own array decides whether the call succeeds. On false nothing has been
  // written; a linked cursor without element i is passed over.
  if (!IntAt(dataIndex_, i)) return false;
  VynChartCursor* chain[kMaxChain];
  const int32_t count = CollectChain(chain, kMaxChain);
  // The end of the chain has to be written too, since the next GetDataIndex takes its value from
  // there and would otherwise undo the change.
  for (int32_t k = count - 1; k >= 0; --k)
    if (int32_t* element = IntAt(chain[k]->dataIndex_, i)) *element = value;
  return true;
}

bool VynChartCursor::SetLinkedCursor(VynChartCursor* cursor) {
  // The link is a plain pointer without ownership, and later index calls follow it, so it must be
  // replaced before the linked cursor goes away. Null ends the link. No index is copied here; that
  // happens at the next GetDataIndex or SetDataIndex.
  linked_ = cursor;
  return true;
}

// Null when the cursor's owner is missing or is not a series.
VynChartSerie* VynChartCursor::GetSerie() const { return dynamic_cast<VynChartSerie*>(GetOwner()); }
