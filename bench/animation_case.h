// The animation case of batch_bench: batch runs with --animation, timed against runs that write
// the PNG outputs at the same steps, and one long run of 10,000 steps with a frame every 10.
#pragma once

#include <string>
#include <vector>

struct AnimationCaseOptions {
  int frames = 400;       // frames of each throughput run: a frame every step
  int longSteps = 10000;  // the long run's steps, a frame every 10
  int rounds = 3;
  std::vector<std::string> scenario;
};

// Runs the case and prints its figures. Before it reports, it checks every animation with
// ffprobe: the frame count and size it should have. Returns the program's exit status.
int RunAnimationCase(const AnimationCaseOptions& options);
