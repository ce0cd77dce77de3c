#pragma once
/// One application's scene: the container with the graph of the loaded
/// model, built on first request, and the runs of the model's camera
/// recorders. The standard application reaches it through ASceneSession
/// (VynStd/SceneGraphServices.h).

#include <memory>
#include <string>
#include <vector>

#include "VynStd/SceneGraphServices.h"

class VynCamRecorder;
class VynStdApp;

namespace asg {

class CamRecorderRun;

class SceneSession : public ASceneSession {
 public:
  explicit SceneSession(VynStdApp& app);
  ~SceneSession() override;

  void StartRecorderRuns(const std::vector<VynCamRecorder*>& recorders) override;
  void Close() override;
  void UpdateStep(bool viewersWantRefresh) override;
  ASGContainer* GetModelViewGraph() override;
  bool IsModelViewGraphCreated() const override { return graphCreated_; }
  ASGContainer* GetContainer() const override { return container_.get(); }
  void ApplyModelView(VynModelViewDefinition& definition, int32_t view) override;
  void ApplyProjectModelView(VynProjectModelViewDefinition& definition, int32_t view) override;
  int32_t TakeViewState() override;

  const std::vector<std::unique_ptr<CamRecorderRun>>& GetRuns() const { return runs_; }

 private:
  /// The recorder loop of one step, under the container's lock when there
  /// is a container.
  void RecordStep();
  void Record(CamRecorderRun& run);
  void DropContainer();

  VynStdApp& app_;
  std::unique_ptr<ASGContainer> container_;
  bool graphCreated_ = false;
  std::vector<std::unique_ptr<CamRecorderRun>> runs_;
  /// The main file of the model the last built graph showed.
  std::string lastModelName_;
};

/// The text after the last "." of the file name's last path component; the
/// whole component when it has none, and "" when its only "." leads it.
std::string ImageExtensionOf(const std::string& fileName);

}  // namespace asg
