#include "VynScript/Parser/AData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "VynScript/Parser/DataCountHook.h"
#include "base/Check.h"

namespace {

const char* const kTypeNames[] = {
#define X(code, dataClass, typeName) typeName,
#include "VynScript/Parser/DataTypes.def"
#undef X
};

}  // namespace

AData::AData(AExpression3Gen* /*node*/) {}

const char* AData::TypeNameOf(TDataTypeCode code) {
  OSMIRA_DEMAND(code >= 0 && code < static_cast<int>(std::size(kTypeNames)), "data type code out of range");
  return kTypeNames[code];
}

int AData::GetDim(int d) const {
  if (d < 0 || d >= dims_->GetDimensionCount()) return IOsmira::kDataIndexOutOfRange;
  return dims_->GetExtents()[d];
}

int AData::GetIndexOf(const int32_t* indices, int count) const {
  if (!dims_->IsDefined()) return IOsmira::kDataShapeNotDefined;
  if (dims_->GetDimensionCount() != count) return IOsmira::kDataWrongIndexCount;
  const std::vector<int32_t>& extents = dims_->GetExtents();
  for (int d = 0; d < count; ++d) {
    if (indices[d] < 0 || indices[d] >= extents[d]) return IOsmira::kDataIndexOutOfRange;
  }
  return dims_->LinearIndex(indices);
}

int AData::GetIndex(int i0, int i1, int i2, int i3) const {
  const int32_t indices[] = {i0, i1, i2, i3};
  return GetIndexOf(indices, 4);
}

int AData::GetIndex(int i0, int i1, int i2) const {
  const int32_t indices[] = {i0, i1, i2};
  return GetIndexOf(indices, 3);
}

int AData::GetIndex(int i0, int i1) const {
  const int32_t indices[] = {i0, i1};
  return GetIndexOf(indices, 2);
}

int AData::GetIndex(int i0) const { return GetIndexOf(&i0, 1); }

int AData::GetString(const char**, int) const { return IOsmira::kDataWrongType; }
int AData::GetInt(int*, int) const { return IOsmira::kDataWrongType; }
int AData::GetFloat(double*, int) const { return IOsmira::kDataWrongType; }
int AData::SetString(const char*, int) { return IOsmira::kDataWrongType; }
int AData::SetInt(int, int) { return IOsmira::kDataWrongType; }
int AData::SetFloat(double, int) { return IOsmira::kDataWrongType; }

int AData::GetDoubleConverted(double& value, int index, CallerPlace where) const {
  int whole = 0;
  const int code = GetInt(&whole, index);
  if (code == IOsmira::kDataWrongType) AccessFault("a double read", index, where);
  if (code == IOsmira::kDataOk) value = whole;
  return code;
}

int AData::AccessFault(const char* access, int index, CallerPlace where) const {
  std::fprintf(stderr, "%s:%d: internal error: %s of element %d of %s data with %d element(s)\n", where.file,
               where.line, access, index, GetTypeName(), dims_->GetElementCount());
  std::fflush(stderr);
  std::abort();
}

int AData::GetType() const {
  switch (GetTypeCode()) {
    case kAFloatDataCode:
      return IOsmira::kIADataDouble;
    case kAIntDataCode:
      return IOsmira::kIADataInt;
    case kAStringDataCode:
      return IOsmira::kIADataString;
    default:
      return IOsmira::kIADataOther;
  }
}

VynEnumState** AData::GetEnumElements() {
  return GetTypeCode() == kAEnumDataCode ? static_cast<VynEnumState**>(GetElements()) : nullptr;
}
double* AData::GetFloatElements() {
  return GetTypeCode() == kAFloatDataCode ? static_cast<double*>(GetElements()) : nullptr;
}
const double* AData::GetFloatElements() const {
  return GetTypeCode() == kAFloatDataCode ? static_cast<const double*>(GetElements()) : nullptr;
}
int32_t* AData::GetIntElements() {
  return GetTypeCode() == kAIntDataCode ? static_cast<int32_t*>(GetElements()) : nullptr;
}
const int32_t* AData::GetIntElements() const {
  return GetTypeCode() == kAIntDataCode ? static_cast<const int32_t*>(GetElements()) : nullptr;
}
TFileData* AData::GetFileElements() {
  return GetTypeCode() == kAFileDataCode ? static_cast<TFileData*>(GetElements()) : nullptr;
}
const TFileData* AData::GetFileElements() const {
  return GetTypeCode() == kAFileDataCode ? static_cast<const TFileData*>(GetElements()) : nullptr;
}
TObjectPtrData* AData::GetObjectPtrElements() {
  return GetTypeCode() == kAObjectPtrDataCode ? static_cast<TObjectPtrData*>(GetElements()) : nullptr;
}
const TObjectPtrData* AData::GetObjectPtrElements() const {
  return GetTypeCode() == kAObjectPtrDataCode ? static_cast<const TObjectPtrData*>(GetElements()) : nullptr;
}
ACollectedStr* AData::GetStringElements() {
  return GetTypeCode() == kAStringDataCode ? static_cast<ACollectedStr*>(GetElements()) : nullptr;
}

void AData::Reshape(const ADimensions* shape) {
  const int32_t before = dims_->GetElementCount();
  const int32_t after = shape->GetElementCount();
  ResizeElements(before, after);
  dims_ = shape;
  if (before != after && owner_) ReportDataCountChanged(*owner_);
}

