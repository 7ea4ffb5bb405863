// The ffmpeg command that turns a batch run's frames into an animation: raw rgb24 frames on its
// standard input (QImage's RGB32 bytes, which
// ffmpeg calls bgr0), one file out, its encoder chosen by the format. Every argument is this
// program's own text; the only path is the output's, which is absolute and given with the
// "file:" protocol, so that ffmpeg can neither read it as an option nor pick another protocol.
#pragma once

#include <QSize>
#include <string>
#include <vector>

#include "cli/animation_format.h"

// The size of the frames for a picture of `picture` magnified: the same, or one pixel more at
// the right and the bottom where the encoder needs even sides (H.264 in 4:2:0).
QSize FrameSize(AnimationFormat format, QSize picture);

// The arguments after the program's name: ffmpeg reads `frame` sized bgr0 frames at `fps` from
// its standard input and writes `format` to `absolutePath`, replacing what is there (the
// temporary file made for it), and reports errors only, on standard error.
std::vector<std::string> FfmpegArguments(AnimationFormat format, QSize frame, int fps,
                                         const std::string& absolutePath);

// The path of the executable file `name` in the folders of PATH (the system's default path when
// PATH is not set), as execvp would find it; empty when there is none. Our own search, not
// QStandardPaths::findExecutable: that one skips PATH's empty entries, which execvp and a shell
// take as the current folder, and finds nothing when PATH is not set, where they take the
// system's default path; a batch run finds the ffmpeg a shell would run.
std::string FindOnPath(const std::string& name);

// The one line of a batch run that asks for an animation when ffmpeg is not on PATH, or an
// empty string.
std::string MissingEncoderLine(const std::string& animation);
