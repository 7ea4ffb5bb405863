// A batch output written whole or not at all, without waiting for the disk: the bytes go to a
// new temporary file beside the target, which then replaces it in one rename. A reader sees the
// old file or the whole new one, never a part, and a failed write leaves nothing behind. Unlike
// QSaveFile it does not sync each file to the disk before the rename; the system writes the
// files out in its own time, as it does any program's output. For a run that writes thousands
// of files, those syncs were most of the run's time.
#pragma once

#include <QString>

// Writes `size` bytes to `path` as above. An empty result means written; otherwise the
// system's reason it was not.
QString WriteByRename(const QString& path, const char* bytes, qint64 size);
