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
  // Overlay switches, in the record's order.
  uint8_t trackballA = 0;
  uint8_t focalPlane = 0;
  uint8_t trackballB = 0;
  uint8_t globalFrame = 0;
};

}  // namespace ASG
