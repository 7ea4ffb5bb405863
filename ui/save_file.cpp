#include "ui/save_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include "ui/application.h"

namespace {

// Qt's reason for a failed open or commit, or the system's where Qt has none (it loses it on
// some paths, such as a name too long for the temporary file that replaces an existing one).
QString FailureReason(const QFileDevice& file, int systemError) {
  const QString reason = file.errorString();
  if (systemError != 0 && (reason.isEmpty() || reason == QLatin1String("Unknown error")))
    return QString::fromLocal8Bit(std::strerror(systemError));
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

QString SaveFailedText(const QString& path, const QString& reason) {
  return QStringLiteral("Could not save \"%1\".\n%2").arg(QDir::toNativeSeparators(path), reason);
}

bool SaveAs(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
            const QString& defaultSuffix, const ContentWriter& write) {
  TApplication* app = TApplication::Instance();
  if (app == nullptr) return false;
  const QString suggested = QDir(app->SaveFolder()).filePath(fileName);
  const QString path = app->AskSavePath(parent, caption, suggested, filter, defaultSuffix);
  if (path.isEmpty()) return false;
  const QString reason = WriteThroughSaveFile(path, write);
  if (!reason.isEmpty()) {
    app->ShowMessage(SaveFailedText(path, reason));
    return false;
  }
  app->RememberSaveFolder(QFileInfo(path).absolutePath());
  return true;
}