void AData::SetDimensions(const int32_t* list) { Reshape(ADimensions::Assign(list)); }

void AData::SetDimension(int32_t extent, int32_t index) {
  const ADimensions* shape = dims_;
  ADimensions::SetExtent(shape, extent, index);
  Reshape(shape);
}

void AData::SetScalarCount(int32_t n) {
  const int32_t list[] = {n, ADimensions::kTerminator};
  SetDimensions(list);
  SetDefaultElements(0, n);
}

void AData::CopyFrom(const AData& other) {
  OSMIRA_DEMAND(other.GetTypeCode() == GetTypeCode(), "data copied between element types");
  if (&other == this) return;
  Reshape(other.dims_);
  CopyElements(other.GetElements(), 0, 0, dims_->GetElementCount());
}

void AData::CopyRow(const AData& other, int32_t row) {
  OSMIRA_DEMAND(other.GetTypeCode() == GetTypeCode(), "row copied between element types");
  const ADimensions* source = other.dims_;
  if (!source->IsDefined() || source->GetDimensionCount() < 1 || row < 0 || row >= source->GetExtents()[0]) {
    throw ADataInitializationError("row index outside the first extent");
  }
  // Read the row before reshaping, in case the other is this data itself.
  std::unique_ptr<AData> self;
  const AData* from = &other;
  if (from == this) {
    self = CreateEmpty();
    self->CopyFrom(*this);
    from = self.get();
  }
  Reshape(ADimensions::Assign(source->GetExtents().data() + 1));
  CopyElements(from->GetElements(), 0, row * source->GetStrides()[0], dims_->GetElementCount());
}

void AData::Stack(const std::vector<const AData*>& items) {
  OSMIRA_DEMAND(!items.empty(), "nothing to stack");
  const ADimensions* pattern = items.front()->dims_;
  const std::vector<int32_t>& extents = pattern->GetExtents();
  const int32_t blockSize = pattern->GetElementCount();
  const TDataTypeCode code = items.front()->GetTypeCode();
  OSMIRA_DEMAND(code == GetTypeCode(), "stacked into data of another element type");
  for (const AData* item : items) {
    // An item with an open or undefined shape matches any pattern but holds no
    // elements: the element count keeps it from being read past its end.
    if (!item->dims_->Matches(extents) || item->GetTypeCode() != code || item->dims_->GetElementCount() != blockSize) {
      throw ADataInitializationError("stacked items differ in shape or type");
    }
  }
  if (blockSize < 1) throw ADataInitializationError("stacked items hold no elements");

  std::vector<int32_t> list;
  list.reserve(extents.size() + 1);
  list.push_back(static_cast<int32_t>(items.size()));
  list.insert(list.end(), extents.begin(), extents.end());
  // An item may be this data itself: keep its elements apart while reshaping.
  std::unique_ptr<AData> self;
  if (std::find(items.begin(), items.end(), this) != items.end()) {
    self = CreateEmpty();
    self->CopyFrom(*this);
  }
  Reshape(ADimensions::Assign(list.data()));
  for (size_t j = 0; j < items.size(); ++j) {
    const AData* item = items[j] == this ? self.get() : items[j];
    CopyElements(item->GetElements(), static_cast<int>(j) * blockSize, 0, blockSize);
  }
}

void AData::SetElementFrom(const AData& other, int index) {
  OSMIRA_DEMAND(other.GetTypeCode() == GetTypeCode(), "element copied between element types");
  OSMIRA_DEMAND(IsElementIndex(index) && other.GetNumberOfElements() > 0, "element copied out of range");
  CopyElements(other.GetElements(), index, 0, 1);
}

void AData::PrintElements(std::string& out, int level, int depth, int& counter, const ANumberStyle* style,
                          bool quote) const {
  if (GetElements() == nullptr) return;
  if (depth == dims_->GetDimensionCount()) {
    ElementToString(out, counter, style, quote);
    ++counter;
    return;
  }
  const int32_t m = dims_->GetExtents()[depth];
  if (m > 10 && counter > 0) {
    out += '\n';
    out.append(2 * static_cast<size_t>(std::max(level, 0)), ' ');
  }
  out += '{';
  for (int32_t i = 0; i < m; ++i) {
    if (i > 0) out += ", ";
    PrintElements(out, level, depth + 1, counter, style, quote);
  }
  out += '}';
}

void AppendIndexText(std::string& out, const int32_t* indices, int count) {
  for (int d = 0; d < count; ++d) {
    out += '[';
    out += std::to_string(indices[d]);
    out += ']';
  }
}

std::string AData::IndexText(int index) const {
  ADataPosition position(*this, index);
  return position.GetText(index);
}

void ADataPosition::Update(int index) {
  if (index == index_) return;
  const ADimensions* dims = data_.GetDimensions();
  const int32_t n = dims->GetDimensionCount();
  const std::vector<int32_t>& strides = dims->GetStrides();
  indices_.assign(n, 0);
  int32_t rest = index;
  for (int32_t d = 0; d < n; ++d) {
    // Strides are 0 while the shape is open; such an element has no position.
    if (strides[d] == 0) continue;
    indices_[d] = rest / strides[d];
    rest %= strides[d];
  }
  index_ = index;
  text_.clear();
  AppendIndexText(text_, indices_.data(), n);
}
