// Saving a file the user asked for: the dialog, the write through QSaveFile, and the message
// when it fails.
#include "ui/save_file.h"

#include <QDir>
#include <QFileInfo>

#include "ui/application.h"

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
