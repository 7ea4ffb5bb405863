// A batch output written whole or not at all, without waiting for the disk: the bytes go to a
// new temporary file beside the target, which then replaces it in one rename. A reader sees the
// old file or the whole new one, never a part, and a failed write leaves nothing behind. Unlike
// QSaveFile it does not sync each file to the disk before the rename; the system writes the
// files out in its own time, as it does any program's output. For a run that writes thousands
// of files, those syncs were most of the run's time.
#pragma once

#include <QString>

#include "scenario/owned_fd.h"

// Writes `size` bytes to `path` as above. An empty result means written; otherwise the
// system's reason it was not.
QString WriteByRename(const QString& path, const char* bytes, qint64 size);

// Makes a new, empty temporary file beside `path`, named as WriteByRename names its own (hidden,
// unique to this process and call), for a writer that fills it some other way and renames it
// over `path` when whole. Sets `temporary` to its path; an empty result means made, otherwise
// the system's reason it was not.
QString MakeTemporaryBeside(const QString& path, QByteArray& temporary);

// Writes `size` bytes to a new temporary file beside `path`, named as WriteByRename names its
// own, for a caller that renames it over `path` later, once something else is in place. Sets
// `temporary` to its path; an empty result means written, otherwise the system's reason it was
// not, and nothing is left.
QString WriteTemporaryBeside(const QString& path, const char* bytes, qint64 size,
                             QByteArray& temporary);

// A file that grows by whole records, such as the run record: each Append adds its bytes at the
// end in one write, so a run that is killed leaves the records appended so far. A write that
// fails part-way is cut back off, so the file never ends in part of a record.
class AppendingFile {
 public:
  // Makes `path` hold `head` alone, as WriteByRename does, and opens it to append to. An empty
  // result means done; otherwise the system's reason it was not.
  QString Start(const QString& path, const char* head, qint64 size);
  // Adds `size` bytes at the end; an empty result means written.
  QString Append(const char* bytes, qint64 size);

 private:
  OwnedFd fd_;
  qint64 size_ = 0;
};
