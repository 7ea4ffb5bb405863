// A PNG writer for the field picture, many times a run: 8-bit RGB, each row unfiltered, deflated
// at zlib's fastest level by one compressor kept from picture to picture. Qt's own writer sets
// up libpng and zlib afresh for every picture, which cost more than the compression itself.
#pragma once

#include <zlib.h>

#include <QImage>
#include <string>

class PngEncoder {
 public:
  PngEncoder();
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // The PNG file of `picture`'s colours (its alpha, if any, is dropped), valid until the next
  // call. An empty picture gives an empty result.
  const std::string& Encode(const QImage& picture);

 private:
  void Chunk(const char* type, const unsigned char* data, std::size_t size);

  z_stream zip_{};
  bool ready_ = false;
  std::string rows_;  // the rows as PNG filters them: a filter byte, then R, G, B per pixel
  std::string deflated_;
  std::string file_;
};
