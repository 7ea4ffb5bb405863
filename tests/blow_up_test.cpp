// A Lax-Wendroff run that overflows, end to end through the real window: one message, the run
// paused, nothing non-finite on the picture or in a chart, and Start resuming once the user has
// switched to Simple Upwind.
#include <QLineSeries>
#include <QTest>
#include <cmath>

#include "tests/sim_fixture.h"
#include "tests/ui_test_support.h"
#include "ui/Unit3.h"

namespace {

TEST_F(WindowTest, LaxWendroffBlowUpPausesOnceAndResumesUnderUpwind) {
  form->show();
  form->TempPntBoxMouseDown(Qt::RightButton, 0, 75);
  form->TempPntBoxMouseUp(Qt::RightButton, 150, 75);
  QTest::mouseClick(form->NSchemeGroup->Item(SchemeLaxWendroff), Qt::LeftButton);
  form->DiagDown1->trigger();
  // A hot square far up the double range: Lax-Wendroff's second differences overflow at once,
  // while the upwind scheme, whose largest term divides by the cell width only, copes.
  S().BlobTemp = 1e305;
  form->TempPntBoxMouseDown(Qt::LeftButton, 75, 75);
  const double time = S().Time;

  Pump(60);
  ASSERT_EQ(Messages().messages.size(), 1u);
  EXPECT_TRUE(Messages().messages[0].text.contains("Lax-Wendroff"));
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_EQ(form->BtnStartStop->text(), "Start");
  EXPECT_EQ(S().Time, time);
  ASSERT_TRUE(AllTempFinite(S()));

  TSliceForm* slice = form->Slices.At(0);
  slice->Chart().Flush();
  for (const QPointF& p : slice->Series1->points()) ASSERT_TRUE(std::isfinite(p.y()));
  // Hot cells show as full red, never as garbage.
  EXPECT_EQ(form->FieldBitmap.pixel(74, 74), qRgb(255, 0, 0));
  Pump(30);
  EXPECT_EQ(Messages().messages.size(), 1u);

  // The user switches to the bounded scheme, which stays finite on this field, and resumes.
  QTest::mouseClick(form->NSchemeGroup->Item(SchemeSimpleUpwind), Qt::LeftButton);
  QTest::mouseClick(form->BtnStartStop, Qt::LeftButton);
  Pump(60);
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_GT(S().Time, time);
  EXPECT_EQ(Messages().messages.size(), 1u);
  ASSERT_TRUE(AllTempFinite(S()));
}

}  // namespace
