#pragma once
/// A point of a BVH input's stick-figure model whose motion the input
/// records frame by frame: raw positions, filtered positions and a function
/// that interpolates the filtered ones over time.

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/StdPlaceholders.h"

class VynFunInterpol;
class VynObjectPtrVar;
class VynOutputFloat;

class VynVirtualMarkerBVH : public VynOprData {
  VYN_RUNTIME_CLASS(VynVirtualMarkerBVH)

  VynVirtualMarkerBVH(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynVirtualMarkerBVH() override;

  VynObjectPtrVar* GetRefFramePtr() const { return refFramePtr_; }
  VynOutputFloat* GetPos() const { return pos_; }
  VynOutputFloat* GetPosFiltered() const { return posFiltered_; }
  VynFunInterpol* GetPosInterpol() const { return posInterpol_; }

 private:
  VynObjectPtrVar* refFramePtr_;
  VynOutputFloat* pos_;
  VynOutputFloat* posFiltered_;
  VynFunInterpol* posInterpol_;
};
