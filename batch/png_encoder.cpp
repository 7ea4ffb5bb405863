/*
 * Builds PNG files from Qt images, reusing one zlib deflate stream across calls. Encode turns the
 * image into unfiltered 8-bit RGB rows, deflates them in a single pass, then writes the signature
 * and the IHDR, IDAT and IEND chunks through Chunk. If the constructor could not set up the stream
 * (ready_ false), Encode gives an empty result. The returned string is the encoder's own buffer,
 * cleared at the start of each Encode.
 */
#include "batch/png_encoder.h"

#include <array>
#include <cstdint>

namespace {

// Writes v as four bytes, most significant first, as PNG lengths, sizes and CRCs need; 300 gives
// 00 00 01 2C.
void PutBigEndian(std::string& out, std::uint32_t v) {
  const std::array<char, 4> bytes = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                                     static_cast<char>(v >> 8), static_cast<char>(v)};
  out.append(bytes.data(), bytes.size());
}

const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

PngEncoder::PngEncoder() {
  ready_ = deflateInit(&zip_, Z_BEST_SPEED) == Z_OK;
}

PngEncoder::~PngEncoder() {
  if (ready_) deflateEnd(&zip_);
}

void PngEncoder::Chunk(const char* type, const unsigned char* data, std::size_t size) {
  PutBigEndian(file_, static_cast<std::uint32_t>(size));
  // The type's offset is kept so that the CRC can be computed from the file's own bytes once the
  // data follows it.
  const std::size_t typeAt = file_.size();
  file_.append(type, 4);
  if (size > 0) file_.append(reinterpret_cast<const char*>(data), size);
  // The CRC covers the chunk's type and data.
  const uLong crc = crc32(0, Bytes(file_) + typeAt, static_cast<uInt>(4 + size));
  PutBigEndian(file_, static_cast<std::uint32_t>(crc));
}

const std::string& PngEncoder::Encode(const QImage& picture) {
  file_.clear();
  if (picture.isNull() || !ready_) return file_;
  // Only these two formats are read directly, because both hold one QRgb per pixel and the
  // scanlines below are read that way; any other format is converted.
  const QImage rgb =
      picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
          ? picture
          : picture.convertToFormat(QImage::Format_RGB32);
  const int width = rgb.width(), height = rgb.height();
  // One filter byte, then three bytes a pixel; a width of 150 gives rows of 451 bytes.
  const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(width);
  rows_.resize(rowBytes * static_cast<std::size_t>(height));
  char* out = rows_.data();
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    *out++ = 0;  // filter type None
    for (int x = 0; x < width; ++x) {
      out[0] = static_cast<char>(qRed(line[x]));
      out[1] = static_cast<char>(qGreen(line[x]));
      out[2] = static_cast<char>(qBlue(line[x]));
      out += 3;
    }
  }

  // Reset keeps the stream's allocation and level from deflateInit, so no picture pays for setting
  // them up again.
  deflateReset(&zip_);
  // deflateBound is the most deflate can write for this input, so a single Z_FINISH call into the
  // whole buffer must end the stream; if it does not, file_ is left empty.
  deflated_.resize(deflateBound(&zip_, static_cast<uLong>(rows_.size())));
  zip_.next_in = const_cast<Bytef*>(Bytes(rows_));
  zip_.avail_in = static_cast<uInt>(rows_.size());
  zip_.next_out = reinterpret_cast<Bytef*>(deflated_.data());
  zip_.avail_out = static_cast<uInt>(deflated_.size());
  if (deflate(&zip_, Z_FINISH) != Z_STREAM_END) return file_;
  deflated_.resize(zip_.total_out);

  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  file_.append(kSignature, 8);
  std::string header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  // 8 bits a channel, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
  header.append("\x08\x02\x00\x00\x00", 5);
  Chunk("IHDR", Bytes(header), header.size());
  Chunk("IDAT", Bytes(deflated_), deflated_.size());
  Chunk("IEND", nullptr, 0);
  return file_;
}
