#pragma once
/// The drawing of a kinematic measure: a label that can carry the measure's
/// current values, label lines to its frames and, by the measure's class,
/// an illustration (arrow for linear measures, line for driver markers,
/// angle wedges for rotational measures of axes angles). The drawing only
/// holds the settings; its scene node reads them.

#include <array>
#include <string>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/DrawObject.h"

class VynFloat;
class VynIntVar;
class VynKinMeasureBase;
class VynObjectPtrVar;
class VynRGB;
class VynStringVar;
class VynStyleNumeric2;
class VynSwitchVar;
class VynVar;

class VynDrawKinMeasure : public VynDrawObject {
  VYN_RUNTIME_CLASS(VynDrawKinMeasure)

  VynDrawKinMeasure(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynDrawKinMeasure() override;

  /// At RuntimeVar: ShowLabelLines follows Label unless the model sets it.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// At DesignVar: RefIllustration, then RefLabel, when the model sets them.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// The pose of the frame RefIllustration names, else the origin.
  std::array<double, 3> GetDefaultPosition() const override;
  std::array<double, 4> GetDefaultOrientation() const override;
  /// Size about the measure's first frame; nothing without one.
  void GetBoundingBox(double min[3], double max[3]) override;

  VynKinMeasureBase* GetMeasure() const { return measure_; }
  /// The measure's RefFrames entry as a 3-D object with a position; null for
  /// an index outside the list, a null entry or another object.
  Vyn3DObject* GetMeasureFrame(int32_t index) const;

  std::array<double, 3> GetRGB1() const;
  std::array<double, 3> GetRGB2() const;
  std::array<double, 3> GetRGB3() const;
  std::array<double, 3> GetRGB4() const;
  VynSwitchVar* GetLabel() const { return label_; }
  double GetSizeValue() const;
  VynSwitchVar* GetLine() const { return line_; }
  VynStringVar* GetText() const { return text_; }
  std::string GetTextValue() const;
  double GetTextSizeValue() const;
  VynSwitchVar* GetShowIllustration() const { return showIllustration_; }
  VynSwitchVar* GetShowLabelLines() const { return showLabelLines_; }
  VynSwitchVar* GetShowValue() const { return showValue_; }
  VynSwitchVar* GetShowLabelBorder() const { return showLabelBorder_; }
  VynObjectPtrVar* GetIllustrationPositionOffset() const { return illustrationPositionOffset_; }
  VynObjectPtrVar* GetIllustrationRotationOffset() const { return illustrationRotationOffset_; }
  int32_t GetRefIllustration() const;
  int32_t GetRefLabel() const;
  VynObjectPtrVar* GetLabelPositionOffset() const { return labelPositionOffset_; }
  VynFloat* GetValueScaling() const { return valueScaling_; }
  VynStyleNumeric2* GetValueStyle() const { return valueStyle_; }

  /// The 3 values the pointer member's VynVec3 holds when the model sets it.
  bool ReadOffsetVector(const VynObjectPtrVar* member, double out[3]) const;
  /// The 9 values of the VynMat33 the member points to when the model sets it.
  bool ReadOffsetMatrix(const VynObjectPtrVar* member, double out[9]) const;

 private:
  void CheckFrameIndex(const VynIntVar* member, const char* text) const;

  VynKinMeasureBase* measure_;
  VynRGB* rgb_[4];
  VynSwitchVar* label_;
  VynVar* size_;
  VynSwitchVar* line_;
  VynStringVar* text_;
  VynVar* textSize_;
  VynSwitchVar* showIllustration_;
  VynSwitchVar* showLabelLines_;
  VynSwitchVar* showValue_;
  VynSwitchVar* showLabelBorder_;
  VynObjectPtrVar* illustrationPositionOffset_;
  VynObjectPtrVar* illustrationRotationOffset_;
  VynIntVar* refIllustration_;
  VynIntVar* refLabel_;
  VynObjectPtrVar* labelPositionOffset_;
  VynFloat* valueScaling_;
  VynStyleNumeric2* valueStyle_;
};
