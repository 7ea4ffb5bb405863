// The program's entry: the application object, the main window, the message loop.
#include <exception>

#include "ui/Unit1.h"
#include "ui/application.h"
#include "ui/start_guard.h"

int main(int argc, char** argv) {
  // Without a reachable display Qt would abort; the guard turns that into one clear line and
  // exit status 1.
  StartGuard guard(argc > 0 ? argv[0] : nullptr);
  TApplication app(argc, argv);
  guard.Done();
  app.SetTitle(QString::fromUtf8(ApplicationTitle));
  QApplication::setApplicationName(QStringLiteral("advection-diffusion"));
  QGuiApplication::setDesktopFileName(QStringLiteral("advection-diffusion"));
  try {
    std::unique_ptr<TForm1> form1 = CreateForm1();
    form1->show();
    app.exec();
  } catch (const std::exception& e) {
    app.ShowException(QString::fromLocal8Bit(e.what()));
  }
  return 0;
}
