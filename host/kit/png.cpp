/*
 * Encodes a Picture as an 8-bit RGB PNG in memory through libpng, then writes those bytes to a
 * file in one go. encodePng routes libpng's output into the caller's string through a write
 * callback. It catches libpng's errors with libpng's setjmp/longjmp scheme and returns false.
 * writePng turns that false, or a failed open, write or flush, into a message naming the path.
 */
#include "host/kit/png.hpp"

#include <png.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace host {
namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

}  // namespace

bool encodePng(const Picture& picture, std::string& bytes) {
  bytes.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
  // libpng jumps back here on an error; both structs are freed on that path, and bytes may already
  // hold part of the stream.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, &append, &flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t c = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      // Each pixel is read as 0xRRGGBB in its low 24 bits, and the top byte is dropped: 0x00123456
      // gives the bytes 0x12, 0x34, 0x56.
      row[x * 3] = static_cast<png_byte>(c >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(c >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool writePng(const std::filesystem::path& path, const Picture& picture, std::string* error) {
  std::string bytes;
  if (!encodePng(picture, bytes)) {
    if (error) *error = "out of memory writing " + path.string();
    return false;
  }
  // The unique_ptr closes the file on every return, including the failure paths below.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      std::fflush(file.get()) != 0) {
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace host
