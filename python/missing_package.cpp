// ImportFor: an optional companion module, or ImportError naming its Debian package.
#include "python/missing_package.h"

#include <string>
#include <string_view>

namespace py = pybind11;

py::module_ ImportFor(const char* module, const char* need, const char* debianPackage) {
  try {
    return py::module_::import(module);
  } catch (py::error_already_set& e) {
    if (!e.matches(PyExc_ImportError)) throw;
    // The package a user knows: tqdm for tqdm.auto.
    const std::string name(module, std::string_view(module).find('.') == std::string_view::npos
                                       ? std::string_view(module).size()
                                       : std::string_view(module).find('.'));
    const std::string message = std::string(need) + " needs " + name + ": install Debian's " +
                                debianPackage + " (apt install " + debianPackage + ")";
    // The import's own error stays as the cause.
    py::raise_from(e, PyExc_ImportError, message.c_str());
    throw py::error_already_set();
  }
}
