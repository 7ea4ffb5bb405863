// Steps taken with the GIL released, safe however Python ends meanwhile.
//
// Only the main thread runs Python's signal handlers, so only it takes the GIL between steps to
// ask them (about every 20 ms: Simulation's KeepGoing); another thread takes it only for a call
// given to run between steps (BetweenSteps), and when its steps return. A thread that would take
// the GIL while the interpreter is finalizing must not: CPython would end it with pthread_exit, a
// forced unwind that std::terminate stops at the first noexcept frame (a destructor that takes
// the GIL, as pybind11's gil_scoped_* do). So once Python's exit has begun (its atexit
// callbacks, which come before the finalizing), such a thread waits instead, stepping no more,
// until the process ends; and the atexit callback waits, the GIL released, for the threads that
// were already taking it back, so that none is still doing so once the finalizing begins. The
// GIL is taken and dropped here in plain frames, never in a destructor, so that a thread ended
// all the same (by an embedding program that finalizes without atexit) unwinds cleanly.
#pragma once

#include <pybind11/pybind11.h>

#include <cxxabi.h>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <thread>
#include <utility>

#include "batch/simulation.h"
#include "python/between_steps.h"

namespace gil_detail {

// Whether the interpreter is finalizing; an atomic read, made without the GIL.
inline bool Finalizing() {
#if PY_VERSION_HEX >= 0x030D0000
  return Py_IsFinalizing() != 0;
#else
  return _Py_IsFinalizing() != 0;
#endif
}

// Waits for the process to end, touching nothing: the interpreter this thread ran in is going.
[[noreturn]] inline void WaitForTheEnd() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// Set once Python's exit has begun; and the threads between their look at it and holding the
// GIL. Never freed: threads may read them while the process ends.
inline std::atomic<bool>& Ending() {
  static auto* ending = new std::atomic<bool>(false);
  return *ending;
}
inline std::atomic<int>& TakingBack() {
  static auto* taking = new std::atomic<int>(0);
  return *taking;
}

// Python's atexit callback: no thread takes the GIL back from now on, and those already doing so
// have it (and have given it back) before this returns. With the GIL held.
inline void OnPythonExit() {
  Ending() = true;
  PyThreadState* main = PyEval_SaveThread();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (TakingBack() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  PyEval_RestoreThread(main);
}

// Whether this thread is the one that runs Python's signal handlers. With the GIL held.
inline bool OnMainThread() {
  const pybind11::object main = pybind11::module_::import("threading").attr("main_thread")();
  return main.attr("ident").cast<unsigned long>() == PyThread_get_thread_ident();
}

// One stepping call's release of the GIL: its questions between steps, and what they raised.
class Released {
 public:
  // With the GIL held; Release then drops it.
  explicit Released(BetweenSteps* between) : between_(between), main_(OnMainThread()) {}

  void Release() { saved_ = PyEval_SaveThread(); }

  // Takes the GIL back, unless Python is ending: then never returns.
  void TakeBack() {
    if (main_) {
      PyEval_RestoreThread(saved_);
      return;
    }
    // Counted before the look at Ending(), which OnPythonExit sets before it counts.
    ++TakingBack();
    if (Ending() || Finalizing()) {
      --TakingBack();
      WaitForTheEnd();
    }
    PyEval_RestoreThread(saved_);
    --TakingBack();
  }

  // The steps' question: whether to go on. Without the GIL.
  bool GoOn() {
    const bool callDue = between_ != nullptr && between_->IsDue();
    if (!main_ && !callDue) {
      if (Ending() || Finalizing()) WaitForTheEnd();
      return true;
    }
    TakeBack();
    bool goOn = true;
    try {
      if (main_ && PyErr_CheckSignals() != 0) {
        // The handler's exception stays set until the steps return.
        raised_ = true;
        goOn = false;
      } else if (callDue) {
        between_->Due();
      }
    } catch (const abi::__forced_unwind&) {
      // This thread is ending without the GIL: nothing more may be done here.
      throw;
    } catch (pybind11::error_already_set& e) {
      e.restore();
      raised_ = true;
      goOn = false;
    } catch (...) {
      failure_ = std::current_exception();
      goOn = false;
    }
    Release();
    return goOn;
  }

  // Raises what stopped the steps, once the GIL is held again.
  void RaiseIfAny() {
    if (raised_) throw pybind11::error_already_set();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  BetweenSteps* between_;
  bool main_;
  PyThreadState* saved_ = nullptr;
  bool raised_ = false;
  std::exception_ptr failure_;
};

}  // namespace gil_detail

// Runs `steps(keepGoing)` with the GIL released, `between`'s calls made between the steps, then
// raises what stopped them (an interrupt, or what a call raised); once the steps are over,
// `between`'s calls are made once more, so that what they show is the state reached. Called with
// the GIL held.
template <typename Steps>
int WithoutGil(Steps steps, BetweenSteps* between = nullptr) {
  gil_detail::Released released(between);
  released.Release();
  int done = 0;
  try {
    done = steps(KeepGoing([&released] { return released.GoOn(); }));
  } catch (const abi::__forced_unwind&) {
    throw;
  } catch (...) {
    released.TakeBack();
    // The steps' own fault (an overflow, a file not written) is what the caller hears of.
    if (PyErr_Occurred() != nullptr) PyErr_Clear();
    throw;
  }
  released.TakeBack();
  released.RaiseIfAny();
  if (between != nullptr) between->Now();
  return done;
}

// Makes OnPythonExit Python's atexit callback. Once, as the module is imported.
inline void WaitAtPythonExit() {
  pybind11::module_::import("atexit").attr("register")(
      pybind11::cpp_function(&gil_detail::OnPythonExit));
}
