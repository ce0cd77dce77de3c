#pragma once
/// The object layers and standard view definitions that the System tree
/// holds: a layer knows its index in the model view; a standard view
/// definition shows a sequence of layers, with one switch per layer for
/// model-defined and one for automatically generated drawings.

#include <cstdint>
#include <vector>

#include "VynStd/ModelViewDefinition.h"
#include "VynStd/ObjectLayer.h"
#include "VynStd/StdPlaceholders.h"

/// A global layer of the System tree: its kind chooses the classes whose
/// objects of the loaded model it holds (17, the kind of a new layer, none).
/// A model cannot assign its Objects or StandardViewDefinitions.
class VynObjectLayerGlobals : public VynObjectLayer {
  VYN_RUNTIME_CLASS(VynObjectLayerGlobals)

  VynObjectLayerGlobals(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynObjectLayerGlobals() override;

  /// At Const the first global layer of its folder fills itself and every
  /// other global layer of the folder in one walk of the model tree.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;

  int32_t GetKind() const { return kind_; }
  void SetKind(int32_t kind) { kind_ = kind; }

 private:
  int32_t kind_ = 17;
};

/// A standard view of the System tree: 100 draw-group slots, each holding
/// the global None until a layer takes it; a model cannot assign its
/// DrawGroupSequence or ViewName.
class VynStandardModelViewDefinitionGlobals : public VynStandardModelViewDefinition {
  VYN_RUNTIME_CLASS(VynStandardModelViewDefinitionGlobals)

  static constexpr int32_t kDrawGroupCapacity = 100;

  VynStandardModelViewDefinitionGlobals(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynStandardModelViewDefinitionGlobals() override;

  /// Puts the layer into the first slot that still holds None; false, and
  /// nothing changed, when every slot is taken.
  virtual bool AddDrawGroup(VynObject* layer);
  /// The layers in the sequence, in order, up to the first free slot.
  std::vector<VynObject*> GetLayers() const;
  void SetViewName(const char* name);
  /// The switch array becomes count elements, each holding state.
  static void FillSwitches(VynSwitch* switches, int32_t count, VynEnumState* state);
};
