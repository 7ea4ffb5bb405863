// The windows under a locale with a decimal comma: the test entry of this program sets LC_ALL to
// de_DE before the application object reads the system locale. The chart axes must print their
// numbers as the window's labels do.
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QTest>

#include "tests/ui_test_support.h"
#include "ui/Unit3.h"

namespace {

// Every text the chart shows: its axis labels, and the empty title.
QStringList ChartTexts(QChartView* view) {
  QStringList texts;
  for (QGraphicsItem* item : view->scene()->items())
    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
      texts.push_back(text->toPlainText());
  return texts;
}

TEST_F(WindowTest, ChartAxesFollowTheLabelsDecimalComma) {
  ASSERT_EQ(QLocale::system().decimalPoint(), ",") << "the test entry sets a decimal-comma locale";
  form->ScrollBarDiff->setValue(37);
  EXPECT_EQ(form->DiffLabel->text(), "0,0037");

  form->show();
  form->TempPntBoxMouseDown(Qt::RightButton, 10, 40);
  form->TempPntBoxMouseUp(Qt::RightButton, 30, 40);
  TSliceForm* w = form->Slices.At(0);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  Pump(100);
  w->Chart().Flush();
  Pump(50);
  const QStringList texts = ChartTexts(w->SliceChart);
  // The left axis runs from -0.1 to 1.1 with a label every 0.2 from 0; the bottom axis counts
  // the samples 0 to 20 in steps of 5.
  for (const char* label : {"0,0", "0,2", "0,4", "0,6", "0,8", "1,0", "0", "5", "10", "15", "20"})
    EXPECT_TRUE(texts.contains(label)) << label << " in " << texts.join(" | ").toStdString();
  for (const QString& text : texts) EXPECT_FALSE(text.contains('.')) << text.toStdString();
}

}  // namespace
