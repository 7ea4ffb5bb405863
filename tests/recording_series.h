// A LineSeries that keeps what it is given, for checking sampling.
#pragma once

#include <string>
#include <vector>

#include "slices/slice_table.h"

class RecordingSeries : public LineSeries {
 public:
  struct Point {
    double value;
    std::string label;
    TColor colour;
  };
  void Clear() override {
    points.clear();
    ++clears;
  }
  void Add(double value, const std::string& label, TColor colour) override {
    points.push_back({value, label, colour});
  }
  std::vector<Point> points;
  int clears = 0;
};
