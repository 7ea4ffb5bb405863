// The slice window's context menu: Copy Data, Save Data As... and Save Chart As..., through the
// real window, with the save dialog answered by the test.
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "tests/sim_fixture.h"
#include "tests/slice_window_fixture.h"

namespace {

// Answers save dialogs at once, from a queue of answers ("" is a cancel), and keeps what was
// asked. `whileOpen` runs while the dialog is "open".
class AnsweringDialog : public SaveDialog {
 public:
  struct Question {
    QString caption, suggestedPath, filter, suffix;
  };
  QString AskPath(QWidget*, const QString& caption, const QString& suggestedPath,
                  const QString& filter, const QString& suffix) override {
    asked.push_back({caption, suggestedPath, filter, suffix});
    if (whileOpen) whileOpen();
    if (answers.empty()) return {};
    const QString answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<QString> answers;
  std::vector<Question> asked;
  std::function<void()> whileOpen;
};

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A home folder of the test's own for as long as it lives, with no desktop settings in it, so
// that the documents folder is $HOME/Documents. The old environment comes back afterwards.
class TemporaryHome {
 public:
  TemporaryHome() : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")) {
    hadConfig_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("HOME", dir_.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
  }
  ~TemporaryHome() {
    qputenv("HOME", oldHome_);
    if (hadConfig_) qputenv("XDG_CONFIG_HOME", oldConfig_);
  }
  QString Path() const { return dir_.path(); }
  QString Documents() const { return dir_.filePath("Documents"); }

 private:
  QTemporaryDir dir_;
  QByteArray oldHome_, oldConfig_;
  bool hadConfig_ = false;
};

class SliceExportTest : public SliceFixture {
 protected:
  void SetUp() override {
    SliceFixture::SetUp();
    ASSERT_TRUE(dir.isValid());
    TApplication::Instance()->SetSaveDialog(&dialog);
    TApplication::Instance()->RememberSaveFolder(QString());
  }
  void TearDown() override {
    TApplication::Instance()->SetSaveDialog(nullptr);
    TApplication::Instance()->RememberSaveFolder(QString());
    QLocale::setDefault(QLocale::c());
    SliceFixture::TearDown();
  }

  // A paused run on a field of distinct random values, with the slice's chart refilled.
  TSliceForm* FrozenSlice(QPoint from, QPoint to) {
    TSliceForm* w = OpenSlice(from, to);
    if (w == nullptr) return nullptr;
    form->BtnStartStopClick();
    FillRandom(S(), 7);
    S().Time = 12.3456;
    form->FormPaint();
    w->Chart().Flush();
    return w;
  }

