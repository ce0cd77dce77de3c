// The offscreen viewer of a camera recorder and the per-picture steps:
// projection from the camera's view record, the refresh of view-dependent
// nodes, one frame into the frame-buffer object's image, the file.
#include "scene/OffscreenRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <osg/Camera>
#include <osg/FrameBufferObject>
#include <osg/GL>
#include <osg/GraphicsContext>
#include <osg/Image>
#include <osg/Notify>
#include <osgViewer/Viewer>
#include <string>
#include <thread>

#include "VynScript/SceneView.h"
#include "VynScript/SystemMessages.h"
#include "VynStd/ObjectLayer.h"
#include "base/ErrorHook.h"
#include "base/LogStream.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"

namespace asg {

namespace {

// A user message goes to its own channel's log with a line after it;
// anything else becomes an unknown-error message of the activity.
void LogCaught(const char* userLine, const char* moduleText, const char* errorText) {
  try {
    throw;
  } catch (const AUsrIO::AStdUsrMsg& message) {
    {
      LogStream log(message.GetChannel());
      message.WriteHeader(log, AUsrIO::GetMessageOutputMode(), 0);
    }
    FormatAndPrint(message.GetChannel(), "  %s\n", userLine);
  } catch (...) {
    ASystemMessages::AError_UnknownError failure(CurrentExceptionText(), moduleText, errorText);
    LogStream log(failure.GetChannel());
    failure.WriteHeader(log, AUsrIO::GetMessageOutputMode(), 0);
  }
  std::fflush(stdout);
}

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

}  // namespace

struct OffscreenRenderer::Osg {
  osg::ref_ptr<osgViewer::Viewer> viewer;
  osg::ref_ptr<osg::Node> root;
  osg::ref_ptr<osg::Camera> camera;
  osg::ref_ptr<osg::Image> image;
  osg::ref_ptr<osg::GraphicsContext> context;
};

OffscreenRenderer::OffscreenRenderer(ASGContainer* container, int32_t width, int32_t height, bool alpha,
                                     int32_t samples)
    : osg_(std::make_unique<Osg>()),
      container_(container),
      width_(width),
      height_(height),
      samples_(samples),
      alpha_(alpha) {}

OffscreenRenderer::~OffscreenRenderer() { Release(); }

void OffscreenRenderer::Release() {
  if (osg_->camera && osg_->image) osg_->camera->detach(osg::Camera::COLOR_BUFFER);
  if (osg_->viewer) {
    // Single-threaded: nothing runs that a wait would let finish.
    osg_->viewer->setDone(true);
    osg_->viewer->stopThreading();
  }
  osg_->viewer = nullptr;
  osg_->camera = nullptr;
  osg_->root = nullptr;
  osg_->image = nullptr;
  if (osg_->context) osg_->context->close();
  osg_->context = nullptr;
}

bool OffscreenRenderer::Create() {
  if (width_ < 1 || height_ < 1) return false;
  osg::setNotifyLevel(osg::ALWAYS);
  // Without DISPLAY the X back end would try ":0", which may be someone
  // else's display.
  if (!HasDisplay()) {
    osg_->viewer = new osgViewer::Viewer;
    return false;
  }
  // A busy X server now and then refuses a pbuffer or its first frame
  // buffer; a few more tries after a short pause cost nothing when the first
  // one works.
  constexpr int kAttempts = 4;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) {
      Release();
      std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
    }
    if (TryCreate()) return true;
  }
  return false;
}

bool OffscreenRenderer::TryCreate() {
  osg_->viewer = new osgViewer::Viewer;
  osg_->viewer->setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
  osg_->viewer->setKeyEventSetsDone(0);

  osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
  // The traits name display 0 until told otherwise: the context must be on
  // the display DISPLAY names, not on whatever server holds ":0".
  traits->readDISPLAY();
  traits->x = 0;
  traits->y = 0;
  traits->width = width_;
  traits->height = height_;
  traits->red = traits->green = traits->blue = 8;
  traits->alpha = alpha_ ? 8 : 0;
  traits->windowDecoration = false;
  traits->pbuffer = true;
  traits->doubleBuffer = false;
  traits->sharedContext = nullptr;
  osg_->context = osg::GraphicsContext::createGraphicsContext(traits.get());
  if (!osg_->context || !osg_->context->valid()) {
    osg_->context = nullptr;
    return false;
  }

  // The viewer's own camera renders the scene; the camera's near and far
  // planes hold as given.
  osg_->camera = osg_->viewer->getCamera();
  osg_->camera->setGraphicsContext(osg_->context.get());
  osg_->camera->setViewport(0, 0, width_, height_);
  osg_->camera->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
  osg_->camera->setRenderTargetImplementation(osg::Camera::FRAME_BUFFER_OBJECT);

  const GLenum format = alpha_ ? GL_RGBA : GL_RGB;
  osg_->image = new osg::Image;
  osg_->image->allocateImage(width_, height_, 1, format, GL_UNSIGNED_BYTE, 1);
  osg_->image->setInternalTextureFormat(format);
  const unsigned samples = samples_ > 0 ? static_cast<unsigned>(samples_) : 0u;
  osg_->camera->attach(osg::Camera::COLOR_BUFFER, osg_->image.get(), samples, samples);

  osg_->viewer->setUseConfigureAffinity(false);
  osg_->viewer->realize();
  return osg_->viewer->isRealized();
}

