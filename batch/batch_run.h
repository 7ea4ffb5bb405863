// A run without a window: a scenario played on the model and stepped as the window's ticks
// step it, its outputs written as files.
#pragma once

#include <string>

#include "cli/scenario_args.h"
#include "scenario/scenario_player.h"

// Exit statuses of a batch run.
constexpr int BatchDone = 0;
constexpr int BatchWriteFailed = 1;    // a file could not be written, or would have been replaced
constexpr int BatchOverflow = 3;       // a step would have overflowed; the run stopped before it
constexpr int BatchInterrupted = 128;  // plus the signal's number: 129 for SIGHUP, 130 for
                                       // SIGINT, 143 for SIGTERM

// Plays `args.scenario` with its field files `fields` and takes `args.batch.steps` steps,
// writing the outputs into `args.batch.output` (the current folder when empty) and a run record
// that repeats `commandLine`. Messages and the progress line go to standard error. Returns the
// exit status.
int RunBatch(const ParsedArgs& args, const ScenarioFields& fields, const std::string& commandLine);
