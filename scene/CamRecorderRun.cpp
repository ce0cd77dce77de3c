/*
 * Makes one recorder's renderer on demand and hands it the picture requests. RenderImage goes
 * through EnsureRenderer, which takes a renderer from the process-wide factory, asks it about the
 * size, creates it and attaches the scene, in that order. The factory must be installed before the
 * first picture, because the outcome of that one try is kept.
 */
#include "scene/CamRecorderRun.h"

#include "VynScript/ObjectMessages.h"
#include "VynStd/CamRecorder.h"

namespace asg {

const char* const kNoRendererText =
    "Framebuffer Object graphics context could not be created. This VynCamRecorder will not export images. Pictures "
    "need an X display with OpenGL, such as Xvfb with Mesa.";

namespace {

RecorderRendererFactory& Factory() {
  static RecorderRendererFactory factory;
  return factory;
}

}  // namespace

const RecorderRendererFactory& GetRecorderRendererFactory() { return Factory(); }

RecorderRendererFactory SetRecorderRendererFactory(RecorderRendererFactory factory) {
  // The old factory is moved out before the new one is moved in, so the caller can put it back
  // later.
  RecorderRendererFactory previous = std::move(Factory());
  Factory() = std::move(factory);
  return previous;
}

CamRecorderRun::CamRecorderRun(VynCamRecorder* recorder, const RecorderImageFormat& format)
    : recorder_(recorder), format_(format) {}

CamRecorderRun::~CamRecorderRun() = default;

bool CamRecorderRun::EnsureRenderer(ASGContainer* container) {
  if (tried_) return usable_;
  // Set before any work, so every way out below counts as the one try, a refused size included.
  tried_ = true;
  if (const RecorderRendererFactory& factory = Factory()) {
    std::unique_ptr<ARecorderRenderer> renderer = factory(format_, container);
    // A picture larger than the context holds would be rendered past its
    // buffers, or take gigabytes a step: it is refused before anything is
    // made for it.
    if (const std::string refusal = renderer ? renderer->RefuseSize() : std::string(); !refusal.empty()) {
      VynErrorInObject_IncompleteCppCodedError(recorder_, refusal.c_str(), 4).Report();
      return false;
    }
    if (renderer && renderer->Create()) {
      renderer->AttachScene(container);
      // Handed over only after Create succeeded: a renderer that fails dies with the local
      // pointer, and renderer_ stays null.
      renderer_ = std::move(renderer);
      usable_ = true;
      return true;
    }
  }
  VynErrorInObject_IncompleteCppCodedError(recorder_, kNoRendererText, 4).Report();
  return false;
}

std::string CamRecorderRun::RenderImage(ASGContainer* container, ASG::ASGView& view, const std::string& fileName,
                                        const std::string& extension) {
  if (!EnsureRenderer(container)) return {};
  return renderer_->RenderImage(view, fileName, extension);
}

}  // namespace asg