void OffscreenRenderer::AttachScene() {
  if (!container_ || !osg_->viewer) return;
  container_->EnsureRootNode();
  SetSceneData(container_->GetRootNode());
}

void OffscreenRenderer::SetSceneData(osg::Node* node) {
  osg_->root = node;
  if (osg_->viewer) osg_->viewer->setSceneData(node);
}

osg::Image* OffscreenRenderer::GetImage() const { return osg_->image.get(); }

bool OffscreenRenderer::RenderFrame(const CameraSetup& setup) {
  if (!osg_->viewer || !osg_->camera) return false;
  try {
    osg::Camera& camera = *osg_->camera;
    if (setup.orthographic)
      camera.setProjectionMatrixAsOrtho(setup.left, setup.right, setup.bottom, setup.top, setup.nearPlane,
                                        setup.farPlane);
    else
      camera.setProjectionMatrixAsFrustum(setup.left, setup.right, setup.bottom, setup.top, setup.nearPlane,
                                          setup.farPlane);
    const double* p = setup.centre;
    const double* q = setup.orientation;
    const osg::Quat rotation(q[1], q[2], q[3], q[0]);
    camera.setViewMatrix(osg::Matrixd::translate(-p[0], -p[1], -p[2]) * osg::Matrixd::rotate(rotation.inverse()) *
                         osg::Matrixd::translate(0.0, 0.0, -setup.eyeDistance));
    camera.setClearColor(osg::Vec4(setup.background[0], setup.background[1], setup.background[2], 0.0f));
    osg_->viewer->frame();
    return true;
  } catch (...) {
    LogCaught("CamRecorder ImageSnap", "CamRecorder ImageSnap", "ImageSnap was unable to generate image.");
    return false;
  }
}

OffscreenRecorderRenderer::OffscreenRecorderRenderer(const RecorderImageFormat& format, ASGContainer* container)
    : format_(format),
      renderer_(
          std::make_unique<OffscreenRenderer>(container, format.width, format.height, format.alpha, format.samples)) {}

OffscreenRecorderRenderer::~OffscreenRecorderRenderer() = default;

namespace {

/// The largest picture the display's contexts render; none (0 x 0) while no
/// context could be made.
struct ContextLimits {
  GLint width = 0;
  GLint height = 0;
};

/// Read from a one-pixel pbuffer context, once per process when it works;
/// a busy X server that refuses the probe is asked again, as Create asks.
const ContextLimits& ReadContextLimits() {
  static ContextLimits limits;
  constexpr int kAttempts = 4;
  for (int attempt = 0; attempt < kAttempts && limits.width < 1; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
    traits->readDISPLAY();
    traits->width = traits->height = 1;
    traits->red = traits->green = traits->blue = 8;
    traits->windowDecoration = false;
    traits->pbuffer = true;
    traits->doubleBuffer = false;
    // The probe stays open for the process: closing a context while others
    // share its display connection ends the program's X connection.
    osg::GraphicsContext* probe = osg::GraphicsContext::createGraphicsContext(traits.get());
    if (probe == nullptr) continue;
    probe->ref();
    if (!probe->valid() || !probe->realize() || !probe->makeCurrent()) continue;
    GLint viewport[2] = {0, 0};
    GLint renderBuffer = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &renderBuffer);
    probe->releaseContext();
    // A context that answers nothing for one of them sets no limit by it.
    const GLint any = std::numeric_limits<GLint>::max();
    limits.width = std::min(viewport[0] > 0 ? viewport[0] : any, renderBuffer > 0 ? renderBuffer : any);
    limits.height = std::min(viewport[1] > 0 ? viewport[1] : any, renderBuffer > 0 ? renderBuffer : any);
  }
  return limits;
}

}  // namespace

std::string OffscreenRecorderRenderer::RefuseSize() {
  // Without a display Create fails and says so.
  if (!HasDisplay()) return {};
  osg::setNotifyLevel(osg::ALWAYS);
  const ContextLimits& limits = ReadContextLimits();
  if (limits.width < 1 || limits.height < 1) return {};
  const GLint widest = limits.width, highest = limits.height;
  if (format_.width <= widest && format_.height <= highest) return {};
  return "The picture of " + std::to_string(format_.width) + " x " + std::to_string(format_.height) +
         " pixels (pxWidth x pxHeight) is larger than the graphics context can render, at most " +
         std::to_string(widest) + " x " + std::to_string(highest) + " pixels; no pictures are recorded.";
}

