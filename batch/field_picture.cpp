// The field picture of a batch run's state, painted as the window's field view paints it.
#include "batch/field_picture.h"

#include <algorithm>
#include <array>

#include "display/pictures.h"

namespace {

// The slices of a run as the field picture draws them: slot k holds slice k.
struct SliceLine {
  SliceRecord record;
  const SliceRecord& Record() const { return record; }
};
class SliceLines {
 public:
  explicit SliceLines(const std::vector<SliceRecord>& slices) {
    for (std::size_t k = 0; k < slices.size() && k < lines_.size(); ++k)
      lines_[k] = SliceLine{slices[k]};
    count_ = static_cast<int>(std::min(slices.size(), lines_.size()));
  }
  const SliceLine* At(int k) const { return k < count_ ? &lines_[k] : nullptr; }

 private:
  std::array<SliceLine, NSlices> lines_{};
  int count_ = 0;
};

}  // namespace

void PaintFieldPicture(const ScenarioRun& run, QImage& picture) {
  const FieldState& s = *run.state;
  // Every pixel is painted, so a picture of the right size is reused as it is.
  if (picture.width() != s.NX + 1 || picture.height() != s.NY + 1 ||
      picture.format() != QImage::Format_RGB32)
    picture = CreatePicture(s.NX + 1, s.NY + 1);
  ComposeFieldPicture(picture, s, SliceLines(run.slices), [](const SliceLine&) {});
}

QImage FieldPictureOf(const ScenarioRun& run) {
  QImage picture;
  PaintFieldPicture(run, picture);
  return picture;
}
