#pragma once
/// The root class of every script object bound to one file, and the small
/// helpers the file classes share with the rest of the system: the matrix
/// member, and the depth-first collection of the objects of one class below
/// a folder (with its wrappers for values and output files).

#include <cstddef>
#include <optional>
#include <unordered_set>
#include <vector>

#include "VynScript/MemberCreation.h"
#include "VynScript/VynFolder.h"
#include "VynStd/StdClassTable.h"

class VynFileVar;
class VynIntVar;
class VynMatrix;
class VynOutputFileBase;
class VynRuntimeClass;
class VynValue;

/// An object working on one file: "FileName" names it, and the data-update
/// counter "UpdData" (DesignVar) hooks the object's reading step into the
/// evaluation of the model: evaluating the counter calls UpdateData, and
/// every value computed from the file depends on the counter.
class VynDataFileBase : public VynFolder {
  VYN_RUNTIME_CLASS(VynDataFileBase)

  /// Creates "UpdData" (0, Denied, DesignVar, System) and "FileName"
  /// (Obligatory, DesignVar); the counter depends on the file name and is
  /// computed by UpdateData.
  VynDataFileBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDataFileBase() override;

  VynIntVar* GetUpdData() const { return updData_; }
  VynFileVar* GetFileName() const { return fileName_; }
  /// The counter's current number (0 before the first update).
  int32_t GetUpdDataCount() const;

  /// The update callback of "UpdData": adds one to the counter. Readers
  /// override it to (re)read their file first.
  virtual void UpdateData();

 private:
  VynIntVar* updData_ = nullptr;
  VynFileVar* fileName_ = nullptr;
};

/// A matrix member of open shape, created in the declaration's owner with
/// its rule, moment and appearance, stamped with the VynMatrix record.
VynMatrix* NewMatrixMember(const AMemberDeclaration& declaration);

/// The state of one CollectObjectsOfClassInTree walk; several walks may
/// share one collector to gather a union without duplicates.
struct AClassCollector {
  std::vector<VynObject*> result;
  std::unordered_set<const VynObject*> added;
  std::unordered_set<const VynObject*> visited;
};

/// Appends to collector.result every object below root whose class is-a
/// wanted, depth first in member order (pre-order), each object once.
/// References are followed to their targets; every folder is entered once,
/// so reference cycles end. The root itself is never tested.
void CollectObjectsOfClassInTree(VynFolder* root, const VynRuntimeClass* wanted, AClassCollector& collector);

/// The values below root (see CollectObjectsOfClassInTree); count reserves
/// room in the result when given.
std::vector<VynValue*> CollectValuesInTree(VynFolder* root, std::optional<size_t> count = std::nullopt);
/// The output files below root, in the order the study drives them.
std::vector<VynOutputFileBase*> CollectOutputFilesInTree(VynFolder* root, std::optional<size_t> count = std::nullopt);