bool OffscreenRecorderRenderer::Create() {
  created_ = renderer_->Create();
  return created_;
}

void OffscreenRecorderRenderer::AttachScene(ASGContainer* container) {
  if (!created_) return;
  if (container) renderer_->SetContainer(container);
  renderer_->AttachScene();
}

bool OffscreenRecorderRenderer::SetupCamera(const CameraSetup& setup) {
  return created_ && renderer_->RenderFrame(setup);
}

bool OffscreenRecorderRenderer::RefreshViewDependentNodes(ASGContainer& container) {
  const ViewParameters& shown = container.GetViewParameters();
  const ViewParameters& rendered = container.GetRenderedViewParameters();
  const double newScale = shown.GetViewScale();
  const double oldScale = rendered.GetViewScale();
  const bool same = shown.mode1 == rendered.mode1 && shown.mode2 == rendered.mode2 && shown.sizes == rendered.sizes &&
                    shown.colour1 == rendered.colour1 && shown.colour2 == rendered.colour2 &&
                    shown.viewportWidth == rendered.viewportWidth && shown.viewportHeight == rendered.viewportHeight &&
                    newScale != 0 && oldScale != 0 && newScale / oldScale >= 0.99 && newScale / oldScale <= 1.01;
  if (same) return true;
  try {
    container.SetViewportUpdate(true);
    if (ASGCompositeObject* root = container.GetRoot()) root->Update(false, false, false);
    container.SetViewportUpdate(false);
    container.SetRenderedViewParameters(shown);
    return true;
  } catch (...) {
    container.SetViewportUpdate(false);
    const char* text = "Model view viewport dependent objects could not be updated.";
    LogCaught(text, "Offscreen View Update Error", text);
    return false;
  }
}

std::string OffscreenRecorderRenderer::RenderImage(ASG::ASGView& view, const std::string& fileName,
                                                   const std::string& extension) {
  if (!created_) return {};
  view.SetViewport(0, 0, format_.width, format_.height);

  CameraSetup setup;
  setup.width = format_.width;
  setup.height = format_.height;
  const double h0 = 0.5 * view.focalHeight;
  double h = h0;
  setup.nearPlane = view.nearPlane;
  setup.eyeDistance = view.eyeDistance;
  setup.farPlane = view.farPlane;
  if (view.perspective != 0) {
    h = h0 * view.nearPlane / view.focalDistance;
  } else {
    // The eye steps far back so that nothing near the centre lies behind
    // it; the far plane goes back with it.
    setup.eyeDistance = 50.0 * view.eyeDistance;
    setup.farPlane = setup.eyeDistance + view.farPlane;
  }
  setup.top = h;
  setup.bottom = -h;
  setup.right = view.aspect * h;
  setup.left = -setup.right;
  setup.orthographic = view.perspective == 0;
  for (int i = 0; i < 3; ++i) {
    setup.centre[i] = view.centre[i];
    setup.background[i] = view.background[i];
  }
  for (int i = 0; i < 4; ++i) setup.orientation[i] = view.eulerParams[i];

  if (ASGContainer* container = renderer_->GetContainer()) {
    // The eye lies along the view's z axis: the third column of its rotation.
    const double* q = setup.orientation;
    const double n = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    const double s = n > 0 ? 2.0 / n : 0.0;
    const double axis[3] = {s * (q[1] * q[3] + q[0] * q[2]), s * (q[2] * q[3] - q[0] * q[1]),
                            1.0 - s * (q[1] * q[1] + q[2] * q[2])};
    ViewParameters parameters;
    for (int i = 0; i < 3; ++i) {
      parameters.eye[i] = setup.centre[i] + view.eyeDistance * axis[i];
      parameters.focus[i] = setup.centre[i];
    }
    for (int i = 0; i < 4; ++i) parameters.orientation[i] = q[i];
    parameters.scale = view.focalHeight / view.focalDistance;
    parameters.perspective = view.perspective == 1 ? 1 : 0;
    parameters.viewportWidth = view.viewportWidth;
    parameters.viewportHeight = view.viewportHeight;
    container->SetViewParameters(parameters);
    if (container->IsViewportDependent() && !RefreshViewDependentNodes(*container)) return {};
  }

  if (!SetupCamera(setup)) return {};
  return SaveOsgImage(*renderer_->GetImage(), fileName, extension).value_or(std::string());
}

void InstallOffscreenRecorderRenderer() {
  if (GetRecorderRendererFactory()) return;
  SetRecorderRendererFactory([](const RecorderImageFormat& format, ASGContainer* container) {
    return std::make_unique<OffscreenRecorderRenderer>(format, container);
  });
}

}  // namespace asg