  QString Path(const QString& name) const { return dir.filePath(name); }
  QStringList Files() const {
    return QDir(dir.path())
        .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  QTemporaryDir dir;
  AnsweringDialog dialog;
};

// Does the menu's rectangle touch the screen point `at`? Qt moves a menu that would not fit on
// the screen, to the other side of the point: one pixel of slack covers that.
bool Touches(const QRect& menu, QPoint at) {
  return menu.adjusted(-1, -1, 1, 1).contains(at);
}

// Is `image` pure red at (x, y)?
bool Red(const QImage& image, int x, int y) {
  return (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
}

TEST_F(SliceExportTest, TheMenuOpensOverTheChartAndTheWindowWithItsThreeCommands) {
  TSliceForm* w = OpenSlice({10, 40}, {140, 90});
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->SliceMenu, nullptr);
  QStringList texts;
  for (QAction* a : w->SliceMenu->actions()) texts << a->text();
  EXPECT_EQ(texts, (QStringList{"Copy Data", "Save Data As…", "Save Chart As…"}));
  for (const char* name : {"SliceMenu", "CopyData1", "SaveDataAs1", "SaveChartAs1"})
    EXPECT_NE(w->findChild<QObject*>(name), nullptr) << name;

  QWindow* window = w->windowHandle();
  for (const QPoint p : {w->SliceChart->geometry().center(), QPoint(5, 100), QPoint(200, 220)}) {
    QTest::mouseClick(window, Qt::RightButton, {}, p);
    EXPECT_EQ(QApplication::activePopupWidget(), w->SliceMenu) << p.x() << "," << p.y();
    EXPECT_TRUE(w->SliceMenu->isVisible());
    EXPECT_TRUE(Touches(w->SliceMenu->geometry(), w->mapToGlobal(p)))
        << "the menu opens at the pointer " << p.x() << "," << p.y();
    w->SliceMenu->close();
  }
  QTest::mouseClick(window, Qt::LeftButton, {}, w->SliceChart->geometry().center());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the left button opens nothing";
  EXPECT_TRUE(Messages().messages.empty());
}

// The keyboard's menu key: the platform turns it into a context menu event for the active
// window, which goes to the focus widget. The chart takes no focus, so it is the window's.
TEST_F(SliceExportTest, TheMenuKeyOpensTheMenuWithoutReachingTheChart) {
  TSliceForm* w = OpenSlice({10, 40}, {140, 90});
  ASSERT_NE(w, nullptr);
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  int sceneEvents = 0;
  struct Counter : QObject {
    int* n;
    explicit Counter(int* count) : n(count) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::GraphicsSceneContextMenu || e->type() == QEvent::ContextMenu) ++*n;
      return false;
    }
  } counter(&sceneEvents);
  w->SliceChart->scene()->installEventFilter(&counter);
  w->SliceChart->viewport()->installEventFilter(&counter);
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
  QCoreApplication::sendEvent(w->windowHandle(), &key);
  EXPECT_EQ(QApplication::activePopupWidget(), w->SliceMenu);
  EXPECT_EQ(sceneEvents, 0);
  // For the keyboard, Qt places a widget's menu at the widget's middle: here the window's.
  EXPECT_TRUE(Touches(w->SliceMenu->geometry(), w->mapToGlobal(w->rect().center())))
      << "the menu opens in the middle of the window";
  w->SliceMenu->close();
}

// The CSV holds the chart's points: the header, each sample's cell as sampled after clamping
// to the grid, and its temperature to the last bit, in the C locale whatever the desktop's.
TEST_F(SliceExportTest, TheCsvHoldsTheChartsPointsToTheLastBit) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const struct {
    QPoint from, to;
    SampledCell first, last;
    int samples;
  } cases[] = {{{3, 140}, {120, 17}, {3, 140}, {120, 17}, 124},
               {{140, 140}, {-400, 700}, {140, 140}, {0, 150}, 561}};
  for (const auto& c : cases) {
    TSliceForm* w = FrozenSlice(c.from, c.to);
    ASSERT_NE(w, nullptr);
    const QString path = Path(QStringLiteral("data-%1.csv").arg(c.samples));
    dialog.answers = {path};
    w->SaveDataAs1->trigger();
    const QList<QByteArray> lines = ReadAll(path).split('\n');
    const QList<QPointF> points = w->Series1->points();
    ASSERT_EQ(points.size(), c.samples);
    ASSERT_EQ(lines.size(), c.samples + 2)
        << "header, samples, and an empty rest after the last newline";
    EXPECT_EQ(lines.front(), "sample,column,row,temperature");
    EXPECT_TRUE(lines.back().isEmpty());
    for (int k = 0; k < c.samples; ++k) {
      const QList<QByteArray> fields = lines[k + 1].split(',');
      ASSERT_EQ(fields.size(), 4) << lines[k + 1].toStdString();
      EXPECT_EQ(fields[0].toInt(), k);
      const int col = fields[1].toInt(), row = fields[2].toInt();
      ASSERT_TRUE(col >= 0 && col <= 150 && row >= 0 && row <= 150) << k;
      const double t = std::strtod(fields[3].constData(), nullptr);
      const double y = points[k].y();
      EXPECT_EQ(std::memcmp(&t, &y, sizeof t), 0) << k << ": " << fields[3].toStdString();
      EXPECT_EQ(t, S().Temp[row][col]) << "the cell in the file is the one sampled, at " << k;
      if (k == 0) {
        EXPECT_EQ((SampledCell{col, row}), c.first);
      }
      if (k == c.samples - 1) {
        EXPECT_EQ((SampledCell{col, row}), c.last);
      }
    }
    ASSERT_EQ(dialog.asked.size(), 1u);
    const AnsweringDialog::Question& q = dialog.asked[0];
    EXPECT_EQ(QFileInfo(q.suggestedPath).fileName(), "slice-0-t12.34.csv");
    EXPECT_EQ(q.suffix, "csv");
    EXPECT_TRUE(q.filter.contains("*.csv"));
    EXPECT_TRUE(Messages().messages.empty());
    dialog.asked.clear();
    w->close();
    Pump(5);
    form->BtnStartStopClick();
  }
}

