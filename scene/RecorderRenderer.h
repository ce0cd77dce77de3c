#pragma once
/// How a camera recorder turns its camera's view into an image file. Each
/// recorder run of a loaded model gets one renderer, made on the first step
/// its recorder triggers and kept until the model is closed. The offscreen
/// renderer implements it; tests install a fake through the factory, so the
/// recorder loop runs without a graphics context.

#include <functional>
#include <memory>
#include <string>

namespace ASG {
struct ASGView;
}

namespace asg {

class ASGContainer;

/// The picture a recorder run asks for.
struct RecorderImageFormat {
  /// Pixels, at least 1 each.
  int width = 1;
  int height = 1;
  /// Multisampling samples, 0 to 16.
  int samples = 0;
  /// RGBA pictures; RGB without.
  bool alpha = false;
};

class ARecorderRenderer {
 public:
  virtual ~ARecorderRenderer() = default;
  /// Makes the context, frame buffer and image; false when none can be made
  /// (the run then reports it once and renders nothing until the next load).
  virtual bool Create() = 0;
  /// Asked before Create: the text of a refusal when the picture's size is
  /// more than the renderer's context can hold (its largest viewport or
  /// render buffer), else an empty text. The run reports a refusal once and
  /// renders nothing until the next load.
  virtual std::string RefuseSize() { return {}; }
  /// Shows the container's graph (building its root node once). Called once,
  /// after Create succeeded.
  virtual void AttachScene(ASGContainer* container) = 0;
  /// Renders view (filled by the recorder's camera; its viewport is set here
  /// to the picture's size) and writes the picture to fileName in the format
  /// the extension names ("png", "jpg", ... in any case). An empty text when
  /// the picture was written or nothing could be rendered (rendering errors
  /// go to the log); else the failure text for the recorder's message.
  virtual std::string RenderImage(ASG::ASGView& view, const std::string& fileName, const std::string& extension) = 0;
};

/// Makes the renderer of one recorder run; container is the scene the run
/// shows (graph built).
using RecorderRendererFactory =
    std::function<std::unique_ptr<ARecorderRenderer>(const RecorderImageFormat& format, ASGContainer* container)>;

/// The factory recorder runs use; none installed: every run fails to make
/// its renderer and reports it.
const RecorderRendererFactory& GetRecorderRendererFactory();
/// Installs a factory (an empty one removes it); returns the one it replaces.
RecorderRendererFactory SetRecorderRendererFactory(RecorderRendererFactory factory);

}  // namespace asg
