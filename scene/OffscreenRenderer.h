#pragma once
/// Pictures of a camera's view without a window: an OpenSceneGraph viewer
/// per camera recorder renders the container's graph into an image through
/// a frame-buffer object on a pbuffer context of the X display (Xvfb with
/// Mesa's software renderer where there is no graphics card), and the image
/// is written to a file whose format the file name's extension names.
///
/// Everything runs on the main thread under the container's update lock.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "scene/RecorderRenderer.h"

namespace ASG {
struct ASGView;
}
namespace osg {
class Image;
class Node;
}  // namespace osg

namespace asg {

class ASGContainer;

/// What a failed save reports.
inline constexpr const char* kImageSaveFailedText = "Failed to save image data to file.";

/// Writes an image of rows bottom-up (as OpenGL reads them) into a file
/// whose first row is the picture's top: "png", "jpg" or "jpeg", "tif" or
/// "tiff", "bmp" through OpenSceneGraph's writers, "gif" with a fixed
/// 6 x 6 x 6 colour cube; the extension is compared in lower case. The file
/// name is used as given (UTF-8). Nothing is left behind on failure;
/// returns kImageSaveFailedText then, else nothing.
std::optional<std::string> SaveOsgImage(const osg::Image& image, const std::string& fileName,
                                        const std::string& extension);

/// The projection and view of one picture.
struct CameraSetup {
  int32_t width = 0;
  int32_t height = 0;
  double left = -1, right = 1, bottom = -1, top = 1;
  double nearPlane = 0.01, farPlane = 1000;
  /// The point looked at and the view's rotation (w, x, y, z).
  double centre[3] = {0, 0, 0};
  double orientation[4] = {1, 0, 0, 0};
  /// The eye's distance from the centre along the view's z axis.
  double eyeDistance = 1;
  bool orthographic = false;
  float background[3] = {0, 0, 0};
};

/// One viewer with its pbuffer context and frame-buffer camera, made once
/// and reused for every picture of a recorder.
class OffscreenRenderer {
 public:
  /// samples: multisampling of the colour buffer (0: none).
  OffscreenRenderer(ASGContainer* container, int32_t width, int32_t height, bool alpha, int32_t samples);
  /// Stops the viewer at once and releases the context.
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  /// Makes the viewer, the context and the image; false when no context can
  /// be made (no X display, or no OpenGL on it).
  bool Create();
  /// Gives the viewer the container's root node, building it once.
  void AttachScene();
  /// A scene not held by a container.
  void SetSceneData(osg::Node* node);
  /// Renders the setup's view into the image. User messages and other
  /// exceptions are written to the log; false then.
  bool RenderFrame(const CameraSetup& setup);

  /// The colour buffer's copy, rows bottom-up; null before Create.
  osg::Image* GetImage() const;
  ASGContainer* GetContainer() const { return container_; }
  /// The container whose graph AttachScene shows.
  void SetContainer(ASGContainer* container) { container_ = container; }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }

 private:
  bool TryCreate();
  /// Stops the viewer and closes the context; Create may run again after it.
  void Release();

  struct Osg;
  std::unique_ptr<Osg> osg_;
  ASGContainer* container_;
  int32_t width_;
  int32_t height_;
  int32_t samples_;
  bool alpha_;
};

/// The renderer of one camera recorder run: its offscreen viewer over the
/// run's container, the projection from the camera's view record, the
/// refresh of view-dependent nodes and the file.
class OffscreenRecorderRenderer : public ARecorderRenderer {
 public:
  OffscreenRecorderRenderer(const RecorderImageFormat& format, ASGContainer* container);
  ~OffscreenRecorderRenderer() override;

  bool Create() override;
  /// Reads the largest viewport and render buffer from a one-pixel context
  /// of the same display.
  std::string RefuseSize() override;
  void AttachScene(ASGContainer* container) override;
  std::string RenderImage(ASG::ASGView& view, const std::string& fileName, const std::string& extension) override;
  /// Sets the camera and renders one frame; whether it rendered.
  bool SetupCamera(const CameraSetup& setup);

  /// Null until Create succeeded.
  OffscreenRenderer* GetRenderer() const { return created_ ? renderer_.get() : nullptr; }
  const RecorderImageFormat& GetFormat() const { return format_; }

 private:
  /// Refreshes the view-dependent nodes when the view's scale or size
  /// changed; false when that failed.
  bool RefreshViewDependentNodes(ASGContainer& container);

  RecorderImageFormat format_;
  std::unique_ptr<OffscreenRenderer> renderer_;
  bool created_ = false;
};

/// Makes recorder runs render through OffscreenRecorderRenderer, unless a
/// factory is installed already.
void InstallOffscreenRecorderRenderer();

}  // namespace asg
