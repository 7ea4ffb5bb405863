// Writing a file whole or not at all: through QSaveFile, whose temporary file is synced to the
// disk and replaces the old one only once it is complete. The slice windows' saves write this
// way; a batch run's many outputs go through rename_file.h, which does not wait for the disk.
#pragma once

#include <QString>
#include <functional>

class QIODevice;

// Writes the whole content to the device; returns an empty string, or the reason it failed.
using ContentWriter = std::function<QString(QIODevice&)>;

// Writes `path` through QSaveFile; returns an empty string, or the system's reason it failed.
QString WriteThroughSaveFile(const QString& path, const ContentWriter& write);
