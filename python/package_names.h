// The compiled module is advection_diffusion._core, inside the package advection_diffusion that
// re-exports it; pickles, help() and repr must name the package, as users import it.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace package_names {

namespace py = pybind11;

// "advection_diffusion" for the module "advection_diffusion._core".
inline std::string PackageOf(const py::module_& m) {
  const auto own = m.attr("__name__").cast<std::string>();
  return own.substr(0, own.rfind('.'));
}

// Called first: while the module registers its names, pybind11 takes a class's or a function's
// __module__ from the module's own __module__ when it has one, and writes it into the
// signatures of help() ("-> advection_diffusion.Simulation").
inline void Begin(py::module_& m) {
  m.attr("__module__") = PackageOf(m);
}

// Called last: every class, exception and function the module defines says it is the
// package's (exceptions take their name from the module's __name__, so they need it here), and
// __all__ lists every name but the dunders, private ones included, for the package's
// `from ._core import *`.
inline void End(py::module_& m) {
  const std::string own = m.attr("__name__").cast<std::string>();
  const py::str package(PackageOf(m));
  py::delattr(m, "__module__");
  py::list all;
  for (const auto& [name, value] : m.attr("__dict__").cast<py::dict>()) {
    if (name.cast<std::string>().starts_with("__")) continue;
    all.append(name);
    if (!py::hasattr(value, "__module__")) continue;
    const py::object module = value.attr("__module__");
    if (py::isinstance<py::str>(module) && module.cast<std::string>() == own)
      value.attr("__module__") = package;
  }
  m.attr("__all__") = all;
}

}  // namespace package_names
