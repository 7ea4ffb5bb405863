// Mouse work on the field view: a left press deposits a blob, a right drag draws a new slice
// with a white rubber band and opens its chart window when the button is released.
#include <QLine>

#include "display/pictures.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/application.h"
#include "ui/text_format.h"
#include "ui/window_placement.h"

void TForm1::TempPntBoxMouseDown(Qt::MouseButton button, int x, int y) {
  if (button == Qt::LeftButton) {
    State->DepositBlob(x, y);
    FormPaint();
    Record(Deposit{x, y});
    return;
  }
  if (button != Qt::RightButton || Slices.ActiveSlice() != SliceTable<TSliceForm>::NoSlice) return;

  const int slot = Slices.FirstFree();
  if (slot == SliceTable<TSliceForm>::NoSlice) {
    ShowMessage(QString::fromUtf8(TooManySlicesText));
    return;
  }
  Timer1->stop();
  auto* window = new TSliceForm(slot);
  if (TApplication* app = TApplication::Instance()) {
    app->Adopt(window);
  } else {
    connect(this, &QObject::destroyed, window, &QObject::deleteLater);
  }
  connect(window, &TSliceForm::SliceClosed, this, &TForm1::SliceWindowClosed);
  Slices.Occupy(slot, window);
  window->Record().X0 = x;
  window->Record().Y0 = y;
}

void TForm1::TempPntBoxMouseMove(int x, int y) {
  TSliceForm* window = Slices.Active();
  if (window == nullptr) return;
  Timer1->stop();
  const SliceRecord& r = window->Record();
  // The band lives on the view only; the field picture underneath is left as it is.
  TempPntBox->ShowPicture(&FieldBitmap);
  TempPntBox->ShowLine(QLine(r.X0, r.Y0, x, y), ToQColor(clWhite));
  TempPntBox->RequestRepaint();
}

void TForm1::TempPntBoxMouseUp(Qt::MouseButton button, int x, int y) {
  TSliceForm* window = Slices.Active();
  if (button != Qt::RightButton || window == nullptr) return;
  if (ChartWindowsPlace == ChartWindows::Beside)
    PlaceChartBeside(*window, *this, Slices.ActiveSlice());
  window->show();
  window->setWindowTitle(IntToText(Slices.ActiveSlice()));
  window->Record().X1 = x;
  window->Record().Y1 = y;
  Timer1->start();
  Slices.Finish();
  const SliceRecord& r = window->Record();
  Record(Slice{r.X0, r.Y0, r.X1, r.Y1});
}

void TForm1::SliceWindowClosed(int slot) {
  if (slot >= 0 && slot < NSlices && Slices.At(slot) == sender()) {
    Slices.Release(slot);
    Record(CloseSlice{slot});
  }
}
