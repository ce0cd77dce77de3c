#pragma once
/// The scene nodes of the drag-widget drawings: each owns its manipulator
/// widget, places it at the pose of the drawing's RefFrame every scene
/// update, shows the model value the widget edits (the Target) through it,
/// and holds the widget's parts and indicators as children.

#include <array>
#include <cstdint>

#include "scene/ASGDrawObject.h"

class VynDrawWidgetBase;
class VynDrawWidgetLin;
class VynDrawWidgetRot;
class VynMat33;
class VynVec3;

namespace asg {

class ASGRotateWidget;
class ASGTranslateWidget;

class ASGDrawWidget : public ASGDrawObject {
 public:
  /// largest, smallest: the drawing's MaxDrawSize and MinDrawSize.
  ASGDrawWidget(ASGContainer* container, ASGCompositeObject* parent, VynDrawWidgetBase* widget, double largest,
                double smallest, bool creationFlag, bool groupFlag);
  ~ASGDrawWidget() override;

  /// Skipped inside a refresh that is not full: a moving widget changes no
  /// material, and pushing the same one into every ring, arrow and handle
  /// at each step would cost more than the whole refresh of the widget.
  void ReapplyMaterial() override;

  VynDrawWidgetBase* GetScriptWidget() const { return scriptWidget_; }

 protected:
  /// The drawing's own refresh, its material pushed again only when full.
  void UpdateDrawing(bool full, bool flag2, bool flag3);

 public:
  double GetLargestSize() const { return largest_; }
  double GetSmallestSize() const { return smallest_; }

 private:
  VynDrawWidgetBase* scriptWidget_;
  double largest_;
  double smallest_;
  bool keepMaterial_ = false;
};

/// Entry i of an axis list is i when axis i (x, y, z) is on, else -1.
using WidgetAxisList = std::array<int32_t, 3>;

class ASGDrawWidgetRot : public ASGDrawWidget {
 public:
  ASGDrawWidgetRot(ASGContainer* container, ASGCompositeObject* parent, VynDrawWidgetRot* widget, double largest,
                   double smallest, bool creationFlag, bool groupFlag);
  ~ASGDrawWidgetRot() override;
  /// The pose of the RefFrame and the Target's rotation or angles, when
  /// full or a widget moved; then the drawing's own refresh.
  void Update(bool full, bool flag2, bool flag3) override;
  /// A free-mode widget with every ring, for nodes made without one.
  bool LazyBuild() override;
  /// axisMode: one angle per ring (kinds 0 x, 1 y, 2 z, other: none)
  /// rather than one free rotation. The visibility is not used.
  virtual bool CreateWidget(bool visible, const WidgetAxisList& axes, bool axisMode, int32_t kind1, int32_t kind2,
                            int32_t kind3);
  virtual ASGRotateWidget* GetWidget() const { return widget_; }
  /// The RelPos value; null when it is none.
  virtual void SetRelPos(VynVec3* relPos) { relPos_ = relPos; }

 private:
  ASGRotateWidget* widget_ = nullptr;
  VynDrawWidgetRot* rot_;
  VynVec3* relPos_ = nullptr;
};

class ASGDrawWidgetLin : public ASGDrawWidget {
 public:
  ASGDrawWidgetLin(ASGContainer* container, ASGCompositeObject* parent, VynDrawWidgetLin* widget, double largest,
                   double smallest, bool creationFlag, bool groupFlag);
  ~ASGDrawWidgetLin() override;
  /// The pose of the RefFrame, RelRotMat, RelPos and the Target point, when
  /// full or a widget moved; then the drawing's own refresh.
  void Update(bool full, bool flag2, bool flag3) override;
  /// A widget with every part, for nodes made without one.
  bool LazyBuild() override;
  /// The visibility is not used.
  virtual bool CreateWidget(bool visible, const WidgetAxisList& axes);
  virtual ASGTranslateWidget* GetWidget() const { return widget_; }
  /// The RelRotMat value; null when it is none.
  virtual void SetRelRotMat(VynMat33* relRotMat) { relRotMat_ = relRotMat; }
  /// The RelPos value; null when it is none.
  void SetRelPos(VynVec3* relPos) { relPos_ = relPos; }

 private:
  ASGTranslateWidget* widget_ = nullptr;
  VynDrawWidgetLin* lin_;
  VynMat33* relRotMat_ = nullptr;
  VynVec3* relPos_ = nullptr;
};

}  // namespace asg
