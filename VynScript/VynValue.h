#pragma once
/// Base of every typed value: the data it owns is computed from the
/// expression assigned in the model, from an update function of its owner, or
/// not at all. The load asks each value to link that expression, collect its
/// dependencies, reject cycles, check its initialisation and work out when it
/// can first be computed; the evaluation drivers then ask it to evaluate
/// itself, inputs first. "Set Value" freezes a value at data the user gave
/// until "Reset Value".

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "VynScript/Parser/Expression3Gen.h"
#include "VynScript/Parser/InlineVector.h"
#include "VynScript/VynObject.h"
#include "VynScript/VynValueCallback.h"

class ADimensions;

class AData;

class VynValue : public VynRealObject {
  VYN_RUNTIME_CLASS(VynValue)

  /// Moments start uncomputed (NotDefined); no expression, callbacks, kept
  /// copy or snapshot.
  VynValue(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynValue() override;

  // ---- Overrides of the object operations ----

  /// Refuses a folder body (AError_FolderAssignmentIsNotExpected), then keeps
  /// the pair.
  void SetDeclarationScope(ANameScope* scope, ANameScopeElement* element, int32_t which) override;
  /// Detaches the value from the model it was loaded with: the snapshot
  /// returns, the expression, dependencies and declaration scope go.
  void Reset() override;
  /// Defined by an expression with inputs, valid after ConfigVar, not set.
  int32_t HasSymbolicDependency() const override;
  /// False for Denied members and for values computed at load time from
  /// load-time inputs.
  int32_t CanSetValue() const override;
  int32_t IsModified() const override { return GetKeptCopy() != nullptr; }
  /// The expression's token; else the definition token when an update
  /// function computes the value; else null.
  const AToken* GetExpressionToken() const override;
  void ResetInitialisationCheck() override { initialisationDone_ = 0; }
  /// The initialisation rule against the declaration (see ValueChecks.cpp);
  /// then, once, the same on every dependency.
  void CheckInitialisation() override;
  /// Settles the declared moment and reports a value declared earlier than
  /// its inputs are ready (AError_ArgumentNotEvaluatedYet).
  void UpdateValidEvaluationMoment() override;
  void DoLoad_LookUpDependencies() override;
  /// Depth first over the dependencies; AError_CircularDependency at a value
  /// met while it is being visited.
  void CheckCircularDependencies() override;
  /// Walks the defining expression into the values it reads, with this value
  /// at the chain's head; AError_CircularDependency at a value met again on
  /// the chain. With counting, each value is walked once ever. A value whose
  /// walk finished in the current walk (see ACircularWalk) is not walked
  /// again.
  void CheckCircularExpression(std::vector<VynValue*>& chain, bool counting, bool passThrough) override;
  /// Calls the check callback when one is bound.
  void ValidateObject() override;
  void BeginEvaluationMoment(TEvaluationMoment moment) override;
  /// Takes the expression the declaration assigns and links its names.
  void DoLoad_LinkIds(bool flag) override;
  /// Data, expression and dependency parts as the options select
  /// (ObjectDump.cpp).
  void PrintValue(std::ostream& os, int32_t level, const AObjectPrintOptions& options,
                  int32_t closingFlag) const override;

  // ---- Operations values add ----

  virtual void ValueHook() {}
  /// The value's data; null in a value without a data class.
  virtual AData* GetData() { return nullptr; }
  virtual const AData* GetData() const { return nullptr; }
  /// The first moment at which the value can be computed, worked out once;
  /// reason names what decided it.
  virtual TEvaluationMoment GetValidEvaluationMoment(AEvalReason& reason, TEvaluationMoment moment);
  /// Brings the value up to date for moment m, dependencies first. With once,
  /// a value already evaluated in this sweep is left alone. A modified value
  /// is never recomputed.
  virtual void Evaluate(TEvaluationMoment moment, bool once);
  /// Reads one element from text; on success the expression is dropped and
  /// the code initialisation kind becomes mark. 1 accepted, 0 refused.
  virtual int32_t SetElementFromText(const char* text, int32_t index, int32_t mark);

  // ---- Dependencies and inputs ----

  /// Appends value unless present; its position in the list.
  int32_t AddDependency(VynValue* value);
  /// A value with an update function becomes the update source; then as
  /// AddDependency.
  int32_t AddDependencyAndUpdateSource(VynValue* value);
  /// An object whose declared moment counts as an input moment.
  void AddExtraInput(VynObject* object);
  std::span<VynValue* const> GetDependencies() const { return {dependencies_.data(), dependencies_.size()}; }
  const std::vector<VynObject*>& GetExtraInputs() const;
  VynValue* GetUpdateSource() const { return updateSource_; }
  /// Depth-first search for a dependency chain from this value back to the
  /// first value of path; on success path holds the cycle, first value first
  /// and last. The value is appended to path and removed again on failure.
  bool FindDependencyCycle(std::vector<const VynValue*>& path) const;

  // ---- Expression, callbacks, moments ----

  AExpression3Gen* GetExpression() const { return expression_; }
  void SetExpression(AExpression3Gen* expression) { expression_ = expression; }
  /// Binds an operation of the owner (or any object) that computes the value.
  template <class T>
  void SetUpdateFunction(T* object, void (T::*operation)()) {
    UpdRareParts().updateFunction = std::make_unique<ACallbackRecord>(object, operation);
  }
  bool HasUpdateFunction() const { return rare_ && rare_->updateFunction; }
  template <class T>
  void SetCheckCallback(T* object, void (T::*operation)()) {
    UpdRareParts().checkCallback = std::make_unique<ACallbackRecord>(object, operation);
  }
  /// The stored valid moment and latest input moment (NotDefined until
  /// computed).
  TEvaluationMoment GetValidMoment() const { return validMoment_; }
  TEvaluationMoment GetLatestInputMoment() const { return latestInputMoment_; }
  bool IsEvaluated() const { return evaluated_ != 0; }
  void ClearEvaluated() { evaluated_ = 0; }
  bool IsBeingEvaluated() const { return beingEvaluated_; }
  int32_t GetCircularCheckState() const { return circularState_; }

  // ---- Output links ----

  void SetOutputLink(VynObject* outputFolder, VynObject* outputValue) {
    UpdRareParts().outputLinks[outputFolder] = outputValue;
  }
  VynObject* FindOutputLink(VynObject* outputFolder) const;
  bool HasOutputLink(VynObject* outputFolder) const { return rare_ && rare_->outputLinks.count(outputFolder) != 0; }
  /// The output entries: an output folder's entry names the output that
  /// records the value there, or is empty when that folder visited the value
  /// and does not record it.
  void SetOutputEntry(VynObject* outputFolder, VynObject* output) { SetOutputLink(outputFolder, output); }
  bool HasOutputEntry(VynObject* outputFolder) const { return HasOutputLink(outputFolder); }
  VynObject* GetOutputEntry(VynObject* outputFolder) const { return FindOutputLink(outputFolder); }
  int32_t GetOutputMark() const { return outputMark_; }
  void SetOutputMark(int32_t mark) { outputMark_ = mark; }

  // ---- Copies of the data ----

  /// A new data object of the value's class, without owner, holding a copy;
  /// null for a value without data.
  std::unique_ptr<AData> CloneData() const;
  void TakeSnapshot();
  bool HasSnapshot() const { return rare_ && rare_->snapshot; }
  /// Copies the kept copy back and drops it; the value is no longer modified.
  void RestoreKeptCopy();
  const AData* GetKeptCopy() const { return rare_ ? rare_->keptCopy.get() : nullptr; }
  /// Equality of the two values' data.
  bool IsEqual(const VynValue& other) const;
  /// Appends the printed position ("[1][0]") of element index of the data.
  void AppendElementPosition(std::string& out, int32_t index) const;

  // ---- Setting and resetting (ValueSetting.cpp) ----

  /// 0 done, -9 refused, -1 copying failed; with throwing, refusals and
  /// failures are thrown instead. Null data marks the value set without
  /// changing it. The first set keeps a copy of the data for "Reset Value".
  int32_t SetValue(const AData* data, bool throwing);
  /// The handler of "Set Value": the first argument's data when there is one.
  /// Answers false when there is none (the caller then offers the editor).
  bool DoSetValueOperation(std::span<const AData* const> arguments);
  /// The handler of "Reset Value": restores the kept copy and logs it.
  void DoResetValueOperation();
  /// A value of a modified-values file: marked set, then the expression is
  /// linked and evaluated into the data for Const. The file may give the
  /// extents the declaration leaves open, and only those, as the model text
  /// may; a refused value leaves the data as it was.
  void ApplyLoadedValue(AExpression3Gen* expression);
  /// The extent list (ended by -2) an assignment must fit: the shape the
  /// value was created with, open where it was open, while the data still
  /// has it. Otherwise (created without a shape, or reshaped by its owner)
  /// the dimension count stays and every extent is open.
  std::vector<int32_t> GetAssignableExtents() const;
  /// For members that must hold their value before the load evaluates
  /// anything: the moments become PreprocVar and the declaration's
  /// expression is evaluated now.
  void EvaluatePreprocVar();

 protected:
  /// Called once by the constructor that gives the data its first shape.
  void SetCreatedShape(const ADimensions* shape) { createdShape_ = shape; }

 private:
  /// The declaration scope, found through the owners' scopes by name when the
  /// value has none of its own.
  ANameScope* FindPreprocScope() const;
  /// One step of CheckCircularDependencies: whether to walk the dependencies.
  bool EnterCircularCheck();
  /// Computes the moments of the values this one depends on, inputs first.
  void SettleInputMoments();
  /// The checks of CheckInitialisation for this value alone; whether the
  /// values it reads are to be checked next (the first time only).
  bool CheckOwnInitialisation();
  /// Whether Evaluate(moment, true) would evaluate the values read first.
  bool WalksInputsOnEvaluation(TEvaluationMoment moment) const;
  /// Evaluates the values this one reads that are not evaluated yet, inputs
  /// before their readers.
  void EvaluateInputsFirst(TEvaluationMoment moment);

  /// What only some values have: output links, callbacks, the copies of
  /// "Set Value" and of a snapshot, extra inputs. A model holds a great many
  /// plain values, so these live in a record made on first use.
  struct ARareParts {
    ARareParts();
    ~ARareParts();
    std::map<VynObject*, VynObject*> outputLinks;
    std::unique_ptr<ACallbackRecord> updateFunction;
    std::unique_ptr<ACallbackRecord> checkCallback;
    std::unique_ptr<AData> keptCopy;
    std::unique_ptr<AData> snapshot;
    std::vector<VynObject*> extraInputs;
  };
  ARareParts& UpdRareParts();

  AExpression3Gen* expression_ = nullptr;
  std::unique_ptr<ARareParts> rare_;
  /// The shape the data was created with (shapes are shared and immutable);
  /// null when it was created without one.
  const ADimensions* createdShape_ = nullptr;
  VynValue* updateSource_ = nullptr;
  /// Most values read one value or none.
  AInlineVector<VynValue*, 1> dependencies_;
  uint64_t referenceWalkCount_ = 0;
  uint64_t walkEpoch_ = 0;
  int32_t outputMark_ = 0;
  TEvaluationMoment validMoment_ = AMemberAttributes::NotDefined;
  TEvaluationMoment latestInputMoment_ = AMemberAttributes::NotDefined;
  // Flags and the circular check's state (-1 to 2) take a byte each: a
  // model holds hundreds of thousands of values.
  int8_t evaluated_ = 0;
  int8_t initialisationDone_ = 0;
  int8_t circularState_ = -1;
  bool beingEvaluated_ = false;
  // Marks of the circular-reference walk, valid while walkEpoch_ is the
  // current walk's epoch (else white).
  enum : uint8_t { kWalkWhite, kWalkGrey, kWalkBlack };
  uint8_t walkMark_ = kWalkWhite;
};

/// One circular-reference walk over many values. Values whose walk finished
/// while it is alive are remembered as free of cycles, so every top-level
/// CheckCircularExpression call (with an empty chain) made under it shares
/// that work: open one around a load step that walks whole trees. Without
/// one, each top-level call is a walk of its own. Scopes nest; the outermost
/// decides.
class ACircularWalk {
 public:
  ACircularWalk();
  ~ACircularWalk();
  ACircularWalk(const ACircularWalk&) = delete;
  ACircularWalk& operator=(const ACircularWalk&) = delete;
};

/// The object as a value when its class is a value class; else null.
VynValue* AsVynValue(VynObject* object);
const VynValue* AsVynValue(const VynObject* object);

/// A value class tied to its data class: owns one data object, made by the
/// concrete class with the value as owner, whose identity never changes.
template <class Element, class Data>
class VynValueTemplate : public VynValue {
 public:
  using ElementType = Element;
  using DataType = Data;

  /// dimensions: an extent list ended by -2, or null for the undefined shape.
  VynValueTemplate(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                   const int32_t* dimensions = nullptr)
      : VynValue(owner, name, std::move(attributes)), data_(this) {
    if (dimensions) {
      data_.SetDimensions(dimensions);
      SetCreatedShape(data_.GetDimensions());
    }
  }

  Data* GetData() override { return &data_; }
  const Data* GetData() const override { return &data_; }
  int32_t SetElementFromText(const char* text, int32_t index, int32_t mark) override {
    if (!data_.ParseElement(text, index)) return 0;
    SetExpression(nullptr);
    SetCodeInitialisationKind(mark);
    return 1;
  }

 private:
  // A member, not a block of its own: a model may hold a few hundred
  // thousand values, most of them one number.
  Data data_;
};
