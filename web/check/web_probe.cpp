// The native side of the page's bit check: a run made and stepped through the page's C interface
// (web_run.h) compiled for this machine, its state written at each step asked for, in the same
// sections web_bits_check.js reads from the WebAssembly module.
//
// Usage: web_probe STEPS OPTION...
//   STEPS   the steps to write the state at, ascending, separated by commas ("1,60,1200")
// Each section goes to stdout as its name, a line feed, its size in bytes, a line feed, then its
// bytes: numbers in this machine's byte order, which is WebAssembly's (little-endian). The field's
// CSV text is written at the last step only.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "web/web_run.h"

namespace {

void Section(const std::string& name, const void* bytes, std::size_t size) {
  std::printf("%s\n%zu\n", name.c_str(), size);
  std::fwrite(bytes, 1, size, stdout);
}

void Text(const std::string& name, const char* text) {
  Section(name, text, std::strlen(text));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: web_probe STEPS OPTION...\n");
    return 2;
  }
  std::vector<int> checkpoints;
  for (const char* at = argv[1]; *at != '\0';) {
    char* end = nullptr;
    checkpoints.push_back(static_cast<int>(std::strtol(at, &end, 10)));
    at = *end == ',' ? end + 1 : end;
  }
  std::string packed;
  for (int k = 2; k < argc; ++k) {
    packed += argv[k];
    packed.push_back('\0');
  }
  AdsRun* run = ads_create(packed.data(), static_cast<int>(packed.size()));
  Text("create:message", ads_message());
  if (run == nullptr) return 0;
  for (const int checkpoint : checkpoints) {
    const std::string at = std::to_string(checkpoint) + ":";
    const int taken = ads_step(run, checkpoint - ads_steps(run));
    Text(at + "message", ads_message());
    const int counts[] = {taken, ads_steps(run), ads_session_pending(run), ads_paused(run)};
    Section(at + "counts", counts, sizeof counts);
    const double scalars[] = {ads_time(run), ads_max_speed_squared(run), ads_diffusion(run),
                              ads_blob_temperature(run)};
    Section(at + "scalars", scalars, sizeof scalars);
    Text(at + "settings",
         (std::string(ads_flow(run)) + " " + ads_scheme(run) + " " + ads_blob_size(run)).c_str());
    const std::size_t cells = static_cast<std::size_t>(ads_rows(run)) * ads_columns(run);
    Section(at + "field", ads_field(run), cells * sizeof(double));
    Section(at + "rate", ads_rate(run), cells * sizeof(double));
    Section(at + "velocity", ads_velocity(run), 2 * cells * sizeof(double));
    const int slices = ads_slice_count(run);
    Section(at + "slices", ads_slices(run), 5 * static_cast<std::size_t>(slices) * sizeof(int));
    // The CSV text follows from the field's bits; written once, at the last step, since the
    // WebAssembly build writes it by printf and strtod, which are slow on the largest and the
    // smallest values.
    if (checkpoint == checkpoints.back()) {
      const char* csv = ads_field_csv(run);
      Section(at + "csv", csv, static_cast<std::size_t>(ads_text_size(run)));
    }
  }
  ads_destroy(run);
  return 0;
}
