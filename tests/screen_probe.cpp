// Reads the X screen for the real-window test: finds the field view by its one-pixel red frame
// and checks what it shows.
//   screen_probe find-view [S]        prints "X Y", the view's top-left pixel on the screen, for a
//                                     scale factor S (1 by default: one screen pixel per cell)
//   screen_probe arrows X Y           a black field with white rightward arrows at X, Y
//   screen_probe red X Y W H          the rectangle is pure red
//   screen_probe black X Y W H        the rectangle is pure black
//   screen_probe grab FILE X Y W H    saves the rectangle as a PNG file
// Exit status 0 when the check holds, 1 when it does not, 2 on a usage or display problem.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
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

// The view sits inside a frame one logical pixel (`s` screen pixels) wide whose colour is pure
// red on all four sides.
bool FrameAt(const QImage& img, int x, int y, int s) {
  const int side = (kView + 2) * s;
  for (int k = 0; k < side; ++k) {
    if (At(img, x + k, y) != kRed || At(img, x + k, y + side - 1) != kRed) return false;
    if (At(img, x, y + k) != kRed || At(img, x + side - 1, y + k) != kRed) return false;
  }
  return true;
}

int FindView(int s) {
  const QImage img = Screen();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (At(img, x, y) == kRed && FrameAt(img, x, y, s)) {
        std::printf("%d %d\n", x + s, y + s);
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

int Uniform(QRgb colour, const char* name, int x0, int y0, int w, int h) {
  const QImage img = Screen();
  int bad = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) bad += At(img, x, y) != colour;
  if (bad) std::fprintf(stderr, "%d of %d pixels are not %s\n", bad, w * h, name);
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
  if (argc >= 2 && std::strcmp(argv[1], "find-view") == 0)
    return FindView(argc >= 3 ? std::max(1, std::atoi(argv[2])) : 1);
  if (argc == 4 && std::strcmp(argv[1], "arrows") == 0)
    return Arrows(std::atoi(argv[2]), std::atoi(argv[3]));
  const bool red = argc == 6 && std::strcmp(argv[1], "red") == 0;
  if (red || (argc == 6 && std::strcmp(argv[1], "black") == 0))
    return Uniform(red ? kRed : kBlack, red ? "red" : "black", std::atoi(argv[2]),
                   std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  if (argc == 7 && std::strcmp(argv[1], "grab") == 0)
    return Grab(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                std::atoi(argv[6]));
  std::fprintf(stderr,
               "usage: screen_probe find-view [S] | arrows X Y | red|black X Y W H | "
               "grab FILE X Y W H\n");
  return 2;
}
