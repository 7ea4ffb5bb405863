// The field picture of a batch run, as the window's field view shows it for the same state:
// temperatures, arrows and the slices' lines.
#pragma once

#include <QImage>

#include "scenario/scenario_player.h"

QImage FieldPictureOf(const ScenarioRun& run);

// The same painted into `picture`, which is reused where it has the field's size.
void PaintFieldPicture(const ScenarioRun& run, QImage& picture);
