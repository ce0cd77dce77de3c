#pragma once
/// Drag widgets: drawings the scene shows as manipulators. A drag in a model
/// view is written back into the widget's target value, and the widget's
/// operation runs, so the model reacts to the drag. VynDrawWidgetRot writes
/// a rotation matrix (a VynMat33 target) or up to three independent angles
/// (another VynFloat); VynDrawWidgetLin adds the dragged displacement to a
/// VynVec3. The manipulator reaches a widget through its observer part
/// (WidgetManipulator.h); the selection and the run of the operation go
/// through the operation host.

#include <array>
#include <cstdint>
#include <memory>

#include "VynScript/EnumValue.h"
#include "VynStd/DrawObject.h"
#include "VynStd/WidgetManipulator.h"

class VynFloat;
class VynFloatVar;
class VynMat33;
class VynObjectPtrVar;
class VynSwitch;
class VynValue;
class VynVec3;

/// Off (0), OnMouseDrag (1001), OnMouseRelease (1002), OnOK (3): when a
/// drag is written back.
class VynUpdateEventType : public VynEnumVar {
  VYN_RUNTIME_CLASS(VynUpdateEventType)

  VynUpdateEventType(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynUpdateEventType() override;
  VynEnumState* const* GetStates() const override;
};

/// x (0), y (1), z (2).
class VynWidgetAxis : public VynEnum {
  VYN_RUNTIME_CLASS(VynWidgetAxis)

  VynWidgetAxis(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynWidgetAxis() override;
  VynEnumState* const* GetStates() const override;
};

/// Operation, UpdateEvent, MaxDrawSize and MinDrawSize; armed once its
/// operation is selected for running.
class VynDrawWidgetBase : public VynDrawObject, public asg::ASGObserver {
  VYN_RUNTIME_CLASS(VynDrawWidgetBase)

  VynDrawWidgetBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawWidgetBase() override;

  /// Selects the operation for running and waits up to 50 x 20 ms until
  /// running it is allowed; true (and armed) when it is.
  virtual bool StartOperation();
  /// Runs the selected operation when that is allowed now; else false.
  virtual int32_t RunOperation();
  virtual double GetMaxDrawSize() const;
  virtual double GetMinDrawSize() const;

  /// The node of the widget's setup, with the member folders' nodes.
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// The pose of the RefFrame object; the origin without one.
  std::array<double, 3> GetDefaultPosition() const override;
  std::array<double, 4> GetDefaultOrientation() const override;

  /// What the node and its manipulator start with; the widget classes say.
  virtual asg::AWidgetNodeSetup GetNodeSetup() const { return asg::AWidgetNodeSetup{}; }

  bool IsArmed() const { return armed_; }
  /// The UpdateEvent state value.
  int32_t GetUpdateEvent() const;

 protected:
  /// Element 0 of the pointer, a reference followed; null for none.
  static VynObject* PointedObject(const VynObjectPtrVar* pointer);
  template <class T>
  static T* PointedAs(const VynObjectPtrVar* pointer) {
    VynObject* object = PointedObject(pointer);
    return object && object->IsKindOf(T::RuntimeClass()) ? static_cast<T*>(object) : nullptr;
  }
  /// Entry i is i when element i of AxisOnOff is On, else -1.
  static std::array<int32_t, 3> EnabledAxes(const VynSwitch* axisOnOff);
  /// The setup's fields every widget fills.
  asg::AWidgetNodeSetup BaseSetup(bool rotation, const VynSwitch* axisOnOff) const;
  /// The warning about broken symbolic dependencies, or the error that the
  /// target cannot be set (nonEditable), both about the Target member.
  void CheckTargetSettable(const VynValue* target, const VynObjectPtrVar* about, const char* nonEditable) const;
  /// Armed (starting the operation when not yet) and allowed to run now.
  bool ReadyToWrite();
  void Disarm() { armed_ = false; }
  VynObjectPtrVar* NewPointer(const char* name, TInitialisation initialisation, const VynRuntimeClass* accepted);
  VynSwitch* NewAxisOnOff();

  VynObjectPtrVar* refFrame_ = nullptr;

 private:
  VynObjectPtrVar* operation_;
  VynUpdateEventType* updateEvent_;
  VynFloatVar* maxDrawSize_;
  VynFloatVar* minDrawSize_;
  bool armed_ = false;
};

/// RefFrame, Target (VynMat33 or VynFloat), RelPos, Axis1..3, AxisOnOff.
class VynDrawWidgetRot : public VynDrawWidgetBase {
  VYN_RUNTIME_CLASS(VynDrawWidgetRot)

  VynDrawWidgetRot(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawWidgetRot() override;

  /// At DesignVar: the target must be settable and hold a value per
  /// defined axis; axes are defined in order; AxisOnOff has 3 elements.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  asg::AWidgetNodeSetup GetNodeSetup() const override;
  /// Press arms, drag or release writes back as UpdateEvent says.
  void Notify(asg::ASGSubject* subject) override;

  /// A matrix target turns by the drag (new = old * drag); a float target
  /// gains the angle dragged about an axis. Then the operation runs and the
  /// drag is handed back. False when nothing was written.
  virtual bool ApplyDrag(asg::AWidgetManipulator& manipulator);
  virtual VynMat33* GetTargetMatrix() const;
  virtual VynFloat* GetTargetFloat() const;

 private:
  VynObjectPtrVar* target_;
  VynObjectPtrVar* relPos_;
  VynWidgetAxis* axes_[3];
  VynSwitch* axisOnOff_;
};

/// RefFrame, Target (VynVec3), RelPos, RelRotMat, AxisOnOff.
class VynDrawWidgetLin : public VynDrawWidgetBase {
  VYN_RUNTIME_CLASS(VynDrawWidgetLin)

  VynDrawWidgetLin(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawWidgetLin() override;

  /// At Const: the target must be settable.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  asg::AWidgetNodeSetup GetNodeSetup() const override;
  /// Press arms, drag or release writes back as UpdateEvent says; every
  /// release disarms.
  void Notify(asg::ASGSubject* subject) override;

  /// Adds the drag (turned by RelRotMat when defined) to the target, runs
  /// the operation and hands the drag back. False when nothing was written.
  virtual bool ApplyDrag(asg::AWidgetManipulator& manipulator, bool dragging);
  virtual VynVec3* GetTargetVector() const;

 private:
  VynObjectPtrVar* target_;
  VynObjectPtrVar* relPos_;
  VynObjectPtrVar* relRotMat_;
  VynSwitch* axisOnOff_;
  // The new target value is built here, so a drag step allocates nothing.
  std::unique_ptr<AData> edited_;
};
