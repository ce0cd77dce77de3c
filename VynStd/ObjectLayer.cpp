/*
 * Works out the set of objects a layer stands for, and provides helpers that collect objects by
 * class and print formatted text. A request for a layer's objects resolves the layer, which in
 * turn asks its objects and sub-layers for theirs, so resolution is recursive. A pass shared by
 * all layers on a thread lets each of them be resolved once per outermost call and detects layers
 * that reach themselves. Such cycles are gathered on the way and reported when the outermost call
 * is done.
 */
#include "VynStd/ObjectLayer.h"

#include <cstdio>
#include <string>
#include <vector>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/LibraryRegistry.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/DrawObject.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StdPlaceholders.h"
#include "VynStd/SystemValuesViews.h"
#include "base/LogSystem.h"

VYN_IMPLEMENT_CLASS(VynObjectLayer)
VYN_IMPLEMENT_CLASS(VynDrawGroup)
VYN_IMPLEMENT_CLASS(VynComponentDefinition)

namespace {

using M = AMemberAttributes;

// One resolution from the outermost GetLayerObjects or ResolveObjects call
// down: the layers it has resolved carry its number, and the layers met
// again while they were being resolved wait here for their message.
struct AResolutionPass {
  uint64_t number = 0;
  int32_t depth = 0;
  std::vector<VynObjectLayer*> cycles;
};

// There is one pass per thread, reused by later resolutions. Its number only grows, so the stamp a
// layer keeps from an earlier pass on this thread no longer matches.
AResolutionPass& CurrentPass() {
  thread_local AResolutionPass pass;
  return pass;
}

// A reference stands for its target; a chain of references is followed to
// its end (bounded, so that a malformed chain cannot hang).
VynObject* Follow(VynObject* object) {
  for (int hops = 0; object != nullptr && object->IsRefObject() && hops < 64; ++hops)
    object = object->GetReferenceTarget();
  return object;
}

VynObjectPtrArray* NewLayerPointers(VynFolder* owner, const char* name, TInitialisation initialisation) {
  VynObjectPtrArray* member = NewObjectPtrArrayMember({owner, name, initialisation, M::Const});
  return member;
}

// A layer met several times is reported once, in the order of first meeting.
void ReportCycles(std::vector<VynObjectLayer*>& cycles) {
  std::vector<VynObjectLayer*> named;
  for (VynObjectLayer* layer : cycles) {
    bool seen = false;
    for (VynObjectLayer* earlier : named) seen = seen || earlier == layer;
    if (seen) continue;
    named.push_back(layer);
    VynErrorInObject_IncompleteCppCodedError(
        layer, "The layer is reached again through itself; the repeated reference adds no objects.", 4)
        .Report();
  }
  cycles.clear();
}

}  // namespace

