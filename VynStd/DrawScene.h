#pragma once
/// The drawing-object collection: the drawings below one root folder, driven
/// as a group through their geometry interface (collect, update after a
/// load, refresh, and the box of everything drawn); and the typed subtree
/// collectors of layers and standard model-view definitions.

#include <cstdint>
#include <string>
#include <vector>

namespace asg {
class ASGContainer;
}

class ADrawObject;
class VynDrawObject;
class VynFolder;
class VynObject;

class ADrawScene {
 public:
  ADrawScene() = default;
  virtual ~ADrawScene() = default;

  /// True when the model name is set and equals the loaded main file.
  virtual bool IsForCurrentModel() const;
  /// The root (when it is a drawing) and every drawing below it, depth
  /// first in member order. Nothing without a root.
  virtual void Collect();
  virtual void Clear();
  /// Collects when the list is not current, then updates every drawing.
  virtual void Update();
  virtual void PreUpdate();
  /// Only while a model is loaded.
  virtual void PostUpdate();
  /// The union of the boxes of the drawings whose Visible is On; boxes with
  /// a NaN are skipped. A degenerate or empty union falls back to the model
  /// node's box when the collection has a container with a built graph;
  /// without any visible drawing the box stays inverted (max -1e10, min
  /// 1e10). Always true.
  virtual bool GetBoundingBox(double max[3], double min[3]);

  void SetRoot(VynFolder* root) { root_ = root; }
  VynFolder* GetRoot() const { return root_; }
  /// The container of the application that owns this collection; its model
  /// node gives the fallback box. Not owned; null for other collections.
  void SetContainer(asg::ASGContainer* container) { container_ = container; }
  bool IsCollected() const { return collected_; }
  const std::vector<VynDrawObject*>& GetDrawObjects() const { return drawObjects_; }
  void SetModelName(const std::string& name) { modelName_ = name; }

 private:
  VynFolder* root_ = nullptr;
  asg::ASGContainer* container_ = nullptr;
  bool collected_ = false;
  std::vector<VynDrawObject*> drawObjects_;
  std::string modelName_;
};

/// Every VynObjectLayer below root, depth first in member order.
void CollectObjectLayers(const VynFolder* root, std::vector<VynObject*>& list);
/// Every VynStandardModelViewDefinition below root, the same way.
void CollectStandardModelViewDefinitions(const VynFolder* root, std::vector<VynObject*>& list);
