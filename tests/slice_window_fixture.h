// A fixture for the slice window tests: the main window shown, slices opened with a right drag
// on its field view through its window, so that the implicit mouse grab applies.
#pragma once

#include <QTest>
#include <QWindow>

#include "tests/ui_test_support.h"
#include "ui/Unit3.h"

class SliceFixture : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  // A point of the field view in the main window's coordinates.
  QPoint At(int x, int y) { return form->TempPntBox->mapTo(form.get(), QPoint(x, y)); }

  // Opens the slice from `from` to `to` with a right drag and returns its window, shown.
  TSliceForm* OpenSlice(QPoint from, QPoint to) {
    QWindow* view = form->windowHandle();
    QTest::mousePress(view, Qt::RightButton, {}, At(from.x(), from.y()));
    QTest::mouseMove(view, At(to.x(), to.y()));
    QTest::mouseRelease(view, Qt::RightButton, {}, At(to.x(), to.y()));
    TSliceForm* window = nullptr;
    for (int k = 0; k < NSlices; ++k)
      if (TSliceForm* w = form->Slices.At(k); w && w->Record().X0 == from.x() &&
                                              w->Record().Y0 == from.y() &&
                                              w->Record().X1 == to.x() && w->Record().Y1 == to.y())
        window = w;
    if (window != nullptr && !QTest::qWaitForWindowExposed(window)) window = nullptr;
    return window;
  }
};