TEST_F(SliceExportTest, CopyDataPutsTheSameTableOnTheClipboardWithTabs) {
  TSliceForm* w = FrozenSlice({0, 75}, {150, 20});
  ASSERT_NE(w, nullptr);
  QGuiApplication::clipboard()->setText("before");
  w->CopyData1->trigger();
  const QString copied = QGuiApplication::clipboard()->text();
  dialog.answers = {Path("same.csv")};
  w->SaveDataAs1->trigger();
  const QString csv = QString::fromUtf8(ReadAll(Path("same.csv")));
  ASSERT_FALSE(csv.isEmpty());
  EXPECT_EQ(copied, QString(csv).replace(',', '\t'));
  EXPECT_TRUE(copied.startsWith("sample\tcolumn\trow\ttemperature\n0\t0\t75\t"));
  EXPECT_EQ(copied.count('\n'), 152);
  EXPECT_TRUE(dialog.asked.size() == 1 && Messages().messages.empty()) << "copying asks nothing";
}

TEST_F(SliceExportTest, TheChartPngHasTheChartsSizeAndShowsItsRedLine) {
  TSliceForm* w = OpenSlice({0, 75}, {150, 75});  // a cold field: a flat line at 0
  ASSERT_NE(w, nullptr);
  Pump(40);
  const QString path = Path("chart.png");
  dialog.answers = {path};
  w->SaveChartAs1->trigger();
  const QImage png(path);
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.size(), w->SliceChart->size() * w->SliceChart->devicePixelRatio());
  int longestRedRow = 0;
  for (int y = 0; y < png.height(); ++y) {
    int red = 0;
    for (int x = 0; x < png.width(); ++x) red += Red(png, x, y);
    longestRedRow = std::max(longestRedRow, red);
  }
  EXPECT_GT(longestRedRow, png.width() / 2) << "a flat red line across the plot";
  ASSERT_EQ(dialog.asked.size(), 1u);
  EXPECT_TRUE(QFileInfo(dialog.asked[0].suggestedPath).fileName().startsWith("slice-0-t"));
  EXPECT_TRUE(dialog.asked[0].suggestedPath.endsWith(".png"));
  EXPECT_EQ(dialog.asked[0].suffix, "png");
  EXPECT_TRUE(Messages().messages.empty());
}

// A path that cannot be written gives one message, captioned with the application title,
// naming the path and the system's reason; the old file and the folder are left as they were.
TEST_F(SliceExportTest, AnUnwritablePathGivesOneMessageAndLeavesTheOldFileUntouched) {
  TSliceForm* w = FrozenSlice({10, 40}, {140, 90});
  ASSERT_NE(w, nullptr);
  WriteAll(Path("plain-file"), "not a folder");
  // A name so long that the temporary file beside it cannot be made: the old file stays.
  const QString longName = QString(250, 'x') + ".csv";
  WriteAll(Path(longName), "old content");
  WriteAll(Path("readonly.csv"), "old content");
  QFile::setPermissions(Path("readonly.csv"), QFile::ReadOwner);
  struct Case {
    QString path;
    bool onlyWithoutRoot;
  };
  const Case cases[] = {{Path("missing-folder/data.csv"), false},
                        {Path("plain-file/data.csv"), false},
                        {Path(longName), false},
                        {Path("readonly.csv"), true}};
  for (QAction* command : {w->SaveDataAs1, w->SaveChartAs1}) {
    for (const Case& c : cases) {
      if (c.onlyWithoutRoot && geteuid() == 0) continue;  // root may write anywhere
      const QStringList before = Files();
      const QByteArray old = ReadAll(c.path);
      Messages().messages.clear();
      dialog.answers = {c.path};
      command->trigger();
      ASSERT_EQ(Messages().messages.size(), 1u) << c.path.toStdString();
      const RecordedMessage& m = Messages().messages[0];
      EXPECT_EQ(m.caption, "Advection Diffusion Program");
      EXPECT_TRUE(m.text.contains(QDir::toNativeSeparators(c.path))) << m.text.toStdString();
      const QString reason = m.text.section('\n', 1);
      EXPECT_GT(reason.size(), 3) << m.text.toStdString();
      EXPECT_NE(reason, "Unknown error");
      EXPECT_EQ(ReadAll(c.path), old);
      EXPECT_EQ(Files(), before) << "no file left behind";
    }
  }
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(form->Slices.At(0), w);
}

TEST_F(SliceExportTest, CancellingWritesNothingAndShowsNothing) {
  TSliceForm* w = FrozenSlice({10, 40}, {140, 90});
  ASSERT_NE(w, nullptr);
  TApplication::Instance()->RememberSaveFolder(dir.path());
  for (QAction* command : {w->SaveDataAs1, w->SaveChartAs1}) {
    dialog.answers = {QString()};
    command->trigger();
  }
  EXPECT_EQ(dialog.asked.size(), 2u);
  EXPECT_TRUE(Files().isEmpty());
  EXPECT_TRUE(Messages().messages.empty());
}

