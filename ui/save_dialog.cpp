// The program's save dialog: Qt's standard file dialog.
#include "ui/save_dialog.h"

#include <QFileDialog>

QString StandardSaveDialog::AskPath(QWidget* parent, const QString& caption,
                                    const QString& suggestedPath, const QString& filter,
                                    const QString& defaultSuffix) {
  QFileDialog dialog(parent, caption, suggestedPath, filter);
  dialog.setObjectName("SaveDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // A name typed without an extension gets the file type's, before the overwrite question.
  dialog.setDefaultSuffix(defaultSuffix);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}
