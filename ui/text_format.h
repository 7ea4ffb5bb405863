// Numbers as the program shows them: reals in general format with at most 15 significant
// digits, trailing zeros dropped, the system's decimal separator and no digit grouping.
#pragma once

#include <QLocale>
#include <QString>

// The system's locale without digit grouping: the labels' and the chart axes' numbers.
QLocale DisplayLocale();
QString RealToText(double value);
QString IntToText(long long value);