// The dialog starts in the documents folder, then in the folder last saved to; the run goes on
// while it is open.
TEST_F(SliceExportTest, TheDialogStartsInTheLastFolderUsedAndTheRunGoesOnBehindIt) {
  TSliceForm* w = OpenSlice({10, 40}, {140, 90});
  ASSERT_NE(w, nullptr);
  double timeBefore = 0.0, timeAfter = 0.0;
  dialog.whileOpen = [&] {
    timeBefore = S().Time;
    Pump(40);
    timeAfter = S().Time;
  };
  TemporaryHome home;
  ASSERT_TRUE(QDir().mkdir(home.Documents()));
  const QString documents = home.Documents();
  dialog.answers = {QString(), Path("a.csv"), Path("missing/b.png"), QString()};
  w->SaveDataAs1->trigger();
  EXPECT_GT(timeAfter, timeBefore) << "the run goes on behind the dialog";
  w->SaveDataAs1->trigger();
  w->SaveChartAs1->trigger();
  w->SaveChartAs1->trigger();
  ASSERT_EQ(dialog.asked.size(), 4u);
  EXPECT_EQ(QFileInfo(dialog.asked[0].suggestedPath).absolutePath(),
            QDir(documents).absolutePath());
  EXPECT_EQ(QFileInfo(dialog.asked[1].suggestedPath).absolutePath(), QDir(documents).absolutePath())
      << "a cancel uses no folder";
  EXPECT_EQ(QFileInfo(dialog.asked[2].suggestedPath).absolutePath(),
            QDir(dir.path()).absolutePath());
  EXPECT_EQ(QFileInfo(dialog.asked[3].suggestedPath).absolutePath(),
            QDir(dir.path()).absolutePath())
      << "a failed save does not move it";
  EXPECT_EQ(Messages().messages.size(), 1u);
}

// Qt's standard dialog, driven from single-shot timers: picking an existing file asks first, and
// only a yes returns it; a name typed without an extension gets the file type's.
TEST(StandardSaveDialog, AnExistingFileIsReturnedOnlyOnceTheUserConfirmed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString existing = dir.filePath("old.csv");
  WriteAll(existing, "old");
  const struct {
    QString typed;
    QMessageBox::StandardButton answer;
    bool asked;
    QString result;
  } cases[] = {{"old.csv", QMessageBox::No, true, QString()},
               {"old.csv", QMessageBox::Yes, true, existing},
               {"old", QMessageBox::Yes, true, existing},
               {"new", QMessageBox::No, false, dir.filePath("new.csv")}};
  for (const auto& c : cases) {
    bool asked = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->objectName(), "SaveDialog");
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        asked = true;
        box->button(c.answer)->click();
      });
      dialog->selectFile(dir.filePath(c.typed));
      static_cast<QDialog*>(dialog)->accept();  // as the Save button does
      if (dialog->isVisible()) dialog->reject();
    });
    StandardSaveDialog standard;
    const QString path = standard.AskPath(
        nullptr, "Save Data As", dir.filePath("slice-0-t0.00.csv"), "CSV files (*.csv)", "csv");
    EXPECT_EQ(asked, c.asked) << c.typed.toStdString();
    EXPECT_EQ(path, c.result) << c.typed.toStdString();
    EXPECT_EQ(ReadAll(existing), "old") << "the dialog itself writes nothing";
  }
}

// The first dialog of a run starts in the documents folder, or at home where there is none; a
// folder that does not exist would make the dialog start in the working folder. The program
// makes no folder of its own.
TEST_F(SliceExportTest, TheFirstDialogStartsInDocumentsOrAtHomeWithoutThem) {
  TSliceForm* w = OpenSlice({10, 40}, {140, 90});
  ASSERT_NE(w, nullptr);
  for (const bool withDocuments : {true, false}) {
    TemporaryHome home;
    if (withDocuments) {
      ASSERT_TRUE(QDir().mkdir(home.Documents()));
    }
    const QString expected = withDocuments ? home.Documents() : home.Path();
    dialog.asked.clear();
    dialog.answers = {QString(), QString()};
    w->SaveDataAs1->trigger();
    w->SaveChartAs1->trigger();
    ASSERT_EQ(dialog.asked.size(), 2u);
    for (const AnsweringDialog::Question& q : dialog.asked) {
      EXPECT_EQ(QFileInfo(q.suggestedPath).absolutePath(), QDir(expected).absolutePath())
          << q.caption.toStdString() << (withDocuments ? ", with" : ", without") << " Documents";
    }
    EXPECT_EQ(QFileInfo(home.Documents()).exists(), withDocuments) << "no folder is made";
  }
}

}  // namespace
