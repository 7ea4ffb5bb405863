// A batch output written whole through a temporary file and a rename: the bytes arrive, an old
// file is replaced, and a write that fails says why and leaves the folder as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "batch/rename_file.h"
#include "tests/file_size_limit.h"

namespace {

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(WriteByRename, WritesNewFilesAndReplacesOldOnesWholeWithNothingElseLeft) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("field-1.csv"));
  const std::string large(3 << 20, 'x');  // more than one write may take
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {{"a new file", "0,1\n2,3\n"}, {"a larger one over it", large}, {"an empty one", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(WriteByRename(path, c.bytes.data(), static_cast<qint64>(c.bytes.size())), QString())
        << c.what;
    EXPECT_EQ(Contents(path), QByteArray::fromStdString(c.bytes)) << c.what;
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("field-1.csv")}) << c.what;
  }
}

TEST(WriteByRename, AFailedWriteSaysWhyAndLeavesTheFolderAsItWas) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("field-2.csv")));  // a folder in the way
  const struct {
    const char* what;
    QString path;
    QString reason;
  } cases[] = {
      {"a folder where the file goes", dir.filePath(QStringLiteral("field-2.csv")),
       QStringLiteral("Is a directory")},
      {"a folder that does not exist", dir.filePath(QStringLiteral("missing/field-1.csv")),
       QStringLiteral("No such file or directory")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteByRename(c.path, "1\n", 2), c.reason) << c.what;
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("field-2.csv")}) << c.what;
    EXPECT_TRUE(Entries(dir.filePath(QStringLiteral("field-2.csv"))).isEmpty()) << c.what;
  }
}

// The run record on a disk that fills part-way through a line: the line is cut back off, and
// once there is room again the next line follows the last whole one.
TEST(AppendingFile, ARecordCutShortByAFullDiskIsCutBackToTheLastWholeOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("run.csv"));
  AppendingFile record;
  const QByteArray head = "# head\nstep,time\n";
  ASSERT_EQ(record.Start(path, head.constData(), head.size()), QString());
  ASSERT_EQ(record.Append("0,0\n", 4), QString());
  {
    FileSizeLimit full(head.size() + 4 + 5);
    EXPECT_EQ(record.Append("10,0.0000125\n", 13), QStringLiteral("File too large"));
  }
  EXPECT_EQ(Contents(path), head + "0,0\n");
  ASSERT_EQ(record.Append("20,0.000025\n", 12), QString());
  EXPECT_EQ(Contents(path), head + "0,0\n20,0.000025\n");
}

}  // namespace
