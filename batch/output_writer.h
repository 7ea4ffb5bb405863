// Writes a batch run's outputs on a thread of its own, so that the steps go on while a field is
// turned into text and a picture and written: the stepping thread only takes a copy. No write
// waits for the disk (see rename_file.h), so one thread keeps up; a second would only take
// turns on the stepping thread's core.
#pragma once

#include <QImage>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What one output step writes, taken from the run when it reached that step.
struct OutputSnapshot {
  int step = 0;
  double time = 0.0;
  int rows = 0;
  int columns = 0;
  std::vector<double> temp;         // rows x columns, row-major
  QImage picture;                   // the field picture
  std::vector<std::string> slices;  // each slice's table, slot k at index k
};

class OutputWriter {
 public:
  // Writes into `folder` for a run of `steps` steps with `slices` slices; the run record starts
  // with `recordHead` and gets a line per output written.
  OutputWriter(QString folder, int steps, int slices, QByteArray recordHead);
  ~OutputWriter();
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // A snapshot to fill for the next output: one already written, whose storage is kept, or a
  // new one.
  OutputSnapshot Spare();

  // Queues an output, waiting while a few are still being written. False once a file could not
  // be written: the outputs queued after it are dropped.
  bool Push(OutputSnapshot snapshot);

  // Waits until every queued output is written, then writes the run record. Returns why the
  // first file that failed could not be written, or an empty string.
  QString Finish();

 private:
  struct Scratch;
  void Run();
  bool WriteOne(const OutputSnapshot& s, Scratch& scratch);
  bool Put(const QString& name, const QString& failed);

  const QString folder_;
  const int steps_;
  const int slices_;
  QByteArray record_;  // the head, then a line per output, in step order

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<OutputSnapshot> queue_;
  std::vector<OutputSnapshot> spare_;  // written, kept for their storage
  bool closing_ = false;
  bool failed_ = false;
  QString failure_;
  std::thread thread_;
};