VynObjectLayer::VynObjectLayer(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynSystemFolder(owner, name, std::move(attributes)),
      objects_(NewLayerPointers(this, "Objects", M::Obligatory)),
      layers_(NewLayerPointers(this, "Layers", M::Optional)),
      excludeLayers_(NewLayerPointers(this, "ExcludeLayers", M::Optional)),
      standardViews_(NewLayerPointers(this, "StandardViewDefinitions", M::Optional)) {
  layers_->AddAllowedClass(VynObjectLayer::RuntimeClass());
  excludeLayers_->AddAllowedClass(VynObjectLayer::RuntimeClass());
  standardViews_->AddAllowedClass(VynStandardModelViewDefinitionGlobals::RuntimeClass());
}
VynObjectLayer::~VynObjectLayer() = default;

const AObjectSet* VynObjectLayer::GetLayerObjects() {
  AResolutionPass& pass = CurrentPass();
  // Inside a running pass a finished layer returns its set again, while one still being resolved
  // is a cycle and yields null. If A and B name each other under Layers and A is asked first, B is
  // finished without A's objects. Outside a pass the layer is resolved afresh, so changes to its
  // lists are seen.
  if (pass.depth > 0 && pass_ == pass.number) {
    if (!resolving_) return &resolved_;
    pass.cycles.push_back(this);
    return nullptr;
  }
  ResolveObjects();
  return &resolved_;
}

void VynObjectLayer::ResolveObjects() {
  AResolutionPass& pass = CurrentPass();
  const bool outermost = pass.depth == 0;
  if (outermost) {
    ++pass.number;
    // Drops entries left behind by a resolution that ended in an exception.
    pass.cycles.clear();
  }
  // Stamp and flag are set before Rebuild, since the recursion may come back to this layer and has
  // to recognise it.
  pass_ = pass.number;
  resolving_ = true;
  ++pass.depth;
  // Without this restoring step the depth would stay above zero, and the next outermost call would
  // pass for a nested one and reuse old results.
  try {
    Rebuild();
  } catch (...) {
    resolving_ = false;
    --pass.depth;
    throw;
  }
  resolving_ = false;
  --pass.depth;
  // Nested calls leave their cycles in the pass. Reporting waits until flag and depth are
  // restored, so an exception from a report cannot upset them.
  if (outermost) ReportCycles(pass.cycles);
}

void VynObjectLayer::Rebuild() {
  resolved_.clear();
  // The sets of the named objects and sub-layers are gathered first (each
  // resolved once, in the order they are named), so that the set is sized
  // once for all of them instead of growing through every doubling.
  std::vector<const AObjectSet*> parts;
  size_t count = 0;
  auto gather = [&](VynObject* element) {
    if (const AObjectSet* objects = element->GetLayerObjects()) {
      parts.push_back(objects);
      count += objects->size();
    }
  };
  std::vector<VynObject*> direct;
  const AObjectPtrData* objects = objects_->GetData();
  for (int32_t i = 0; i < objects->GetNumberOfElements(); ++i) {
    VynObject* element = Follow(objects->At(i).object);
    // A layer listed among its own Objects is skipped without a message; listed among its own
    // Layers it goes through gather and counts as a cycle.
    if (element == nullptr || element == this) continue;
    direct.push_back(element);
    gather(element);
  }
  bool metLayer = false;
  const AObjectPtrData* layers = layers_->GetData();
  for (int32_t i = 0; i < layers->GetNumberOfElements(); ++i) {
    if (VynObjectLayer* layer = AsObjectLayer(Follow(layers->At(i).object))) {
      metLayer = true;
      gather(layer);
    }
  }
  // One valid entry in Layers is enough to switch this fallback off, even if that layer adds no
  // objects.
  if (!metLayer) {
    // Without sub-layers named, the layers declared inside this one serve.
    for (size_t i = 0; i < GetMemberCount(); ++i)
      if (VynObjectLayer* layer = AsObjectLayer(Follow(GetMembers()[i]))) gather(layer);
  }
  // An upper bound, as shared objects are counted repeatedly: parts {a, b} and {b, c} reserve 4
  // places and fill 3.
  resolved_.reserve(direct.size() + count);
  // Entries of Objects belong to the set themselves, along with what they stand for. Entries of
  // Layers contribute their contents but not themselves.
  resolved_.insert(direct.begin(), direct.end());
  for (const AObjectSet* part : parts) resolved_.insert(part->begin(), part->end());
  // Exclusion comes last and so wins over both lists. It removes the contents of the excluded
  // layer; the layer object itself stays if Objects names it.
  const AObjectPtrData* excluded = excludeLayers_->GetData();
  for (int32_t i = 0; i < excluded->GetNumberOfElements(); ++i) {
    VynObjectLayer* layer = AsObjectLayer(Follow(excluded->At(i).object));
    // Excluding this very layer gives null because it is still being resolved, so the loop below
    // does not erase from the set it walks over.
    const AObjectSet* objects = layer != nullptr ? layer->GetLayerObjects() : nullptr;
    if (objects == nullptr) continue;
    // Removing each excluded set in turn removes their union.
    for (VynObject* object : *objects) resolved_.erase(object);
  }
}

VynDrawGroup::VynDrawGroup(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynObjectLayer(owner, name, std::move(attributes)) {}
VynDrawGroup::~VynDrawGroup() = default;

VynComponentDefinition::VynComponentDefinition(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynSystemFolder(owner, name, std::move(attributes)),
      HiddenProperty(this),
      search_(NewStringVarMember({this, "SubGroupRegexSearch", M::Optional, M::Const})),
      replace_(NewStringVarMember({this, "SubGroupRegexReplace", M::Optional, M::Const})),
      isBranch_(NewSwitchVarMember({this, "IsBranch", M::Optional, M::Const})),
      nameCast_(NewStringVarMember({this, "NameCast", M::Optional, M::Const})) {
  // The lazy group leaves trailing underscores and digits outside, so that with "$1" as
  // replacement "Wheel_12" becomes "Wheel".
  search_->GetData()->SetString("(.*?)_*\\d+", 0);
  replace_->GetData()->SetString("$1", 0);
  fnparam::SetSwitchOn(isBranch_);
  nameCast_->GetData()->SetString("", 0);
}
VynComponentDefinition::~VynComponentDefinition() = default;

VynObjectLayer* AsObjectLayer(VynObject* object) {
  return object != nullptr && object->IsKindOf(VynObjectLayer::RuntimeClass()) ? static_cast<VynObjectLayer*>(object)
                                                                               : nullptr;
}

// Appends to out without clearing it, each folder before its contents. A folder that matches is
// still searched, so nested matches are found too.
void CollectObjectsOfRecord(const VynFolder* folder, const VynRuntimeClass* record, std::vector<VynObject*>& out) {
  if (folder == nullptr || record == nullptr) return;
  const size_t count = folder->GetMemberCount();
  for (size_t i = 0; i < count; ++i) {
    VynObject* member = folder->GetMembers()[i];
    if (member == nullptr) continue;
    if (member->IsKindOf(record)) out.push_back(member);
    if (member->IsFolder()) CollectObjectsOfRecord(static_cast<const VynFolder*>(member), record, out);
  }
}

void CollectObjectsOfClassA(const VynFolder* folder, std::vector<VynObject*>& out) {
  CollectObjectsOfClass<Vyn3DObject>(folder, out);
}
void CollectObjectsOfClassB(const VynFolder* folder, std::vector<VynObject*>& out) {
  CollectObjectsOfClass<VynCamRecorder>(folder, out);
}
void CollectObjectsOfClassC(const VynFolder* folder, std::vector<VynObject*>& out) {
  CollectObjectsOfClass<VynCamera>(folder, out);
}
void CollectObjectsOfClassD(const VynFolder* folder, std::vector<VynObject*>& out) {
  CollectObjectsOfClass<VynDrawObject>(folder, out);
}
void CollectObjectsOfClassE(const VynFolder* folder, std::vector<VynObject*>& out) {
  // This class is looked up by name in the registry at each call; a null record makes the
  // collection add nothing.
  const ALibraryRegistry& registry = ALibraryRegistry::Instance();
  CollectObjectsOfRecord(folder, ALibraryRegistry::Find(registry.GetDeclarable(), "VynGUIPlugin"), out);
}

// The format may use at most one argument, and that a string, since nothing else is passed to it.
void FormatAndPrint(const LogChannel& channel, const char* format, const char* argument) {
  if (format == nullptr) return;
  std::string text(256, '\0');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  int length = std::snprintf(text.data(), text.size(), format, argument ? argument : "");
  // snprintf returns the full length without the terminating zero. A result of 255 fits in 256
  // bytes; 300 means the text was cut, so the buffer grows to 301 and the text is formatted again.
  if (length >= static_cast<int>(text.size())) {
    text.resize(static_cast<size_t>(length) + 1);
    length = std::snprintf(text.data(), text.size(), format, argument ? argument : "");
  }
#pragma GCC diagnostic pop
  // A negative length signals a formatting error, and nothing is logged.
  if (length < 0) return;
  text.resize(static_cast<size_t>(length));
  // Passed as an argument to "%s", so percent signs in the finished text are not read as a format
  // again.
  Log(channel, "%s", text.c_str());
}
