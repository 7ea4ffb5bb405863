// The module's optional companions, imported when a call needs them: a missing one raises
// ImportError naming the Debian package that brings it.
#pragma once

#include <pybind11/pybind11.h>

// The Python module `module`, which `need` ("progress=True", "run()") needs, or ImportError:
// "run() needs xarray: install Debian's python3-xarray".
pybind11::module_ ImportFor(const char* module, const char* need, const char* debianPackage);
