#pragma once
// Pictures as the rendering tests compare them: RGB, top row first, read
// from the renderer's image, from a PNG through OpenSceneGraph, or from any
// file through Pillow (render/read_image.py), an independent decoder.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace osg {
class Image;
}

namespace rendertest {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  const uint8_t* At(int x, int y) const { return &rgb[3 * (static_cast<size_t>(y) * width + x)]; }
};

/// The image's rows turned top row first; RGB and RGBA images of bytes.
Picture FromImage(const osg::Image& image);
/// A PNG read through OpenSceneGraph; empty when it cannot be read.
Picture ReadPng(const std::string& path);
/// The file decoded by Pillow; nothing when the script failed. format gets
/// Pillow's format name ("PNG", "JPEG", ...).
std::optional<Picture> DecodeWithPillow(const std::string& file, std::string* format);

/// How far two pictures of one size lie apart.
struct Difference {
  /// Pixels with a channel differing by more than 16, over all pixels.
  double offFraction = 1.0;
  /// Mean absolute difference over all channels.
  double meanAbsolute = 255.0;
  /// Peak signal-to-noise ratio in dB (infinite when equal).
  double psnr = 0.0;
};
Difference Compare(const Picture& a, const Picture& b);
/// "" when the picture matches the reference PNG: at most 0.5 % of its
/// pixels off by more than 16 in a channel and a mean absolute difference
/// below 1; else what differs.
std::string ReferenceMismatch(const Picture& picture, const std::string& referencePng);

/// With OSMIRA_WRITE_RENDER_REFERENCES set, the picture tests write their
/// pictures into their reference folders instead of comparing.
bool WritingReferences();
/// A file in the folder of that name below the test's scratch folder
/// (TEST_TMPDIR, else /tmp), which is made when missing.
std::string ScratchFile(const std::string& folder, const std::string& name);

}  // namespace rendertest
