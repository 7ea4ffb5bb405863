// The message sink of the program: a modal message box with one OK button.
#include "ui/message_sink.h"

#include <QApplication>
#include <QMessageBox>

void MessageBoxSink::Show(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setObjectName("MessageBox");
  box.exec();
}
