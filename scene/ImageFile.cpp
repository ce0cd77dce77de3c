// Camera-recorder pictures as files. OpenSceneGraph's writers take images
// of rows bottom-up and write them top row first; its GIF plugin cannot
// write, so GIF is encoded here with giflib.
#include <gif_lib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <osg/Image>
#include <osgDB/Registry>
#include <vector>

#include "scene/OffscreenRenderer.h"

namespace asg {

namespace {

// The character goes through unsigned char because tolower is undefined for negative values other
// than EOF.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The OpenSceneGraph plugin of each file extension; GIF is ours.
const char* WriterExtension(const std::string& extension) {
  // Expects lower case. Null means that no plugin is named for the extension, which is also the
  // answer for gif.
  if (extension == "png") return "png";
  if (extension == "jpg" || extension == "jpeg") return "jpeg";
  if (extension == "tif" || extension == "tiff") return "tiff";
  if (extension == "bmp") return "bmp";
  return nullptr;
}

// Zero marks a layout the writers here do not take; only 8-bit RGB and RGBA pass.
int BytesPerPixel(const osg::Image& image) {
  if (image.getDataType() != GL_UNSIGNED_BYTE) return 0;
  if (image.getPixelFormat() == GL_RGB) return 3;
  if (image.getPixelFormat() == GL_RGBA) return 4;
  return 0;
}

// The nearest of the six levels 0, 51, ..., 255.
int CubeLevel(unsigned char value) { return (value + 25) / 51; }

// Called by giflib for its output, with the stream given to EGifOpen as UserData. Returning less
// than length tells giflib that the write failed.
int WriteToStream(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<std::ostream*>(gif->UserData);
  out->write(reinterpret_cast<const char*>(bytes), length);
  return out->good() ? length : 0;
}

// The 216 colours of the 6 x 6 x 6 cube, nearest colour per pixel, no
// dithering.
bool WriteGif(const osg::Image& image, std::ostream& out) {
  const int bytes = BytesPerPixel(image);
  const int width = image.s();
  const int height = image.t();
  // GIF stores width and height in 16 bits each, hence the limit of 65535.
  if (bytes == 0 || width < 1 || height < 1 || width > 65535 || height > 65535) return false;
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  if (!map) return false;
  for (int i = 0; i < 256; ++i) {
    // giflib wants a power of two as map size, so the 40 entries after the cube repeat black.
    // Entry 193 is 5 * 36 + 2 * 6 + 1, that is red 255, green 102, blue 51.
    const int k = i < 216 ? i : 0;
    map->Colors[i].Red = static_cast<GifByteType>(51 * (k / 36));
    map->Colors[i].Green = static_cast<GifByteType>(51 * (k / 6 % 6));
    map->Colors[i].Blue = static_cast<GifByteType>(51 * (k % 6));
  }
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToStream, &error);
  bool ok = gif != nullptr;
  ok = ok && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
  ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  // Row 0 is the bottom of the image and GIF starts at the top, so the rows run backwards. A pixel
  // of 255, 100, 30 has levels 5, 2, 1 and becomes entry 193; an alpha byte is stepped over.
  for (int row = height - 1; ok && row >= 0; --row) {
    const unsigned char* pixel = image.data(0, row);
    for (int x = 0; x < width; ++x, pixel += bytes)
      line[static_cast<size_t>(x)] =
          static_cast<GifPixelType>(36 * CubeLevel(pixel[0]) + 6 * CubeLevel(pixel[1]) + CubeLevel(pixel[2]));
    ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
  }
  // Closed after a failed step too, to release the encoder. Closing writes the end of the file, so
  // its failure spoils the result.
  if (gif && EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  GifFreeMapObject(map);
  return ok;
}

bool WriteFile(const osg::Image& image, const std::string& extension, std::ostream& out) {
  if (extension == "gif") return WriteGif(image, out);
  if (BytesPerPixel(image) == 0) return false;
  // WriterExtension must not return null here: gif has been dealt with above, and SaveOsgImage
  // turns away unknown extensions first.
  osgDB::ReaderWriter* writer = osgDB::Registry::instance()->getReaderWriterForExtension(WriterExtension(extension));
  if (!writer) return false;
  const osgDB::ReaderWriter::WriteResult result = writer->writeImage(image, out, nullptr);
  return result.success() && out.good();
}

}  // namespace

std::optional<std::string> SaveOsgImage(const osg::Image& image, const std::string& fileName,
                                        const std::string& extension) {
  const std::string lower = Lower(extension);
  // Tested before the file is opened, because opening truncates and would empty an existing file
  // for nothing.
  if (lower != "gif" && !WriterExtension(lower)) return std::string(kImageSaveFailedText);
  bool ok = false;
  try {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) return std::string(kImageSaveFailedText);
    ok = WriteFile(image, lower, out);
    // Closed by hand so that an error in writing the last buffered bytes shows in fail(); the
    // destructor would hide it.
    out.close();
    ok = ok && !out.fail();
  } catch (...) {
    ok = false;
  }
  // A half-written picture would pass for a good one.
  if (!ok) std::remove(fileName.c_str());
  if (!ok) return std::string(kImageSaveFailedText);
  return std::nullopt;
}

}  // namespace asg
