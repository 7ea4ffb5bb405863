// TApplication: the windows it adopts, its messages through the message sink, and the
// exceptions caught around every event.
#include "ui/application.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <exception>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Owned windows go before the application object itself.
TApplication::~TApplication() {
  DestroyAdopted();
}

void TApplication::DestroyAdopted() {
  // Destroying a window runs no close handler.
  for (const QPointer<QWidget>& window : owned_) delete window.data();
  owned_.clear();
}

void TApplication::Adopt(QWidget* window) {
  window->setAttribute(Qt::WA_QuitOnClose, false);
  owned_.emplace_back(window);
}

TApplication* TApplication::Instance() {
  return qobject_cast<TApplication*>(qApp);
}

void TApplication::ShowMessage(const QString& text) {
  sink_->Show(title_, text);
}

void TApplication::ShowException(const QString& what) {
  ShowMessage(what.isEmpty() ? QStringLiteral("An unexpected error occurred.") : what);
}

void TApplication::SetMessageSink(MessageSink* sink) {
  sink_ = sink ? sink : &boxSink_;
}

QString TApplication::AskSavePath(QWidget* parent, const QString& caption,
                                  const QString& suggestedPath, const QString& filter,
                                  const QString& defaultSuffix) {
  return saveDialog_->AskPath(parent, caption, suggestedPath, filter, defaultSuffix);
}

void TApplication::SetSaveDialog(SaveDialog* dialog) {
  saveDialog_ = dialog ? dialog : &standardSaveDialog_;
}

QString TApplication::SaveFolder() const {
  if (!saveFolder_.isEmpty()) return saveFolder_;
  // Qt names the documents folder whether or not it exists, and a dialog handed a folder that
  // does not exist starts in the working folder instead; so where there is none, the dialog
  // starts at home. No folder is made on the user's behalf.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowException(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowException(QString());
  }
  return false;
}

void ShowMessage(const QString& text) {
  if (TApplication* app = TApplication::Instance()) app->ShowMessage(text);
}
