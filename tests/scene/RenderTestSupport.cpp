/*
 * Brings live renders, PNG files and files decoded by a Python child process into one form, 8-bit
 * RGB pictures with the top row first, and measures how far two of them differ. Live renders and
 * PNG files share one conversion from osg::Image, while the child process hands its result over as
 * a PPM file with its own reader. The reference check loads the expected PNG, compares, and turns
 * the outcome into a failure text that is empty on a match.
 */
#include "tests/scene/RenderTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <osg/Image>
#include <osgDB/ReadFile>
#include <sstream>

#include "tests/support/TestPaths.h"

extern char** environ;

namespace rendertest {

namespace {

std::optional<Picture> ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255) return std::nullopt;
  // Takes exactly the one whitespace byte that ends the header. Skipping all whitespace here would
  // also swallow leading pixel bytes with values such as 10 or 32.
  in.get();
  Picture picture{width, height, std::vector<uint8_t>(static_cast<size_t>(3) * width * height)};
  if (!in.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size())))
    return std::nullopt;
  return picture;
}

}  // namespace

Picture FromImage(const osg::Image& image) {
  Picture picture;
  // Alpha is dropped later by copying three of the four bytes; any other pixel format or data type
  // gives a picture without pixels.
  const int bytes = image.getPixelFormat() == GL_RGBA ? 4 : image.getPixelFormat() == GL_RGB ? 3 : 0;
  if (bytes == 0 || image.getDataType() != GL_UNSIGNED_BYTE) return picture;
  picture.width = image.s();
  picture.height = image.t();
  picture.rgb.resize(static_cast<size_t>(3) * picture.width * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    // OSG keeps the bottom row first, so with 120 rows picture row 0 comes from image row 119.
    const unsigned char* row = image.data(0, picture.height - 1 - y);
    for (int x = 0; x < picture.width; ++x)
      for (int c = 0; c < 3; ++c)
        picture.rgb[3 * (static_cast<size_t>(y) * picture.width + x) + c] = row[bytes * x + c];
  }
  return picture;
}

Picture ReadPng(const std::string& path) {
  osg::ref_ptr<osg::Image> image = osgDB::readRefImageFile(path);
  return image ? FromImage(*image) : Picture{};
}

std::optional<Picture> DecodeWithPillow(const std::string& file, std::string* format) {
  const std::string script = osmira::test::SourcePath("tests/scene/render/read_image.py");
  const std::string ppm = file + ".decoded.ppm";
  const std::string info = file + ".decoded.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the info file, from which the format name is read below.
  posix_spawn_file_actions_addopen(&actions, 1, info.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> arguments = {"/usr/bin/python3", script, file, ppm};
  // argv points into the strings of arguments, so that vector must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  // Waiting first ensures both output files are complete before they are read.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  if (format) {
    std::ifstream in(info);
    in >> *format;
  }
  return ReadPpm(ppm);
}

Difference Compare(const Picture& a, const Picture& b) {
  Difference d;
  // Pictures of different size, or empty ones, return the default Difference without any
  // measurement.
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() || a.rgb.empty()) return d;
  size_t off = 0;
  double sum = 0.0, squares = 0.0;
  const size_t pixels = a.rgb.size() / 3;
  for (size_t i = 0; i < pixels; ++i) {
    bool differs = false;
    for (size_t c = 0; c < 3; ++c) {
      const int delta = std::abs(static_cast<int>(a.rgb[3 * i + c]) - static_cast<int>(b.rgb[3 * i + c]));
      // A pixel counts as off once, however many channels differ: a delta of 16 still passes, 17
      // does not.
      differs = differs || delta > 16;
      sum += delta;
      squares += static_cast<double>(delta) * delta;
    }
    if (differs) ++off;
  }
  d.offFraction = static_cast<double>(off) / pixels;
  d.meanAbsolute = sum / a.rgb.size();
  const double mse = squares / a.rgb.size();
  // A uniform delta of 5 gives an mse of 25 and about 34.2 dB; identical pictures give infinity,
  // which passes any lower bound.
  d.psnr = mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : std::numeric_limits<double>::infinity();
  return d;
}

std::string ReferenceMismatch(const Picture& picture, const std::string& referencePng) {
  const Picture expected = ReadPng(referencePng);
  if (expected.rgb.empty()) return "cannot read " + referencePng;
  if (expected.width != picture.width || expected.height != picture.height)
    return "size " + std::to_string(picture.width) + " x " + std::to_string(picture.height) + " against " +
           std::to_string(expected.width) + " x " + std::to_string(expected.height) + " of " + referencePng;
  const Difference d = Compare(picture, expected);
  // At 160 x 120, 0.5 % allows 96 of 19200 pixels to be off. The mean limit also catches a small
  // shift over the whole picture that stays within the per-channel tolerance.
  if (d.offFraction <= 0.005 && d.meanAbsolute < 1.0) return "";
  std::ostringstream text;
  text << "against " << referencePng << ": " << 100.0 * d.offFraction << " % of the pixels off, mean difference "
       << d.meanAbsolute;
  return text.str();
}

// Only the variable's presence counts, so even "0" turns writing on.
bool WritingReferences() { return std::getenv("OSMIRA_WRITE_RENDER_REFERENCES") != nullptr; }

std::string ScratchFile(const std::string& folder, const std::string& name) {
  const char* tmp = std::getenv("TEST_TMPDIR");
  const std::filesystem::path path = std::filesystem::path(tmp ? tmp : "/tmp") / folder;
  std::filesystem::create_directories(path);
  return (path / name).string();
}

}  // namespace rendertest
