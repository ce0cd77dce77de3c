#pragma once
/// The recorded series of a study: an output float keeps, step after step,
/// the elements of the float value it records (its source), sized by the
/// step counts of its output folder's abscissa dimensions. A link presents
/// another output's data; a post-processed output only reserves its steps.

#include <cstdint>
#include <string>
#include <vector>

#include "VynStd/StdPlaceholders.h"

class VynOutputFolder;

/// The base of the outputs: with a link target it presents that output.
class VynOutputFloatLink : public VynFloat {
  VYN_RUNTIME_CLASS(VynOutputFloatLink)

  VynOutputFloatLink(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  /// The link target's data when there is one; else the own data.
  AFloatData* GetData() override;
  const AFloatData* GetData() const override;

  virtual VynOutputFolder* GetOutputFolder();
  /// The source's extent list ended by -2 (only -2 for a scalar).
  virtual std::vector<int32_t> GetSourceDims() const;
  virtual int32_t GetSourceDimCount() const;
  /// Elements of one step.
  virtual int32_t GetSourceSize() const;
  virtual VynFloat* GetSource() const;
  virtual void AllocateSteps() {}
  virtual void StoreStep(int32_t) {}

  void SetLinkTarget(VynOutputFloatLink* target) { target_ = target; }
  VynOutputFloatLink* GetLinkTarget() const { return target_; }
  void SetDescription(std::string text) { description_ = std::move(text); }
  /// The recorded object the description names.
  VynObject* GetLinkedObject() const { return GetSource(); }
  bool HasDescription() const { return GetSource() != nullptr; }
  /// The description text, else "This data object stores values of <source>.".
  std::string GetDescription() const;
  std::string& GetDescriptionText(std::string& out, const VynObject* stopObject,
                                  const std::string& suffix) const override;

  /// Whether the object is an output of any kind (not a plain float).
  static bool IsOutputLink(const VynObject* object);

 private:
  VynOutputFloatLink* target_ = nullptr;
  std::string description_;
};

/// Records its source: one block of the source's elements per step.
class VynOutputFloat : public VynOutputFloatLink {
  VYN_RUNTIME_CLASS(VynOutputFloat)

  VynOutputFloat(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  AFloatData* GetData() override { return VynFloat::GetData(); }
  const AFloatData* GetData() const override { return VynFloat::GetData(); }

  /// The kept output folder; found on the owner chain on first need.
  VynOutputFolder* GetOutputFolder() override;
  std::vector<int32_t> GetSourceDims() const override;
  int32_t GetSourceDimCount() const override;
  int32_t GetSourceSize() const override;
  VynFloat* GetSource() const override { return source_; }
  /// Shape: the abscissa step counts, then the source's extents.
  void AllocateSteps() override;
  /// Copies the source's elements into step i; a step outside the storage
  /// is left alone.
  void StoreStep(int32_t i) override;

  void BindSource(VynFloat* source) { source_ = source; }
  void SetOutputFolder(VynOutputFolder* folder) { outputFolder_ = folder; }

 protected:
  /// Reshapes the own data to the step counts followed by the per-step extents.
  void AllocateFor(const std::vector<int32_t>& perStep);

  VynFloat* source_ = nullptr;
  VynOutputFolder* outputFolder_ = nullptr;
};

/// An output whose values a post-processing writes later: storing a step
/// fills it with the largest finite double.
class VynOutputFloatPostProc : public VynOutputFloat {
  VYN_RUNTIME_CLASS(VynOutputFloatPostProc)

  VynOutputFloatPostProc(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  /// Only the first call counts: the source, and its extents as the step's.
  virtual void SetSource(VynFloat* value);
  /// The per-step extents, ended by -2. An open extent (-1) or more than 999
  /// extents throws "Dimensionality for this output is either undefined or
  /// larger than supported."; the extents then stay as they were.
  virtual void SetDims(const int32_t* list);

  std::vector<int32_t> GetSourceDims() const override { return extents_; }
  int32_t GetSourceDimCount() const override { return extentCount_; }
  int32_t GetSourceSize() const override { return stepSize_; }
  void AllocateSteps() override;
  void StoreStep(int32_t i) override;

 private:
  std::vector<int32_t> extents_;
  int32_t extentCount_ = 0;
  int32_t stepSize_ = 1;
};

/// A new output member of owner, stamped with its class record.
VynOutputFloat* NewOutputFloat(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
/// The first element of the object's value data; null without float data.
double* GetFloatDataPtr(VynObject* object);
/// Depth first in member order: the first output whose source is value.
VynOutputFloatLink* FindInTree(VynFolder* folder, const VynValue* value);
/// The folder's members that are, or refer to, a VynOutputFloat.
std::vector<VynOutputFloat*> GetOutputFloats(const VynFolder* folder);
/// Null when i is outside GetOutputFloats.
VynOutputFloat* GetOutputFloatAt(const VynFolder* folder, int32_t i);
/// The object's position among GetOutputFloats, or -1.
int32_t IndexOfOutputFloat(const VynFolder* folder, const VynObject* object);
