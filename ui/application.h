// The application object: it owns the windows that have no other owner, shows plain messages
// captioned with its title, and catches any exception that escapes an event handler, shows it
// and lets the program go on.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "ui/message_sink.h"
#include "ui/save_dialog.h"

// The application object's title: the caption of the task-bar entry and of every plain message
// box.
inline constexpr char ApplicationTitle[] = "Advection Diffusion Program";

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  static TApplication* Instance();

  const QString& Title() const { return title_; }
  void SetTitle(const QString& title) { title_ = title; }

  // A plain message box captioned with the title.
  void ShowMessage(const QString& text);
  // The display of an exception that escaped a handler.
  void ShowException(const QString& what);

  // Replaces where messages go (tests record them); nullptr restores the message box.
  void SetMessageSink(MessageSink* sink);

  // Asks where to save a file (see SaveDialog); an empty result means cancelled.
  QString AskSavePath(QWidget* parent, const QString& caption, const QString& suggestedPath,
                      const QString& filter, const QString& defaultSuffix);
  // Replaces the save dialog (tests answer at once); nullptr restores the standard dialog.
  void SetSaveDialog(SaveDialog* dialog);
  // Where save dialogs start: the folder last saved to in this run, or else the documents
  // folder, or the home folder where there is no documents folder.
  QString SaveFolder() const;
  // `folder` was saved to; an empty one forgets the last folder.
  void RememberSaveFolder(const QString& folder) { saveFolder_ = folder; }

  // Takes a top-level window into the application's keeping: it ends with the application.
  void Adopt(QWidget* window);
  int AdoptedCount() const { return static_cast<int>(owned_.size()); }
  // Destroys every adopted window now, as the application's end does.
  void DestroyAdopted();

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  QString title_;
  MessageBoxSink boxSink_;
  MessageSink* sink_ = &boxSink_;
  StandardSaveDialog standardSaveDialog_;
  SaveDialog* saveDialog_ = &standardSaveDialog_;
  QString saveFolder_;
  std::vector<QPointer<QWidget>> owned_;
};

// The application's plain message box, as the windows call it.
void ShowMessage(const QString& text);
