// A slice's samples as a table of text, for a CSV file and for the clipboard, and the names
// suggested for the files a slice is saved to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim/field_state.h"
#include "slices/slice_samples.h"

struct SliceSample {
  SampledCell cell;
  double temperature = 0.0;
};

// What a refill sampled from: the slice, the used grid's last column and row, and the
// simulated time of the field it sampled.
struct SliceSource {
  SliceRecord slice;
  int nx = 0;
  int ny = 0;
  double time = 0.0;
};

// The samples of a slice of `state`, each cell with its temperature, as FillSlice takes them.
std::vector<SliceSample> SampleSlice(const SliceRecord& slice, const FieldState& state);

// The header "sample,column,row,temperature" and one line per sample, the fields separated by
// `separator`, every line ending in '\n'. Independent of any locale.
std::string SliceTableText(const std::vector<SliceSample>& samples, char separator);

// The shortest decimal text that reads back as the same double, as std::to_chars writes it
// without a format, with '.' as the decimal point whatever the locale (for example 0.25, 0.1,
// 1e-05, 0.30000000000000004).
std::string ExactRealText(double value);
// The same text appended to `text`, for long tables of numbers.
void AppendExactRealText(std::string& text, double value);
// The most characters that text takes: -2.2250738585072014e-308.
constexpr int ExactRealTextMax = 24;
// The same text written at `out`, which has room for ExactRealTextMax characters; returns the
// end of what it wrote.
char* WriteExactRealText(char* out, double value);

// "slice-<slot>-t<time>.<extension>", the time cut to hundredths as the time label shows it,
// with '.' as the decimal point: slice-0-t12.34.csv.
std::string SuggestedSliceFileName(int slot, double time, std::string_view extension);
