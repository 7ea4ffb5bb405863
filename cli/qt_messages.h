// Qt's own messages (its warnings about the environment, the platform plugin, fonts, ...) as
// the program's: on standard error, each line with "advection-diffusion: " in front, as every
// other line the program prints has.
#pragma once

#include <QString>
#include <QtGlobal>

// `text`, a message of Qt's formatted as Qt formats it, with the prefix in front of each line.
QString ProgramQtMessage(const QString& text);

// From now on Qt's messages go to standard error with the prefix.
void PrefixQtMessages();
