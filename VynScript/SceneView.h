#pragma once
/// The view record that cameras and scene settings fill and the offscreen
/// renderer reads: where the eye looks, how it projects and what the picture
/// shows besides the model. Plain data, free of scene-graph types, so the
/// script side writes it without a scene.

#include <cstdint>

namespace ASG {

/// The world-to-camera transform is: subtract centre, rotate by the inverse
/// of eulerParams, move by eyeDistance along negative z; the eye sits at
/// centre + eyeDistance times the third column of the rotation.
struct ASGView {
  float centre[3] = {0.0f, 0.0f, 0.0f};
  /// Scalar part first.
  float eulerParams[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  float eyeDistance = 0.0f;
  /// Added to the eye distance of orthographic views, so switching from a
  /// perspective view does not clip what is near the eye.
  float orthoEyeDistanceAdd = 1000.0f;
  float nearPlane = 0.01f;
  float farPlane = 1000.0f;
  float focalDistance = 10.0f;
  /// Height of the view area in the focal plane.
  float focalHeight = 1.0f;
  /// 1 perspective, 0 orthographic.
  int32_t perspective = 1;
  float background[3] = {0.9f, 0.9f, 0.9f};
  /// The picture's rectangle in pixels; width and height are at least 1.
  int32_t viewportLeft = 0;
  int32_t viewportRight = 100;
  int32_t viewportBottom = 0;
  int32_t viewportTop = 100;
  int32_t viewportWidth = 100;
  int32_t viewportHeight = 100;
  /// Viewport width over height.
  float aspect = 1.0f;
  // Overlay switches, in the record's order.
  uint8_t trackballA = 0;
  uint8_t focalPlane = 0;
  uint8_t trackballB = 0;
  uint8_t globalFrame = 0;

  /// An empty rectangle changes nothing; an inverted one is kept but
  /// measures 1 pixel across.
  void SetViewport(int32_t left, int32_t bottom, int32_t right, int32_t top) {
    if (left == right || bottom == top) return;
    viewportLeft = left;
    viewportRight = right;
    viewportBottom = bottom;
    viewportTop = top;
    viewportWidth = right - left > 0 ? right - left : 1;
    viewportHeight = top - bottom > 0 ? top - bottom : 1;
    aspect = static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight);
  }

  /// Scales the focal height with the viewport's height, so one pixel keeps
  /// its size in the world. The measured heights, never below 1, keep an
  /// inverted rectangle from turning the focal height negative.
  void ResizeViewport(int32_t left, int32_t bottom, int32_t right, int32_t top) {
    const int32_t oldHeight = viewportHeight;
    SetViewport(left, bottom, right, top);
    focalHeight *= static_cast<float>(viewportHeight) / static_cast<float>(oldHeight);
  }

  void SetViewOrientation(float e0, float e1, float e2, float e3) {
    eulerParams[0] = e0;
    eulerParams[1] = e1;
    eulerParams[2] = e2;
    eulerParams[3] = e3;
  }
};

}  // namespace ASG
