// The animation format named by a file's extension.
#include "cli/animation_format.h"

#include <array>
#include <cctype>
#include <utility>

std::optional<AnimationFormat> AnimationFormatOf(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, AnimationFormat>, 4> kExtensions = {{
      {".mp4", AnimationFormat::Mp4},
      {".webm", AnimationFormat::WebM},
      {".gif", AnimationFormat::Gif},
      {".mkv", AnimationFormat::Mkv},
  }};
  // Only the part after the last '/' is tested, so "out.mp4/" leaves an empty name and gives
  // nullopt.
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const auto& [extension, format] : kExtensions) {
    // A name no longer than the extension, such as ".gif", is skipped, so at least one character
    // must come before it.
    if (name.size() <= extension.size()) continue;
    const std::string_view end = name.substr(name.size() - extension.size());
    bool same = true;
    // The table's extensions are lowercase, so lowering only the name's end matches "CLIP.MP4" as
    // Mp4.
    for (std::size_t k = 0; k < end.size(); ++k)
      same = same && std::tolower(static_cast<unsigned char>(end[k])) == extension[k];
    if (same) return format;
  }
  return std::nullopt;
}
