#pragma once
/// The run of one camera recorder over one loaded model: the picture it
/// asks for and the renderer that makes its pictures, made the first time
/// the recorder triggers. A renderer that cannot be made is reported once
/// and not tried again before the next load.

#include <memory>
#include <string>

#include "scene/RecorderRenderer.h"

class VynCamRecorder;

namespace asg {

class CamRecorderRun {
 public:
  /// recorder is not owned; format comes from its pxWidth, pxHeight and
  /// AntiAlias.
  CamRecorderRun(VynCamRecorder* recorder, const RecorderImageFormat& format);
  ~CamRecorderRun();
  CamRecorderRun(const CamRecorderRun&) = delete;
  CamRecorderRun& operator=(const CamRecorderRun&) = delete;

  /// The first call makes the renderer through the installed factory over
  /// container and shows the container's graph in it; when that fails it
  /// reports so on the recorder. Later calls answer the first call's result.
  bool EnsureRenderer(ASGContainer* container);
  /// Renders and writes one picture; "" when written or when there is no
  /// renderer, else the renderer's failure text.
  std::string RenderImage(ASGContainer* container, ASG::ASGView& view, const std::string& fileName,
                          const std::string& extension);

  VynCamRecorder* GetRecorder() const { return recorder_; }
  const RecorderImageFormat& GetFormat() const { return format_; }
  bool IsTried() const { return tried_; }
  bool IsUsable() const { return usable_; }
  ARecorderRenderer* GetRenderer() const { return renderer_.get(); }

 private:
  VynCamRecorder* recorder_;
  RecorderImageFormat format_;
  std::unique_ptr<ARecorderRenderer> renderer_;
  bool tried_ = false;
  bool usable_ = false;
};

/// The message a recorder gets when its renderer cannot be made.
extern const char* const kNoRendererText;

}  // namespace asg
