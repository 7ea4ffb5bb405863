// Writing a file through a temporary beside it and one rename, and the run record's appending
// file.
#include "batch/rename_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <atomic>
#include <cerrno>

#include "scenario/append_whole.h"
#include "scenario/system_error.h"
#include "scenario/write_all.h"

namespace {

QString SystemReason(int error) {
  return QString::fromLocal8Bit(SystemErrorText(error));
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
  OwnedFd fd(OpenTemporary(QFile::encodeName(path), temporary));
  if (!fd.Open()) return SystemReason(errno);
  if (fd.Close() != 0) {
    const int error = errno;
    ::unlink(temporary.constData());
    return SystemReason(error);
  }
  return {};
}

QString WriteTemporaryBeside(const QString& path, const char* bytes, qint64 size,
                             QByteArray& temporary) {
  OwnedFd fd(OpenTemporary(QFile::encodeName(path), temporary));
  if (!fd.Open()) return SystemReason(errno);
  int error = WriteAll(fd.Get(), bytes, static_cast<std::size_t>(size));
  // close reports what a delayed write could not do, such as a full disk on some file systems.
  if (fd.Close() != 0 && error == 0) error = errno;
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

QString AppendingFile::Start(const QString& path, const char* head, qint64 size) {
  if (QString failed = WriteByRename(path, head, size); !failed.isEmpty()) return failed;
  fd_.Reset(::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
  if (!fd_.Open()) return SystemReason(errno);
  size_ = size;
  return {};
}

QString AppendingFile::Append(const char* bytes, qint64 size) {
  if (!fd_.Open()) return SystemReason(EBADF);
  // What part of the record reached the file is cut off again.
  std::int64_t length = size_;
  const int error = AppendWhole(fd_.Get(), bytes, static_cast<std::size_t>(size), length);
  size_ = length;
  return error != 0 ? SystemReason(error) : QString();
}
