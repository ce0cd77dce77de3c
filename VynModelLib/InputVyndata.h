#pragma once
/// A model's input of an object-tree file: while the model is constructed,
/// the file's saved tree is built below the object as new folders and
/// variables, before the model's identifiers are linked.

#include <cstdint>
#include <memory>
#include <string>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/DataFileBase.h"

class CHDF_VynObject;

class VynInputVYNDATA : public VynDataFileBase {
  VYN_RUNTIME_CLASS(VynInputVYNDATA)

  VynInputVYNDATA(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynInputVYNDATA() override;

  /// FileName must be known now: it is evaluated at once and the file read.
  void AfterCreate() override;
  /// Reads the file once; a missing or unknown file is reported and the
  /// model goes on without the data, a failed read stops the load.
  void Read();
  /// At the constants: a file that did not open is reported, now that the
  /// message can give the object's place in the model.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;

 private:
  std::unique_ptr<CHDF_VynObject> layout_;
  /// The file that did not open while the tree was built; empty when none.
  std::string unopenedFile_;
  TEvaluationMoment moment_ = AMemberAttributes::SysConst;
};
