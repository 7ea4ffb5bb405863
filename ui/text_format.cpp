// Numbers as the window shows them, in the system's locale without digit grouping.
#include "ui/text_format.h"

#include <QLocale>

QLocale DisplayLocale() {
  QLocale locale = QLocale::system();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

QString RealToText(double value) {
  return DisplayLocale().toString(value, 'g', 15);
}

QString IntToText(long long value) {
  return DisplayLocale().toString(value);
}
