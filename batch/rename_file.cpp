// Writing a file through a temporary beside it and one rename, and the run record's appending
// file.
#include "batch/rename_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "scenario/append_whole.h"

namespace {

QString SystemReason(int error) {
  char buffer[256];
  // The GNU strerror_r, which g++ selects: thread-safe, and it may return a static text.
  return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

// A name for the temporary file beside `target`: hidden, and unique to this process and call.
QByteArray TemporaryName(const QByteArray& target) {
  static std::atomic<unsigned> made{0};
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray folder = target.left(slash + 1);
  const QByteArray name = target.mid(slash + 1);
  return folder + '.' + name + '.' + QByteArray::number(getpid()) + '-' +
         QByteArray::number(made.fetch_add(1)) + ".part";
}

// Writes all of `bytes` to `fd`; returns 0 or the error.
int WriteAll(int fd, const char* bytes, qint64 size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, static_cast<std::size_t>(size));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += written;
    size -= written;
  }
  return 0;
}

// Opens a new temporary file beside `target` for writing; its descriptor, or -1 with errno set.
int OpenTemporary(const QByteArray& target, QByteArray& temporary) {
  int fd = -1;
  // A name left by an earlier process of the same number is passed over, never reused.
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = TemporaryName(target);
    fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) return -1;
  }
  return fd;
}

}  // namespace

QString MakeTemporaryBeside(const QString& path, QByteArray& temporary) {
  const int fd = OpenTemporary(QFile::encodeName(path), temporary);
  if (fd < 0) return SystemReason(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.constData());
    return SystemReason(error);
  }
  return {};
}

QString WriteTemporaryBeside(const QString& path, const char* bytes, qint64 size,
                             QByteArray& temporary) {
  const int fd = OpenTemporary(QFile::encodeName(path), temporary);
  if (fd < 0) return SystemReason(errno);
  int error = WriteAll(fd, bytes, size);
  // close reports what a delayed write could not do, such as a full disk on some file systems.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.constData());
    return SystemReason(error);
  }
  return {};
}

QString WriteByRename(const QString& path, const char* bytes, qint64 size) {
  QByteArray temporary;
  if (QString failed = WriteTemporaryBeside(path, bytes, size, temporary); !failed.isEmpty())
    return failed;
  if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
    const int error = errno;
    ::unlink(temporary.constData());
    return SystemReason(error);
  }
  return {};
}

AppendingFile::~AppendingFile() {
  if (fd_ >= 0) ::close(fd_);
}

QString AppendingFile::Start(const QString& path, const char* head, qint64 size) {
  if (QString failed = WriteByRename(path, head, size); !failed.isEmpty()) return failed;
  fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd_ < 0) return SystemReason(errno);
  size_ = size;
  return {};
}

QString AppendingFile::Append(const char* bytes, qint64 size) {
  if (fd_ < 0) return SystemReason(EBADF);
  // What part of the record reached the file is cut off again.
  std::int64_t length = size_;
  const int error = AppendWhole(fd_, bytes, static_cast<std::size_t>(size), length);
  size_ = length;
  return error != 0 ? SystemReason(error) : QString();
}
