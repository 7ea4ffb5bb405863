// Reads the X screen for the real-window test: finds the field view by its one-pixel red frame
// and checks what it shows.
//   screen_probe find-view            prints "X Y", the view's top-left pixel on the screen
//   screen_probe arrows X Y           a black field with white rightward arrows at X, Y
//   screen_probe red X Y W H          the rectangle is pure red
//   screen_probe grab FILE X Y W H    saves the rectangle as a PNG file
// Exit status 0 when the check holds, 1 when it does not, 2 on a usage or display problem.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kView = 151;
constexpr int kSpacing = 25;
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

QImage Screen() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

QRgb At(const QImage& img, int x, int y) {
  return img.valid(x, y) ? (img.pixel(x, y) & 0xFFFFFF) | 0xFF000000 : 0;
}

// The view sits inside a frame one pixel wide whose colour is pure red on all four sides.
bool FrameAt(const QImage& img, int x, int y) {
  for (int k = 0; k < kView + 2; ++k) {
    if (At(img, x + k, y) != kRed || At(img, x + k, y + kView + 1) != kRed) return false;
    if (At(img, x, y + k) != kRed || At(img, x + kView + 1, y + k) != kRed) return false;
  }
  return true;
}

int FindView() {
  const QImage img = Screen();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (At(img, x, y) == kRed && FrameAt(img, x, y)) {
        std::printf("%d %d\n", x + 1, y + 1);
        return 0;
      }
  std::fprintf(stderr, "no field view on the screen\n");
  return 1;
}

int Arrows(int vx, int vy) {
  const QImage img = Screen();
  int bad = 0;
  for (int y = 0; y < kView; ++y)
    for (int x = 0; x < kView; ++x) {
      const QRgb p = At(img, vx + x, vy + y);
      const bool onArrow = y % kSpacing == 0 && x % kSpacing <= 10;
      const bool arrowBody = y % kSpacing == 0 && x % kSpacing < 10;
      if (arrowBody && p != kWhite) ++bad;
      if (!onArrow && p != kBlack) ++bad;
    }
  if (bad) std::fprintf(stderr, "%d pixels of the view differ from black with white arrows\n", bad);
  return bad ? 1 : 0;
}

int Red(int x0, int y0, int w, int h) {
  const QImage img = Screen();
  int bad = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) bad += At(img, x, y) != kRed;
  if (bad) std::fprintf(stderr, "%d of %d pixels are not red\n", bad, w * h);
  return bad ? 1 : 0;
}

int Grab(const char* file, int x, int y, int w, int h) {
  const QImage part = Screen().copy(x, y, w, h).convertToFormat(QImage::Format_RGB888);
  // Quality 0 is the PNG writer's strongest compression.
  if (part.isNull() || !part.save(QString::fromLocal8Bit(file), "PNG", 0)) {
    std::fprintf(stderr, "could not save %s\n", file);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "find-view") == 0) return FindView();
  if (argc == 4 && std::strcmp(argv[1], "arrows") == 0)
    return Arrows(std::atoi(argv[2]), std::atoi(argv[3]));
  if (argc == 6 && std::strcmp(argv[1], "red") == 0)
    return Red(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  if (argc == 7 && std::strcmp(argv[1], "grab") == 0)
    return Grab(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                std::atoi(argv[6]));
  std::fprintf(stderr,
               "usage: screen_probe find-view | arrows X Y | red X Y W H | grab FILE X Y W H\n");
  return 2;
}
