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
  std::vector<QPointer<QWidget>> owned_;
};

// The application's plain message box, as the windows call it.
void ShowMessage(const QString& text);
