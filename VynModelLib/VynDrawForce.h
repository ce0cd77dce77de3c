#pragma once
/// Force drawings. VynDrawForce is the viewForce every force carries: an
/// arrow for the total force and one for the moment at each of the force's
/// frames, and optionally one pair per force component. Its members, where
/// the model assigns them, override the scene's force-drawing settings for
/// this force alone. VynDrawForceSurface shows the contact lines and
/// connector lines a surface contact computes at each step.

#include <array>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/DrawObject.h"

class VynForceBase;
class VynForceSurfaceContact;
class VynRGB;
class VynSwitchVar;
class VynVar;

class VynDrawForce : public VynDrawObject {
  VYN_RUNTIME_CLASS(VynDrawForce)

  VynDrawForce(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynDrawForce() override;

  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// Both corners at the force's first frame; a force without frames leaves
  /// the box as it is.
  void GetBoundingBox(double min[3], double max[3]) override;

  VynForceBase* GetForce() const { return force_; }

  VynSwitchVar* GetShowTotalForces() const { return showTotal_; }
  VynSwitchVar* GetShowComponentForces() const { return showComponents_; }
  VynVar* GetForceScale() const { return forceScale_; }
  VynVar* GetComponentScale() const { return componentScale_; }
  VynVar* GetMomentToForceScale() const { return momentToForceScale_; }
  VynVar* GetMaximumForceLength() const { return maximumLength_; }
  VynVar* GetMinimumForceLength() const { return minimumLength_; }
  VynRGB* GetReactionForceColor() const { return reactionColour_; }
  VynRGB* GetAppliedForceColor() const { return appliedColour_; }
  VynSwitchVar* GetScaleToView() const { return scaleToView_; }

 private:
  VynForceBase* force_;
  VynSwitchVar* showTotal_;
  VynSwitchVar* showComponents_;
  VynVar* forceScale_;
  VynVar* componentScale_;
  VynVar* momentToForceScale_;
  VynVar* maximumLength_;
  VynVar* minimumLength_;
  VynRGB* reactionColour_;
  VynRGB* appliedColour_;
  VynSwitchVar* scaleToView_;
};

class VynDrawForceSurface : public VynDrawObject {
  VYN_RUNTIME_CLASS(VynDrawForceSurface)

  VynDrawForceSurface(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynDrawForceSurface() override;

  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// The owner when it is a surface contact, else none.
  virtual VynForceSurfaceContact* GetContactForce() const;

  std::array<double, 3> GetSurf1RGB() const;
  std::array<double, 3> GetSurf2RGB() const;
  std::array<double, 3> GetMasterSlaveConnectorRGB() const;
  std::array<double, 3> GetSlaveMasterConnectorRGB() const;
  VynSwitchVar* GetMasterSlaveConnectorLine() const { return masterSlave_; }
  VynSwitchVar* GetSlaveMasterConnectorLine() const { return slaveMaster_; }

 private:
  VynFolder* owner_;
  VynRGB* surf1_;
  VynRGB* surf2_;
  VynSwitchVar* masterSlave_;
  VynSwitchVar* slaveMaster_;
  VynRGB* masterSlaveRGB_;
  VynRGB* slaveMasterRGB_;
};
