#pragma once
/// BVH motion output: the skeleton of a BVH input written back with the
/// motion a mechanical study computes. The hierarchy text is the input's;
/// after every recorded step one frame of all joints' channel values,
/// converted back to the file's units, is appended and the header's frame
/// count and frame time follow. Steps of varying length cannot be stored in
/// one BVH motion section: the header then lists every run of equal steps.

#include <cstdint>
#include <iosfwd>
#include <utility>
#include <vector>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/OutputFile.h"

class VynInputBVH;
class VynMechStudyBase;
class VynObjectPtrVar;
class VynSwitchVar;

class VynOutputBVH : public VynOutputFile {
  VYN_RUNTIME_CLASS(VynOutputBVH)

  VynOutputBVH(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynOutputBVH() override;

  /// The joints' channel values as columns, each channel with the inverse
  /// of the input's scaling; the frame bookkeeping starts again.
  void BuildValueList(VynStudy* study, VynOperation* operation) override;
  bool HeaderNeedsRewrite() const override;
  void WriteHeader(std::ostream& os) override;
  void WriteRow(std::ostream& os) override;
  void WriteEnd(std::ostream& os) override;

 private:
  void WriteFrame(std::ostream& os) const;
  void CountFrame();

  VynObjectPtrVar* bvhReader_;
  VynSwitchVar* bvhFormat_;

  bool bvhMode_ = true;
  VynInputBVH* input_ = nullptr;
  VynMechStudyBase* mechStudy_ = nullptr;
  int64_t runFrames_ = 0;
  double frameTime_ = 0.0;
  double lastTime_ = 0.0;
  int64_t framesWritten_ = 0;
  /// The finished runs: frame time and frame count.
  std::vector<std::pair<double, int64_t>> finishedRuns_;
};
