// The animation a batch run writes with --animation: its formats, each chosen by the file's
// extension, and the ranges and defaults of its frame rate and picture scale. Independent of Qt.
#pragma once

#include <optional>
#include <string_view>

enum class AnimationFormat { Mp4, WebM, Gif, Mkv };

// The format of an animation file named `path`, by the extension of its name (".mp4", ".webm",
// ".gif" or ".mkv", in any case), or nullopt for any other name, a name that is only an extension
// (".mp4") and a path that ends in '/'.
std::optional<AnimationFormat> AnimationFormatOf(std::string_view path);

// The extensions as a message lists them: ".mp4, .webm, .gif or .mkv".
inline constexpr std::string_view kAnimationExtensions = ".mp4, .webm, .gif or .mkv";

// --fps: the frames per second, 1 to 120, 25 when not given.
constexpr int kMinFps = 1;
constexpr int kMaxFps = 120;
constexpr int kDefaultFps = 25;

// --scale: each cell becomes S x S pixels, S from 1 to 8. Without --scale the PNG outputs keep one
// pixel a cell and the animation takes 4, at which the 151-pixel field is 604 pixels wide.
constexpr int kMinScale = 1;
constexpr int kMaxScale = 8;
constexpr int kDefaultPictureScale = 1;
constexpr int kDefaultAnimationScale = 4;
