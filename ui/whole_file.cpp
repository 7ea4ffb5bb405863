// WriteThroughSaveFile: a file written whole through QSaveFile, with the reason when it fails.
#include "ui/whole_file.h"

#include <QSaveFile>
#include <cerrno>

#include "scenario/system_error.h"

namespace {

// Qt's reason for a failed open or commit, or the system's where Qt has none (it loses it on
// some paths, such as a name too long for the temporary file that replaces an existing one).
QString FailureReason(const QFileDevice& file, int systemError) {
  const QString reason = file.errorString();
  if (systemError != 0 && (reason.isEmpty() || reason == QLatin1String("Unknown error")))
    return QString::fromLocal8Bit(SystemErrorText(systemError));
  return reason;
}

}  // namespace

QString WriteThroughSaveFile(const QString& path, const ContentWriter& write) {
  QSaveFile file(path);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) return FailureReason(file, errno);
  const QString failure = write(file);
  if (!failure.isEmpty()) {
    file.cancelWriting();
    return failure;
  }
  // Only a complete write replaces the file, in one step.
  errno = 0;
  if (!file.commit()) return FailureReason(file, errno);
  return {};
}
