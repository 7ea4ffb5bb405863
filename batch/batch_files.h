// The files of a batch run: their names, which sort in step order and never collide, and the
// check for files a run would replace.
#pragma once

#include <QString>
#include <vector>

// Names of the files written for one output step of a run of `steps` steps: the step number is
// padded with zeros to the width of `steps`, so the names sort in step order.
struct OutputNames {
  QString fieldCsv;
  QString fieldPng;
  std::vector<QString> sliceCsv;  // one per slice, slot k at index k
};
OutputNames NamesAt(int step, int steps, int slices);

// The name of the run record.
inline const char* const RunRecordName = "run.csv";

// Whether a run of `steps` steps writes its outputs after `step` steps: at 0, every, 2 every,
// ... and at `steps` when every > 0, else at `steps` alone.
bool IsOutputStep(int step, int steps, int every);

// How many outputs a run of `steps` steps writes, outputs as `every` says.
qint64 OutputCount(int steps, int every);

// The first file in `folder` that a run of `steps` steps, outputs as `every` says and `slices`
// slices, would replace (the run record included), or an empty string. Without `fieldFiles` the
// run writes its record alone there.
QString FirstFileReplaced(const QString& folder, int steps, int every, int slices,
                          bool fieldFiles = true);

// For a run with --force into `folder`, which replaces an earlier run there: removes the output
// files that the earlier run's record lists and this run will not write, so that the folder
// holds one run, and the hidden temporary files that a killed run left (see rename_file.h).
// Only names of this program's own outputs are removed, never anything else, whatever a record
// says; without an earlier record no output file is touched. Returns the first file that could
// not be removed with the system's reason ("\"out/field-5.csv\": Permission denied"), or an
// empty string. Without `fieldFiles` the run writes no output file of its own there but the
// record, so every output file the earlier record lists is removed. An animation the earlier
// record names without a folder (one of .mp4, .webm, .gif or .mkv that run wrote into this
// folder) is removed too, unless it is `animation`, the one this run writes.
QString RemoveEarlierRun(const QString& folder, int steps, int every, int slices,
                         bool fieldFiles = true, const QString& animation = QString());
