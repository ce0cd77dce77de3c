#pragma once
/// Layers: folders that stand for a set of model objects, named directly,
/// gathered from sub-layers and reduced by excluded layers; draw groups (a
/// layer under another name); component definitions; and the helpers the
/// scene services use on loaded models: the layer cast, the typed subtree
/// collectors and the one-argument log formatter.

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "VynScript/HiddenProperty.h"
#include "VynScript/SystemFolder.h"
#include "VynStd/StdClassTable.h"

class VynObjectPtrArray;
class VynStringVar;
class VynSwitchVar;
struct LogChannel;

using AObjectSet = std::unordered_set<VynObject*>;

/// A layer: Objects, Layers, ExcludeLayers and StandardViewDefinitions.
class VynObjectLayer : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynObjectLayer)

  VynObjectLayer(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynObjectLayer() override;

  /// Resolves the layer, then answers its set. Within one resolution a
  /// sub-layer reached twice is resolved once; a layer met again while it
  /// is itself being resolved answers null (it adds nothing).
  const AObjectSet* GetLayerObjects() override;
  /// Rebuilds the set: Objects (a layer there brings itself and its
  /// objects), the sub-layers' objects (or, without any layer in Layers,
  /// those of the layers among the folder's own members), minus the
  /// objects of the excluded layers. A layer met again inside its own
  /// resolution is named once per resolution by a type-4 message.
  virtual void ResolveObjects();

  /// The set the last resolution produced.
  const AObjectSet& GetResolvedObjects() const { return resolved_; }
  VynObjectPtrArray* GetObjects() const { return objects_; }
  VynObjectPtrArray* GetLayers() const { return layers_; }
  VynObjectPtrArray* GetExcludeLayers() const { return excludeLayers_; }
  VynObjectPtrArray* GetStandardViewDefinitions() const { return standardViews_; }

 private:
  void Rebuild();

  VynObjectPtrArray* objects_;
  VynObjectPtrArray* layers_;
  VynObjectPtrArray* excludeLayers_;
  VynObjectPtrArray* standardViews_;
  AObjectSet resolved_;
  // The resolution pass that last resolved the layer, and whether that
  // pass is still inside this layer.
  uint64_t pass_ = 0;
  bool resolving_ = false;
};

/// A layer of drawing groups; nothing of its own.
class VynDrawGroup : public VynObjectLayer {
  VYN_RUNTIME_CLASS(VynDrawGroup)

  VynDrawGroup(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawGroup() override;
};

/// How a tree view groups and names a component's objects; this program
/// only declares the members.
class VynComponentDefinition : public VynSystemFolder, public HiddenProperty {
  VYN_RUNTIME_CLASS(VynComponentDefinition)

  VynComponentDefinition(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynComponentDefinition() override;

  VynStringVar* GetSubGroupRegexSearch() const { return search_; }
  VynStringVar* GetSubGroupRegexReplace() const { return replace_; }
  VynSwitchVar* GetIsBranch() const { return isBranch_; }
  VynStringVar* GetNameCast() const { return nameCast_; }

 private:
  VynStringVar* search_;
  VynStringVar* replace_;
  VynSwitchVar* isBranch_;
  VynStringVar* nameCast_;
};

/// The object as a layer (VynObjectLayer or derived), else null.
VynObjectLayer* AsObjectLayer(VynObject* object);

/// Appends every object below folder (not folder itself), depth-first in
/// member order, whose class is record's or derives from it; a qualifying
/// folder comes before what it holds. A null record collects nothing.
void CollectObjectsOfRecord(const VynFolder* folder, const VynRuntimeClass* record, std::vector<VynObject*>& out);

/// The same for the class T.
template <class T>
void CollectObjectsOfClass(const VynFolder* folder, std::vector<VynObject*>& out) {
  CollectObjectsOfRecord(folder, T::RuntimeClass(), out);
}

void CollectObjectsOfClassA(const VynFolder* folder, std::vector<VynObject*>& out);
void CollectObjectsOfClassB(const VynFolder* folder, std::vector<VynObject*>& out);
void CollectObjectsOfClassC(const VynFolder* folder, std::vector<VynObject*>& out);
void CollectObjectsOfClassD(const VynFolder* folder, std::vector<VynObject*>& out);
/// The external-tool plug-ins, found by their class name (none while the
/// plug-in library has no such class).
void CollectObjectsOfClassE(const VynFolder* folder, std::vector<VynObject*>& out);

/// Writes the printf-style format with its one text argument to the
/// channel at the channel's level, with no line break of its own.
void FormatAndPrint(const LogChannel& channel, const char* format, const char* argument);
