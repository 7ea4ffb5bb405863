// The arguments of the ffmpeg command for each animation format, the frame size it is given,
// and the search for ffmpeg on PATH.
#include "batch/ffmpeg_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

QSize FrameSize(AnimationFormat format, QSize picture) {
  if (format != AnimationFormat::Mp4) return picture;
  return QSize(picture.width() + picture.width() % 2, picture.height() + picture.height() % 2);
}

std::vector<std::string> FfmpegArguments(AnimationFormat format, QSize frame, int fps,
                                         const std::string& absolutePath) {
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about `std::string + "x"`.
  std::string size = std::to_string(frame.width());
  size.append("x").append(std::to_string(frame.height()));
  std::vector<std::string> args = {"-hide_banner", "-nostats", "-loglevel", "error", "-y",
                                   // The input: the frames as they come down the pipe, QImage's
                                   // RGB32 as it is in memory, nothing probed.
                                   "-f", "rawvideo", "-pixel_format", "bgr0", "-video_size", size,
                                   "-framerate", std::to_string(fps), "-i", "pipe:0",
                                   // No audio, no subtitles: one video stream.
                                   "-an", "-sn"};
  auto add = [&args](std::initializer_list<const char*> more) {
    for (const char* a : more) args.emplace_back(a);
  };
  switch (format) {
    case AnimationFormat::Mp4:
      // 4:2:0, which every common player takes; the index at the front, for playing while
      // loading.
      add({"-c:v", "libx264", "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-f", "mp4"});
      break;
    case AnimationFormat::WebM:
      // Constant quality (a bit rate of 0 lets -crf rule), rows encoded in parallel.
      add({"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-b:v", "0", "-crf", "32", "-row-mt", "1",
           "-deadline", "good", "-cpu-used", "4", "-f", "webm"});
      break;
    case AnimationFormat::Gif:
      // A palette made for each frame from that frame's own colours, all 256 for colours and none
      // kept for transparency; no dithering, so that a frame of at most 256 colours (most of
      // the field's pictures) is exact and the colours do not shimmer from frame to frame.
      add({"-vf",
           "split[a][b];[a]palettegen=stats_mode=single:reserve_transparent=0[p];"
           "[b][p]paletteuse=new=1:dither=none",
           "-f", "gif"});
      break;
    case AnimationFormat::Mkv:
      // Lossless: every frame decodes to the very pixels it was given.
      // The frames come as bgr0 already, so nothing converts them; the stream is still marked
      // full-range RGB, as a conversion would mark it.
      add({"-c:v", "ffv1", "-pix_fmt", "bgr0", "-color_range", "pc", "-colorspace", "rgb", "-f",
           "matroska"});
      break;
  }
  args.push_back("file:" + absolutePath);
  return args;
}

std::string FindOnPath(const std::string& name) {
  std::string path;
  if (const char* env = std::getenv("PATH")) {
    path = env;
  } else {
    const std::size_t size = confstr(_CS_PATH, nullptr, 0);
    path.resize(size);
    if (size > 0) path.resize(confstr(_CS_PATH, path.data(), size) - 1);
  }
  std::string_view rest = path;
  for (;;) {
    const std::size_t colon = rest.find(':');
    // An empty folder in PATH is the current folder, as execvp takes it.
    std::string_view folder = rest.substr(0, colon);
    if (folder.empty()) folder = ".";
    std::string candidate(folder);
    candidate.append("/").append(name);
    struct stat info{};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

std::string MissingEncoderLine(const std::string& animation) {
  if (animation.empty() || !FindOnPath("ffmpeg").empty()) return {};
  return "--animation needs the program ffmpeg, which is not on PATH; install the Debian package "
         "ffmpeg (sudo apt-get install ffmpeg)";
}
