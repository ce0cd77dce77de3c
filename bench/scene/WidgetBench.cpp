// Drag widgets in the scene. The refresh of 20 drag-widget nodes (10 rotate
// on matrix targets, 10 translate on points, with their rings, arrows,
// handles and indicators) once the
// container's widget-moved flag is set, which it stays after the first drag
// step: target 40 us for all 20. One drag step of a point widget with its
// write-back into a VynVec3 target, the operation's run left out (the
// program's run is a stub here): target 3 us and no allocation. The
// "allocations" counter is the number of heap allocations per iteration.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/OperationHost.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/DrawWidget.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/OpGeneral.h"
#include "bench/VynStd/BenchRoots.h"
#include "bench/math/CountingMalloc.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/ASGDrawWidget.h"
#include "scene/ASGManipulators.h"
#include "scene/ASGWidgetParts.h"

using osmira::bench::gAllocations;

namespace {

constexpr int kWidgets = 20;

AMemberAttributes Attributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal);
}

void CountAllocations(benchmark::State& state, int64_t before) {
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}

// Selects and allows every run; the run itself does nothing.
class StubHost : public AOperationHost {
 public:
  StubHost() { SetOperationHost(this); }
  ~StubHost() override { SetOperationHost(nullptr); }
  int32_t SelectOperation(IOsmira::I2VynObject*) override { return 0; }
  bool CanRunOperation() override { return true; }
  int32_t RunOperation() override { return 1; }
};

template <class T>
T* NewObj(VynFolder* owner, const char* name) {
  auto* object = new T(owner, ACollectedStr::Get(name), Attributes());
  object->SetRuntimeClass(T::RuntimeClass());
  return object;
}

VynValue* MemberOf(VynFolder* folder, const char* name) {
  return dynamic_cast<VynValue*>(folder->FindMemberByName(ACollectedStr::Get(name)));
}

void PointTo(VynValue* pointer, VynObject* object) {
  static_cast<TObjectPtrData*>(pointer->GetData()->GetElements())[0].object = object;
  pointer->SetCodeInitialisationKind(3);
}

void BM_WidgetSceneUpdate(benchmark::State& state) {
  fnbench::Roots roots;
  VynFolder model(nullptr, ACollectedStr::Get("Main"), Attributes());
  asg::ASGContainer container;
  container.SetCurrentView(2);
  asg::InteractiveView view;
  view.eye = {3, 2, 1};
  view.sizeFactor = 1.0;
  container.SetInteractiveView(view);
  asg::ASGComposite root(&container, nullptr, false, false);
  for (int k = 0; k < kWidgets; ++k) {
    const std::string name = "W" + std::to_string(k);
    if (k % 2 == 0) {
      auto* target = NewObj<VynMat33>(&model, (name + "Turn").c_str());
      for (int i = 0; i < 9; ++i) target->GetData()->SetDouble(i % 4 == 0 ? 1.0 : 0.0, i);
      auto* script = NewObj<VynDrawWidgetRot>(&model, name.c_str());
      PointTo(MemberOf(script, "Target"), target);
      auto* node = new asg::ASGDrawWidgetRot(&container, &root, script, 1.0, 0.0, false, false);
      node->SetLinkedObject(script);
      node->CreateWidget(true, {0, 1, 2}, false, 3, 3, 3);
      root.AddChild(node);
    } else {
      auto* target = NewObj<VynVec3>(&model, (name + "Point").c_str());
      for (int i = 0; i < 3; ++i) target->GetData()->SetDouble(0.1 * k, i);
      auto* script = NewObj<VynDrawWidgetLin>(&model, name.c_str());
      PointTo(MemberOf(script, "Target"), target);
      auto* node = new asg::ASGDrawWidgetLin(&container, &root, script, 1.0, 0.0, false, false);
      node->SetLinkedObject(script);
      node->CreateWidget(true, {0, 1, 2});
      root.AddChild(node);
    }
  }
  root.GetNode();
  root.Update(true, true, true);
  container.SetFullUpdate(false);
  container.SetWidgetMoved(true);
  root.Update(false, false, false);
  const int64_t before = gAllocations.load();
  for (auto _ : state) root.Update(false, false, false);
  CountAllocations(state, before);
  root.DeleteChildren();
}
BENCHMARK(BM_WidgetSceneUpdate);

void BM_DragStepWriteBack(benchmark::State& state) {
  fnbench::Roots roots;
  StubHost host;
  VynFolder model(nullptr, ACollectedStr::Get("Main"), Attributes());
  auto* target = NewObj<VynVec3>(&model, "Point");
  for (int i = 0; i < 3; ++i) target->GetData()->SetDouble(0.0, i);
  auto* operation = NewObj<VynOperationDummy>(&model, "Op");
  auto* script = NewObj<VynDrawWidgetLin>(&model, "Drag");
  PointTo(MemberOf(script, "Target"), target);
  PointTo(MemberOf(script, "Operation"), operation);
  fnparam::SetEnumValue(MemberOf(script, "UpdateEvent"), 1001);

  asg::ASGContainer container;
  asg::ASGComposite owner(&container, nullptr, false, false);
  auto* widget = new asg::ASGTranslateWidget(&container, &owner, asg::TranslateWidgetConfig{}, 1.0, 0.0);
  owner.AddWidget(widget);
  widget->AddObserver(script);
  widget->SetActivePart(widget->GetPart(0));
  widget->BeginDrag({0, 0, 0});
  osg::Vec3d point(0, 0, 0);
  // The first write sizes the buffers that later writes reuse.
  point = widget->Drag(point, point + osg::Vec3d(1e-3, 0, 0));
  const double x0 = target->GetData()->GetDoubleData()[0];
  const int64_t before = gAllocations.load();
  for (auto _ : state) {
    point = widget->Drag(point, point + osg::Vec3d(1e-3, 2e-4, 0));
    benchmark::DoNotOptimize(point);
  }
  CountAllocations(state, before);
  // 1 when every step reached the target.
  state.counters["writes"] =
      benchmark::Counter((target->GetData()->GetDoubleData()[0] - x0) / 1e-3, benchmark::Counter::kAvgIterations);
  widget->EndDrag(point);
}
BENCHMARK(BM_DragStepWriteBack);

}  // namespace
