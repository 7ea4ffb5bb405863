// Where the program asks for a file to save to: Qt's standard save dialog in the program,
// something that answers at once in tests.
#pragma once

#include <QString>

class QWidget;

class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  // Asks for a file to save to, starting from `suggestedPath` (a folder and a file name). An
  // empty result means the user cancelled. An existing file is returned only once the user
  // has confirmed that it is to be replaced.
  virtual QString AskPath(QWidget* parent, const QString& caption, const QString& suggestedPath,
                          const QString& filter, const QString& defaultSuffix) = 0;
};

// Qt's standard save dialog, modal: its event loop keeps timers running behind it. It asks
// before it lets the user pick an existing file.
class StandardSaveDialog : public SaveDialog {
 public:
  QString AskPath(QWidget* parent, const QString& caption, const QString& suggestedPath,
                  const QString& filter, const QString& defaultSuffix) override;
};
