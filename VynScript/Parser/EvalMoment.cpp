/*
 * Builds a tree of named nodes and prints it depth first, a group before its children. Each node
 * copies its parent's codes when it is constructed and appends its own index, while the full name
 * is put together on demand through the parent pointers, so a parent must outlive its children.
 */
#include "VynScript/Parser/EvalMoment.h"

#include <ostream>

AEvalMoment::AEvalMoment(const char* name, const AEvalMoment* parent, int32_t index) : name_(name), parent_(parent) {
  // The root drops its index and keeps an empty code list, so it prints as "Osmira[]".
  if (!parent) return;
  codes_ = parent->codes_;
  codes_.push_back(index);
}

std::string AEvalMoment::GetFullName() const {
  std::string full = parent_ ? parent_->GetFullName() : std::string();
  if (!full.empty()) full += '.';
  return full + name_;
}

void AEvalMoment::Write(std::ostream& os) const {
  os << GetFullName() << '[';
  for (size_t i = 0; i < codes_.size(); ++i) os << (i > 0 ? "." : "") << codes_[i];
  os << "]\n";
}

void AEvalMomentGroup::Write(std::ostream& os) const {
  AEvalMoment::Write(os);
  for (const auto& child : children_) child->Write(os);
}

AEvalMoment& AEvalMomentGroup::AddChild(const char* name) {
  children_.push_back(std::make_unique<AEvalMoment>(name, this, static_cast<int32_t>(children_.size())));
  return *children_.back();
}

AEvalMomentGroup& AEvalMomentGroup::AddGroup(const char* name) {
  auto group = std::make_unique<AEvalMomentGroup>(name, this, static_cast<int32_t>(children_.size()));
  // Taken before the move: the pointer changes hands but the group stays at its address, also when
  // children_ grows later.
  AEvalMomentGroup& result = *group;
  children_.push_back(std::move(group));
  return result;
}

const AEvalMomentGroup& GetEvalMomentCatalogue() {
  static const auto* catalogue = [] {
    // Indices follow the order of the calls below, so inserting a node shifts the codes after it.
    // Model is child 2 and Config its child 1, which prints "Osmira.Model.Config[2.1]".
    auto* root = new AEvalMomentGroup("Osmira", nullptr, 0);
    root->AddChild("System");
    root->AddChild("Workspace");
    AEvalMomentGroup& model = root->AddGroup("Model");
    model.AddChild("Const");
    model.AddChild("Config");
    model.AddGroup("Runtime");
    root->AddChild("nullptr");
    return root;
  }();
  return *catalogue;
}
