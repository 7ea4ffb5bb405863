// Saving a file the user asked for: the save dialog, then a write through QSaveFile, so that a
// failed or cancelled save never leaves a half-written or truncated file behind.
#pragma once

#include <QString>

#include "ui/whole_file.h"

class QWidget;

// The one message a failed save shows: the path and the reason.
QString SaveFailedText(const QString& path, const QString& reason);

// Asks where to save (the dialog starts in the folder last saved to in this run, or in the
// documents folder, with `fileName` suggested) and writes there. A cancel writes and shows
// nothing; a failure shows one message. Returns whether a file was written.
bool SaveAs(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
            const QString& defaultSuffix, const ContentWriter& write);
