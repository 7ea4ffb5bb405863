#include "batch/batch_files.h"

#include <QDir>
#include <QRegularExpression>

namespace {

QString Step(int step, int steps) {
  return QString::number(step).rightJustified(QString::number(steps).size(), QLatin1Char('0'));
}

}  // namespace

OutputNames NamesAt(int step, int steps, int slices) {
  const QString n = Step(step, steps);
  OutputNames names{
      QStringLiteral("field-%1.csv").arg(n), QStringLiteral("field-%1.png").arg(n), {}};
  for (int k = 0; k < slices; ++k)
    names.sliceCsv.push_back(QStringLiteral("slice-%1-%2.csv").arg(k).arg(n));
  return names;
}

bool IsOutputStep(int step, int steps, int every) {
  return step == steps || (every > 0 && step % every == 0);
}

QString FirstFileReplaced(const QString& folder, int steps, int every, int slices) {
  // Looks at what the folder holds rather than at every name the run would write, which for a
  // long run with frequent outputs would be far more.
  const int width = static_cast<int>(QString::number(steps).size());
  const QRegularExpression name(QStringLiteral("^(?:field-(\\d{%1})\\.(?:csv|png)|"
                                               "slice-(\\d+)-(\\d{%1})\\.csv)$")
                                    .arg(width));
  const QStringList entries =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& entry : entries) {
    if (entry == QLatin1String(RunRecordName)) return entry;
    const QRegularExpressionMatch m = name.match(entry);
    if (!m.hasMatch()) continue;
    const bool isSlice = m.capturedLength(2) > 0;
    bool ok = false;
    const int step = (isSlice ? m.captured(3) : m.captured(1)).toInt(&ok);
    if (!ok || step > steps || !IsOutputStep(step, steps, every)) continue;
    if (isSlice) {
      const int slot = m.captured(2).toInt(&ok);
      if (!ok || slot >= slices) continue;
    }
    return entry;
  }
  return QString();
}
