// Saving a file the user asked for: the save dialog, then a write through QSaveFile, so that a
// failed or cancelled save never leaves a half-written or truncated file behind.
#pragma once

#include <QString>
#include <functional>

class QIODevice;
class QWidget;

// Writes the whole content to the device; returns an empty string, or the reason it failed.
using ContentWriter = std::function<QString(QIODevice&)>;

// Writes `path` through QSaveFile; returns an empty string, or the system's reason it failed.
QString WriteThroughSaveFile(const QString& path, const ContentWriter& write);

// The one message a failed save shows: the path and the reason.
QString SaveFailedText(const QString& path, const QString& reason);

// Asks where to save (the dialog starts in the folder last saved to in this run, or in the
// documents folder, with `fileName` suggested) and writes there. A cancel writes and shows
// nothing; a failure shows one message. Returns whether a file was written.
bool SaveAs(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
            const QString& defaultSuffix, const ContentWriter& write);
