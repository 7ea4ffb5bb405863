// A bound class's objects made by __new__ alone, never initialised: every use of one raises
// TypeError, never reaching the C++ object that is not there. pybind11 would otherwise hand its
// methods raw memory for it (and crash, or read garbage).
//
// The guard sits in the type's slots, so that it covers every method and property the class
// has or is given later: attribute reads and writes (the methods, the properties, pickling's
// __reduce_ex__, copy's), repr() and str(), and comparisons. Only what initialises the object
// (__init__, __setstate__) and what the class inherits from object (__class__, ...) stay open.
#pragma once

#include <pybind11/pybind11.h>

namespace never_initialised {

struct Guard {
  PyTypeObject* type = nullptr;
  const char* message = nullptr;
  getattrofunc getattro = nullptr;
  setattrofunc setattro = nullptr;
  reprfunc repr = nullptr;
  richcmpfunc richcompare = nullptr;
};

// One class is guarded: Simulation. Set once, at the module's import, and never freed.
inline Guard& TheGuard() {
  static Guard* guard = new Guard;
  return *guard;
}

inline bool Initialised(PyObject* self) {
  auto* inst = reinterpret_cast<pybind11::detail::instance*>(self);
  return pybind11::detail::values_and_holders(inst).begin()->holder_constructed();
}

inline bool Refused(PyObject* self) {
  return PyObject_TypeCheck(self, TheGuard().type) && !Initialised(self);
}

inline void SetError() {
  PyErr_SetString(PyExc_TypeError, TheGuard().message);
}

// An attribute the class itself defines, other than its initialisers.
inline bool OwnAttribute(PyObject* name) {
  if (PyUnicode_Check(name) != 0) {
    for (const char* open : {"__init__", "__setstate__", "__doc__", "__module__"})
      if (PyUnicode_CompareWithASCIIString(name, open) == 0) return false;
  }
  return PyDict_Contains(TheGuard().type->tp_dict, name) == 1;
}

inline PyObject* GetAttr(PyObject* self, PyObject* name) {
  if (!Initialised(self) && OwnAttribute(name)) {
    SetError();
    return nullptr;
  }
  return TheGuard().getattro(self, name);
}

inline int SetAttr(PyObject* self, PyObject* name, PyObject* value) {
  if (!Initialised(self)) {
    SetError();
    return -1;
  }
  return TheGuard().setattro(self, name, value);
}

inline PyObject* Repr(PyObject* self) {
  if (!Initialised(self)) {
    SetError();
    return nullptr;
  }
  return TheGuard().repr(self);
}

inline PyObject* RichCompare(PyObject* a, PyObject* b, int op) {
  if (Refused(a) || Refused(b)) {
    SetError();
    return nullptr;
  }
  return TheGuard().richcompare(a, b, op);
}

// Guards `type`'s objects, `message` the TypeError's. Once, after the class is complete.
inline void Install(const pybind11::handle& type, const char* message) {
  Guard& guard = TheGuard();
  auto* t = reinterpret_cast<PyTypeObject*>(type.ptr());
  guard.type = t;
  guard.message = message;
  guard.getattro = t->tp_getattro;
  guard.setattro = t->tp_setattro;
  guard.repr = t->tp_repr;
  guard.richcompare = t->tp_richcompare;
  t->tp_getattro = GetAttr;
  t->tp_setattro = SetAttr;
  t->tp_repr = Repr;
  t->tp_richcompare = RichCompare;
  PyType_Modified(t);
}

}  // namespace never_initialised
