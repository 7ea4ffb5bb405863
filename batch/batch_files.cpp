// The names of a batch run's files and the check for an earlier run's files that a run would
// replace.
#include "batch/batch_files.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

#include "cli/animation_format.h"
#include "scenario/system_error.h"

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

qint64 OutputCount(int steps, int every) {
  if (every <= 0) return 1;
  return steps / every + 1 + (steps % every != 0 ? 1 : 0);
}

namespace {

// An output's name taken apart: the step's digits and, for a slice's table, its slot.
struct OutputName {
  QString digits;
  int slot = -1;  // -1 for the field's files
};

std::optional<OutputName> ReadOutputName(const QString& name) {
  static const QRegularExpression pattern(
      QStringLiteral("^(?:field-(\\d{1,10})\\.(?:csv|png)|slice-(\\d{1,2})-(\\d{1,10})\\.csv)$"));
  const QRegularExpressionMatch m = pattern.match(name);
  if (!m.hasMatch()) return std::nullopt;
  if (m.capturedLength(1) > 0) return OutputName{m.captured(1), -1};
  return OutputName{m.captured(3), m.captured(2).toInt()};
}

// Whether a run of `steps` steps, outputs as `every` says and `slices` slices, writes a file of
// the name `name` takes apart to.
bool RunWrites(const OutputName& name, int steps, int every, int slices) {
  if (name.digits.size() != QString::number(steps).size() || name.slot >= slices) return false;
  bool ok = false;
  const qlonglong step = name.digits.toLongLong(&ok);
  return ok && step <= steps && IsOutputStep(static_cast<int>(step), steps, every);
}

QString RemoveFile(const QDir& folder, const QString& name) {
  const QByteArray path = QFile::encodeName(folder.filePath(name));
  if (::unlink(path.constData()) == 0 || errno == ENOENT) return {};
  return QStringLiteral("\"%1\": %2")
      .arg(folder.filePath(name), QString::fromLocal8Bit(SystemErrorText(errno)));
}

}  // namespace

QString FirstFileReplaced(const QString& folder, int steps, int every, int slices,
                          bool fieldFiles) {
  // Looks at what the folder holds rather than at every name the run would write, which for a
  // long run with frequent outputs would be far more.
  const QStringList entries =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& entry : entries) {
    if (entry == QLatin1String(RunRecordName)) return entry;
    const std::optional<OutputName> name = ReadOutputName(entry);
    if (name && fieldFiles && RunWrites(*name, steps, every, slices)) return entry;
  }
  return QString();
}

// Whether `entry`, a name from an earlier record, is an animation in the record's folder: a
// name with no folder in it, of a format --animation writes.
bool IsAnimationHere(const QString& entry) {
  return !entry.isEmpty() && !entry.contains(QLatin1Char('/')) &&
         !entry.startsWith(QLatin1Char('.')) && AnimationFormatOf(entry.toStdString()).has_value();
}

QString RemoveEarlierRun(const QString& folder, int steps, int every, int slices, bool fieldFiles,
                         const QString& animation) {
  const QDir dir(folder);
  const QString written = animation.isEmpty() ? QString() : QFileInfo(animation).absoluteFilePath();
  // The record's lines after its comment and header: step, time, then the files' names.
  QFile record(dir.filePath(QLatin1String(RunRecordName)));
  if (record.open(QIODevice::ReadOnly)) {
    while (!record.atEnd()) {
      const QByteArray line = record.readLine().trimmed();
      if (line.isEmpty() || line.startsWith('#') || line.startsWith("step,")) continue;
      const QList<QByteArray> cells = line.split(',');
      for (qsizetype k = 2; k < cells.size(); ++k) {
        const QString entry = QString::fromUtf8(cells[k]);
        if (IsAnimationHere(entry)) {
          if (QFileInfo(dir.filePath(entry)).absoluteFilePath() == written) continue;
          if (QString failed = RemoveFile(dir, entry); !failed.isEmpty()) return failed;
          continue;
        }
        const std::optional<OutputName> name = ReadOutputName(entry);
        if (!name || (fieldFiles && RunWrites(*name, steps, every, slices))) continue;
        if (QString failed = RemoveFile(dir, entry); !failed.isEmpty()) return failed;
      }
    }
  }
  // A temporary file is ".<output's name>.<process>-<number>.part"; one whose process has
  // ended belongs to nobody. One of a process still running is that run's own business.
  static const QRegularExpression leftover(
      QStringLiteral("^\\.(.+)\\.(\\d{1,10})-\\d{1,10}\\.part$"));
  const QStringList hidden =
      dir.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& entry : hidden) {
    const QRegularExpressionMatch m = leftover.match(entry);
    if (!m.hasMatch()) continue;
    if (m.captured(1) != QLatin1String(RunRecordName) && !ReadOutputName(m.captured(1)) &&
        !IsAnimationHere(m.captured(1)))
      continue;
    bool ok = false;
    const qlonglong process = m.captured(2).toLongLong(&ok);
    if (!ok || process <= 0 || process > std::numeric_limits<pid_t>::max()) continue;
    if (::kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH) continue;
    if (QString failed = RemoveFile(dir, entry); !failed.isEmpty()) return failed;
  }
  return {};
}
