// The module's constants: the program's version, and the values each choice of the command line
// takes, from the tables its parser reads them with (the lists --help gives), in their order.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>

#include "scenario/scenario_values.h"

#ifndef ADS_VERSION
#error "ADS_VERSION, the project's version, comes from python/CMakeLists.txt"
#endif

namespace module_constants {

namespace py = pybind11;

template <std::size_t N>
py::tuple NamesOf(const std::array<NamedItem, N>& names) {
  py::tuple tuple(N);
  for (std::size_t k = 0; k < N; ++k)
    tuple[k] = py::str(names[k].name.data(), names[k].name.size());
  return tuple;
}

inline void Add(py::module_& m) {
  m.attr("__version__") = ADS_VERSION;
  m.attr("FLOWS") = NamesOf(kFlowNames);
  m.attr("SCHEMES") = NamesOf(kSchemeNames);
  m.attr("BLOB_SIZES") = NamesOf(kBlobSizeNames);
}

}  // namespace module_constants
