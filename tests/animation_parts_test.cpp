// The parts of a batch run's animation: the options as read and repeated, the formats by
// extension, the pictures magnified and padded into frames, ffmpeg's arguments and its lookup on
// PATH, the helper process fed through a pipe, and the record's cell for the animation's name.
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "batch/animation_writer.h"
#include "batch/ffmpeg_command.h"
#include "batch/ffmpeg_process.h"
#include "batch/picture_scale.h"
#include "cli/animation_format.h"
#include "cli/program_line.h"
#include "cli/qt_options.h"
#include "cli/repeat_command.h"
#include "cli/scenario_args.h"

namespace {

// Parses `args` with ParseScenarioArgs. A UsageError is reported as a non-fatal failure carrying
// its message, and a default ParsedArgs is returned instead, so the caller's checks go on and fail
// on its fields rather than std::get throwing.
ParsedArgs Parsed(const std::vector<std::string>& args) {
  auto parsed = ParseScenarioArgs(args);
  if (auto* fault = std::get_if<UsageError>(&parsed)) ADD_FAILURE() << fault->message;
  return std::get_if<ParsedArgs>(&parsed) ? std::get<ParsedArgs>(parsed) : ParsedArgs{};
}

// A picture whose every pixel has its own random colour.
QImage RandomPicture(int width, int height, unsigned seed) {
  // A fixed seed gives the same picture on every run, so a failing pixel can be found again; each
  // test passes its own seed.
  std::mt19937 random(seed);
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.setPixel(x, y, qRgb(random() % 256, random() % 256, random() % 256));
  return picture;
}

TEST(AnimationOptions, AreReadIntoTheBatchOptionsAndRepeatedByTheRecordsCommand) {
  // Whatever order the arguments come in, the expected command lists them in one order: the second
  // case gives --fps first and --every last, yet its command ends "--every 1 --animation b.GIF
  // --fps 30 --scale 8". A value beginning with -- stays joined by '=', and a path with a space is
  // single-quoted. An fps or scale not given reads as 0.
  const struct {
    std::vector<std::string> args;
    std::string animation;
    int fps, scale;
    std::string command;
  } cases[] = {
      {{"--batch", "--steps", "5", "--every", "5", "--animation", "a.mp4"},
       "a.mp4",
       0,
       0,
       "advection-diffusion --batch --steps 5 --every 5 --animation a.mp4"},
      {{"--fps=30", "--batch", "--steps", "5", "--animation=b.GIF", "--scale", "8", "--every=1"},
       "b.GIF",
       30,
       8,
       "advection-diffusion --batch --steps 5 --every 1 --animation b.GIF --fps 30 --scale 8"},
      {{"--batch", "--steps", "5", "--every", "2", "--animation=--odd.webm", "--fps", "1",
        "--force"},
       "--odd.webm",
       1,
       0,
       "advection-diffusion --batch --steps 5 --every 2 --animation=--odd.webm --fps 1 --force"},
      {{"--batch", "--steps", "5", "--scale", "1", "--output", "o"},
       "",
       0,
       1,
       "advection-diffusion --batch --steps 5 --output o --scale 1"},
      {{"--batch", "--steps", "5", "--every", "5", "--animation", "x y/c.mkv", "--fps", "120",
        "--scale", "2"},
       "x y/c.mkv",
       120,
       2,
       "advection-diffusion --batch --steps 5 --every 5 --animation 'x y/c.mkv' --fps 120 --scale "
       "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const ParsedArgs parsed = Parsed(c.args);
    EXPECT_EQ(parsed.batch.animation, c.animation);
    EXPECT_EQ(parsed.batch.fps, c.fps);
    EXPECT_EQ(parsed.batch.scale, c.scale);
    EXPECT_EQ(RepeatCommand(parsed), c.command);
  }
}

TEST(AnimationFormatOf, TakesTheFourExtensionsInAnyCaseAndNothingElse) {
  // The extension is what follows the last dot of the last path part, in any case. A name that is
  // only an extension (".mp4", "dir/.gif"), a trailing slash or space, an unknown or cut
  // extension, and the empty path all give no format.
  const struct {
    const char* path;
    std::optional<AnimationFormat> format;
  } cases[] = {
      {"a.mp4", AnimationFormat::Mp4},
      {"dir/b.webm", AnimationFormat::WebM},
      {"C.GIF", AnimationFormat::Gif},
      {"/abs/d.Mkv", AnimationFormat::Mkv},
      {"x.tar.mkv", AnimationFormat::Mkv},
      {"a.mp4.gif", AnimationFormat::Gif},
      {".mp4", std::nullopt},
      {"dir/.gif", std::nullopt},
      {"a.mp4/", std::nullopt},
      {"a.avi", std::nullopt},
      {"mp4", std::nullopt},
      {"a.mp", std::nullopt},
      {"a.mp4 ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(AnimationFormatOf(c.path), c.format) << c.path;
}

TEST(MagnifyPicture, MakesEveryPixelASquareOfItsColour) {
  const QImage picture = RandomPicture(151, 151, 7);
  // One image is reused for every scale, so each call finds it still at the previous scale's size
  // and must give it the new one.
  QImage magnified;
  for (int scale = 1; scale <= 8; ++scale) {
    MagnifyPicture(picture, scale, magnified);
    ASSERT_EQ(magnified.size(), QSize(151 * scale, 151 * scale)) << scale;
    int wrong = 0;
    for (int y = 0; y < magnified.height(); ++y)
      for (int x = 0; x < magnified.width(); ++x)
        wrong += magnified.pixel(x, y) != picture.pixel(x / scale, y / scale);
    EXPECT_EQ(wrong, 0) << "scale " << scale;
  }
}

TEST(AnimationFrame, IsThePictureMagnifiedWithBlackAtTheRightAndBottom) {
  const QImage picture = RandomPicture(5, 3, 11);
  const struct {
    int scale, width, height;
  } cases[] = {{1, 5, 3}, {1, 6, 4}, {3, 15, 9}, {3, 16, 10}, {2, 10, 6}, {8, 41, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale) + ": " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    // A frame of neither the wanted size nor colour, so the call must resize it and paint the
    // padding black rather than keep the white.
    QImage frame(7, 2, QImage::Format_RGB32);  // an earlier frame's
    frame.fill(Qt::white);
    AnimationFrame(picture, c.scale, QSize(c.width, c.height), frame);
    // The bytes ffmpeg reads as bgr0: 4 a pixel, row after row, with no padding between rows.
    ASSERT_EQ(frame.sizeInBytes(), static_cast<qsizetype>(c.width) * c.height * 4);
    ASSERT_EQ(frame.bytesPerLine(), c.width * 4);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const bool inside = x < picture.width() * c.scale && y < picture.height() * c.scale;
        const QRgb want = inside ? picture.pixel(x / c.scale, y / c.scale) : qRgb(0, 0, 0);
        // The raw bytes are read rather than pixel(): bytes 0, 1 and 2 of each 4 are taken as
        // blue, green and red, the order bgr0 names, and rebuilt into a colour to compare.
        const auto* p = frame.constBits() + (static_cast<std::size_t>(y) * c.width + x) * 4;
        wrong += qRgb(p[2], p[1], p[0]) != want;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(FrameSize, PadsToEvenSidesForH264Only) {
  const struct {
    AnimationFormat format;
    QSize picture, frame;
  } cases[] = {
      {AnimationFormat::Mp4, {151, 151}, {152, 152}},
      {AnimationFormat::Mp4, {604, 604}, {604, 604}},
      {AnimationFormat::Mp4, {453, 302}, {454, 302}},
      {AnimationFormat::WebM, {453, 453}, {453, 453}},
      {AnimationFormat::Gif, {151, 151}, {151, 151}},
      {AnimationFormat::Mkv, {1057, 1057}, {1057, 1057}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FrameSize(c.format, c.picture), c.frame) << static_cast<int>(c.format);
}

// ffmpeg reads the frames from the pipe and writes the one file through the file protocol, and
// every argument but that path is the program's own.
TEST(FfmpegArguments, ReadThePipeAndWriteTheAbsolutePathThroughTheFileProtocol) {
  for (const AnimationFormat format :
       {AnimationFormat::Mp4, AnimationFormat::WebM, AnimationFormat::Gif, AnimationFormat::Mkv}) {
    SCOPED_TRACE(static_cast<int>(format));
    // The target's folder name begins with '-' and holds a space. The last argument must be that
    // path whole behind "file:", and no earlier one may contain it.
    const std::vector<std::string> args =
        FfmpegArguments(format, QSize(604, 302), 30, "/tmp/-odd dir/.-x.mp4.1-0.part");
    ASSERT_GE(args.size(), 4u);
    EXPECT_EQ(args.back(), "file:/tmp/-odd dir/.-x.mp4.1-0.part");
    int inputs = 0;
    // The loop stops one short of the end, so args[k + 1] always exists and the output path is
    // kept out of the /tmp check.
    for (std::size_t k = 0; k + 1 < args.size(); ++k) {
      if (args[k] == "-i") {
        ++inputs;
        EXPECT_EQ(args[k + 1], "pipe:0");
      }
      if (args[k] == "-video_size") {
        EXPECT_EQ(args[k + 1], "604x302");
      }
      if (args[k] == "-framerate") {
        EXPECT_EQ(args[k + 1], "30");
      }
      EXPECT_EQ(args[k].find("/tmp"), std::string::npos) << args[k];
    }
    EXPECT_EQ(inputs, 1);
  }
}

// A PATH set for one test and put back after it.
class PathSetting {
 public:
  explicit PathSetting(const char* path) {
    // The old PATH is saved only when it is set; a null `path` leaves PATH unset for the test.
    if (const char* old = std::getenv("PATH")) old_ = old;
    if (path)
      setenv("PATH", path, 1);
    else
      unsetenv("PATH");
  }
  // PATH is always set back, so a PATH that was unset before comes back as an empty one.
  ~PathSetting() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

TEST(FindOnPath, FindsAnExecutableFileAsExecvpWould) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QDir d(dir.path());
  // "exec" gets an executable tool, "plain" one without execute permission, "folder" a folder
  // named tool, and "cwd" an executable tool, found only through the current folder.
  for (const char* folder : {"exec", "plain", "folder", "cwd"}) ASSERT_TRUE(d.mkdir(folder));
  auto file = [&](const QString& path, bool executable) {
    QFile f(d.filePath(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(executable ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
  };
  file(QStringLiteral("exec/tool"), true);
  file(QStringLiteral("plain/tool"), false);
  file(QStringLiteral("cwd/tool"), true);
  ASSERT_TRUE(d.mkpath(QStringLiteral("folder/tool")));
  const std::string root = dir.path().toStdString();
  const std::string cwd = QDir::currentPath().toStdString();
  // Working in "cwd" lets an empty PATH entry, the current folder, find cwd/tool, reported as
  // "./tool".
  ASSERT_EQ(chdir((root + "/cwd").c_str()), 0);
  const struct {
    std::string path, found;
  } cases[] = {
      {root + "/exec", root + "/exec/tool"},
      {root + "/plain:" + root + "/folder:" + root + "/exec", root + "/exec/tool"},
      {root + "/plain:" + root + "/folder", ""},
      {root + "/nowhere", ""},
      {root + "/plain::" + root + "/exec", "./tool"},  // an empty entry is the current folder
      {root + "/plain:", "./tool"},
  };
  for (const auto& c : cases) {
    PathSetting path(c.path.c_str());
    EXPECT_EQ(FindOnPath("tool"), c.found) << c.path;
  }
  {
    // The temporary folder's root holds only folders, so no tool is found there, and an animation
    // target then needs a line about the missing encoder.
    PathSetting path(root.c_str());
    EXPECT_EQ(FindOnPath("tool"), "");
    EXPECT_FALSE(MissingEncoderLine("a.mp4").empty());
    EXPECT_EQ(MissingEncoderLine(""), "") << "no animation, no ffmpeg needed";
  }
  {
    // Without PATH, the system's default path: /usr/bin holds sh.
    PathSetting path(nullptr);
    EXPECT_FALSE(FindOnPath("sh").empty());
  }
  ASSERT_EQ(chdir(cwd.c_str()), 0);
}

TEST(PipedProcess, TellsHowItEndedWithItsLastErrorLine) {
  const struct {
    const char* script;
    // Wait gives "" for a clean exit and otherwise tells the status or signal. The last error line
    // skips trailing blank lines, drops a trailing '\r', and turns a tab or control character into
    // a space: "a\tb\001c" gives "a b c".
    std::string ended, line;
  } cases[] = {
      {"cat >/dev/null", "", ""},
      {"cat >/dev/null; printf 'first\\nlast one\\n\\n' >&2; exit 3", "exited with status 3",
       "last one"},
      {"printf 'no line end\\r' >&2; exit 1", "exited with status 1", "no line end"},
      {"printf 'a\\tb\\001c\\n' >&2; kill -TERM $$", "was killed by signal 15 (Terminated)",
       "a b c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    PipedProcess process;
    ASSERT_EQ(process.Start("/bin/sh", {"-c", c.script}), "");
    const std::string bytes(1000, 'x');
    // Write's result is not checked here; only how the process ended and its last error line are
    // compared.
    process.Write(bytes.data(), bytes.size(), -1);
    EXPECT_EQ(process.Wait(), c.ended);
    EXPECT_EQ(process.LastErrorLine(), c.line);
  }
  PipedProcess missing;
  EXPECT_NE(missing.Start("/nonexistent/ffmpeg", {}), "");
}

// A write to a process that has stopped reading fails with EPIPE rather than ending this program
// with SIGPIPE; one waiting for a process that does not read is cancelled by its eventfd.
TEST(PipedProcess, AWriteFailsWithEpipeOrIsCancelledInsteadOfEndingTheProgram) {
  // 4 << 20 is 4,194,304 bytes, so Write cannot finish by filling the pipe alone.
  const std::string frame(4 << 20, 'x');  // more than the pipe holds
  {
    PipedProcess process;
    ASSERT_EQ(process.Start("/bin/sh", {"-c", "exit 0"}), "");
    // The process has already exited or soon does, so the write fails with EPIPE while Wait still
    // reports a clean exit.
    EXPECT_EQ(process.Write(frame.data(), frame.size(), -1), EPIPE);
    EXPECT_EQ(process.Wait(), "");
  }
  {
    PipedProcess process;
    ASSERT_EQ(process.Start("/bin/sh", {"-c", "exec sleep 30"}), "");
    const int cancel = eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(cancel, 0);
    // sleep never reads, so Write blocks on the full pipe until this thread writes 1 to the
    // eventfd after 200 ms; the 10-second bound only catches a wait the eventfd never ends.
    std::thread later([cancel] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const std::uint64_t one = 1;
      EXPECT_EQ(write(cancel, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(process.Write(frame.data(), frame.size(), cancel), ECANCELED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    later.join();
    process.Kill();
    close(cancel);
  }
}

// A real ffmpeg: an animation that is finished takes its name; one abandoned, as a failed run
// abandons it, leaves nothing, not even its temporary file.
TEST(AnimationWriter, AFinishedOneTakesItsNameAndAnAbandonedOneLeavesNothing) {
  if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QImage picture = RandomPicture(151, 151, 3);
  // Both writers use the same folder, one under done.mkv and one under gone.mkv, so the listing
  // below checks both outcomes at once.
  for (const bool finish : {true, false}) {
    SCOPED_TRACE(finish ? "finished" : "abandoned");
    AnimationSettings settings;
    settings.target =
        dir.filePath(finish ? QStringLiteral("done.mkv") : QStringLiteral("gone.mkv"));
    settings.scale = 2;
    settings.picture = picture.size();
    AnimationWriter writer(settings);
    ASSERT_EQ(writer.Start(), QString());
    for (int k = 0; k < 20; ++k) ASSERT_EQ(writer.Add(picture), QString());
    EXPECT_EQ(writer.Frames(), 20);
    if (finish)
      EXPECT_EQ(writer.Finish(), QString());
    else
      writer.Abandon();
  }
  // Hidden entries are listed too, so a leftover temporary file whose name begins with a dot would
  // also count against the one name expected.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("done.mkv")});
  EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("done.mkv"))).size(), 0);
}

TEST(CsvCell, QuotesOnlyWhatNeedsIt) {
  const struct {
    const char* text;
    const char* cell;
  } cases[] = {
      {"movie.mp4", "movie.mp4"},
      {"a b/c.gif", "a b/c.gif"},
      {"a,b.gif", "\"a,b.gif\""},
      {"say \"hi\".mkv", "\"say \"\"hi\"\".mkv\""},
      {"two\nlines.mp4", "\"two\nlines.mp4\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CsvCell(QString::fromUtf8(c.text)), QByteArray(c.cell)) << c.text;
}

}  // namespace
