// The values of a Python call, converted to the text the command line reads (CallValue), each
// named by its parameter, so that the parser reads it and names it in a refusal. A value of a
// wrong type raises TypeError naming the parameter and what it takes (batch/type_fault.h),
// rather than pybind11's list of overloads. The calls take each parameter as one of the types
// below, which hold the Python object untouched and show in signatures (help(), stubs) as the
// type the parameter takes; the call converts it with the function of the same kind:
//   .def("deposit", [](Simulation& sim, const arguments::Whole& x, ...) {
//          sim.Deposit(arguments::WholeOf(x, "x"), ...); }, py::arg("x"), ...)
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <variant>
#include <vector>

#include "batch/call_wording.h"
#include "batch/type_fault.h"

namespace arguments {

namespace py = pybind11;

// A parameter's Python object, converted by the call: a number, a whole number, a str, a path,
// a bool.
struct Number {
  py::object value;
};
struct Whole {
  py::object value;
};
struct Text {
  py::object value;
};
struct Path {
  py::object value;
};
struct Flag {
  py::object value;
};

// The name of `value`'s type, as type(value).__name__ gives it.
inline std::string TypeName(py::handle value) {
  return py::str(py::type::handle_of(value).attr("__name__"));
}

[[noreturn]] inline void RefuseType(py::handle value, const char* name, Wanted wanted) {
  throw py::type_error(TypeFault(name, wanted, TypeName(value)));
}

inline bool IsInstance(py::handle value, const char* module, const char* type) {
  return py::isinstance(value, py::module_::import(module).attr(type));
}

// True, False and numpy's bool: never a number, although Python's bool is an int.
inline bool IsBool(py::handle value) {
  return PyBool_Check(value.ptr()) || IsInstance(value, "numpy", "bool_");
}

// A number's text: a Python float as repr() writes it (the shortest text that reads back as the
// same double), a numpy scalar as str() writes it (its own shortest text, so that
// np.float32(0.0004) reads as 0.0004), an int as its digits.
inline CallValue NumberOf(const Number& number, const char* name) {
  const py::handle v = number.value;
  if (IsBool(v)) RefuseType(v, name, Wanted::Number);
  if (IsInstance(v, "numpy", "integer") || IsInstance(v, "numpy", "floating"))
    return {name, py::str(v)};
  if (PyFloat_Check(v.ptr())) return {name, py::repr(py::float_(PyFloat_AsDouble(v.ptr())))};
  if (PyLong_Check(v.ptr()))
    return {name, py::str(py::reinterpret_steal<py::object>(PyNumber_Long(v.ptr())))};
  RefuseType(v, name, Wanted::Number);
}

// A whole number's digits: a Python int or anything it converts to with operator.index (numpy's
// integers), whatever its size, which the parser then reads against its range.
inline CallValue WholeOf(const Whole& whole, const char* name) {
  const py::handle v = whole.value;
  if (IsBool(v) || PyIndex_Check(v.ptr()) == 0) RefuseType(v, name, Wanted::Whole);
  const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(v.ptr()));
  if (!index) throw py::error_already_set();
  return {name, py::str(index)};
}

inline CallValue TextOf(const Text& text, const char* name) {
  const py::handle v = text.value;
  if (!PyUnicode_Check(v.ptr())) RefuseType(v, name, Wanted::Text);
  return {name, v.cast<std::string>(), true};
}

// Whether `value` names a file: a str, bytes or an os.PathLike.
inline bool IsPath(py::handle value) {
  return PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()) ||
         IsInstance(value, "os", "PathLike");
}

// A path's bytes, as the system takes them: a str or an os.PathLike as os.fsencode() gives them
// (a name Python decoded with surrogateescape comes back as its bytes), bytes as they are.
inline CallValue PathOf(const Path& path, const char* name) {
  const py::handle v = path.value;
  if (!IsPath(v)) RefuseType(v, name, Wanted::Path);
  const py::module_ os = py::module_::import("os");
  const py::bytes bytes = os.attr("fsencode")(os.attr("fspath")(v));
  return {name, std::string(bytes), true};
}

inline bool FlagOf(const Flag& flag, const char* name) {
  const py::handle v = flag.value;
  if (!IsBool(v)) RefuseType(v, name, Wanted::Flag);
  return PyObject_IsTrue(v.ptr()) == 1;
}

// A list of str, as the command line's arguments.
inline std::vector<std::string> OptionsOf(const py::object& options, const char* name) {
  if (!py::isinstance<py::list>(options) && !py::isinstance<py::tuple>(options))
    RefuseType(options, name, Wanted::Options);
  std::vector<std::string> out;
  std::size_t k = 0;
  for (const py::handle item : options) {
    const std::string itemName = std::string(name) + "[" + std::to_string(k++) + "]";
    out.push_back(TextOf(Text{py::reinterpret_borrow<py::object>(item)}, itemName.c_str()).text);
  }
  return out;
}

// A field given as an array: doubles, row after row.
using FieldValues = py::array_t<double, py::array::c_style | py::array::forcecast>;

// load_field's argument: a path, or an array of real numbers (floats or ints of any width, a
// numpy array or nested lists) as doubles in row order, whatever the array's order or strides.
// Complex, bool, string, object and other arrays, and masked arrays, raise TypeError naming
// their dtype: their values are not temperatures.
inline std::variant<CallValue, FieldValues> FieldOf(const py::object& field, const char* name) {
  if (IsPath(field)) return PathOf(Path{field}, name);
  const py::module_ np = py::module_::import("numpy");
  const bool masked = py::isinstance(field, np.attr("ma").attr("MaskedArray"));
  const py::array array = np.attr("asarray")(field);
  const std::string kind = py::str(array.dtype().attr("kind"));
  if (masked || (kind != "f" && kind != "i" && kind != "u")) {
    // Something numpy could only hold as objects is named by its own type.
    if (!masked && kind == "O" && !py::isinstance<py::array>(field))
      RefuseType(field, name, Wanted::Field);
    throw py::type_error(ArrayTypeFault(name, Wanted::Field,
                                        std::string(py::str(array.dtype().attr("name"))), masked));
  }
  return FieldValues::ensure(array);
}

}  // namespace arguments

namespace pybind11::detail {

// Each kind takes any object; the call converts it and names its parameter in a refusal.
#define ADS_ARGUMENT_CASTER(Kind, shown)                                           \
  template <>                                                                      \
  struct type_caster<arguments::Kind> {                                            \
    PYBIND11_TYPE_CASTER(arguments::Kind, const_name(shown));                      \
    bool load(handle src, bool) {                                                  \
      value.value = reinterpret_borrow<object>(src);                               \
      return true;                                                                 \
    }                                                                              \
    static handle cast(const arguments::Kind& kind, return_value_policy, handle) { \
      return kind.value.inc_ref();                                                 \
    }                                                                              \
  };

ADS_ARGUMENT_CASTER(Number, "float")
ADS_ARGUMENT_CASTER(Whole, "int")
ADS_ARGUMENT_CASTER(Text, "str")
ADS_ARGUMENT_CASTER(Path, "str | bytes | os.PathLike[str]")
ADS_ARGUMENT_CASTER(Flag, "bool")

#undef ADS_ARGUMENT_CASTER

}  // namespace pybind11::detail
