// Simulation::Save and Restore: the whole state as bytes. The numbers are written as their bytes,
// so that a state read back is the same bit for bit; the session still to play is written as the
// options that give its actions back, with the values of its field files, and read again by the
// command line's parser. The last four bytes are the CRC-32 of all before them (little-endian),
// checked before anything else is read, so that a damaged copy is refused whole; after it,
// Restore still checks everything it reads: bytes from elsewhere are refused, never trusted.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "batch/crc32.h"
#include "batch/simulation.h"
#include "cli/scenario_args.h"
#include "scenario/action_text.h"
#include "scenario/field_csv.h"
#include "sim/flow_table.h"
#include "sim/startup.h"

namespace {

// The first bytes of a saved simulation, with the version of the layout after them. Version 2
// added the checksum.
constexpr std::string_view kMagic = "advection-diffusion simulation\n";
constexpr std::uint32_t kVersion = 2;
// The bytes of the checksum at the end.
constexpr std::size_t kChecksumSize = 4;
// The farthest off the grid a drawn slice's end may lie, as --drawn-slice allows.
constexpr int kMaxDrawnCell = 100000;

class Writer {
 public:
  template <typename T>
  void Put(T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void PutText(std::string_view text) {
    Put(static_cast<std::uint32_t>(text.size()));
    bytes_.append(text);
  }
  void PutValues(const std::vector<double>& values) {
    Put(static_cast<std::uint32_t>(values.size()));
    bytes_.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double));
  }
  // The bytes, followed by their checksum.
  std::string Take() {
    const std::uint32_t crc = Crc32(bytes_);
    for (int k = 0; k < 4; ++k) bytes_.push_back(static_cast<char>((crc >> (8 * k)) & 0xFFu));
    return std::move(bytes_);
  }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  template <typename T>
  T Get() {
    T value;
    std::memcpy(&value, Take(sizeof value).data(), sizeof value);
    return value;
  }
  std::string GetText() { return std::string(Take(Get<std::uint32_t>())); }
  std::vector<double> GetValues() {
    const std::uint32_t count = Get<std::uint32_t>();
    if (count > rest_.size() / sizeof(double)) Refuse();
    std::vector<double> values(count);
    const std::string_view bytes = Take(count * sizeof(double));
    // An empty vector's data() may be null, which memcpy must never be given, even for 0 bytes.
    if (count > 0) std::memcpy(values.data(), bytes.data(), bytes.size());
    return values;
  }
  std::string_view Take(std::size_t size) {
    if (size > rest_.size()) Refuse();
    const std::string_view taken = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return taken;
  }
  bool AtEnd() const { return rest_.empty(); }

  [[noreturn]] static void Refuse() {
    throw SimulationValueError("not a saved simulation of this version, or a damaged one");
  }

 private:
  std::string_view rest_;
};

void Check(bool holds) {
  if (!holds) Reader::Refuse();
}

bool AllFinite(const std::vector<double>& values) {
  for (const double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

std::string Simulation::Save() const {
  const Busy busy(*this);
  const FieldState& s = *run_.state;
  Writer out;
  out.PutText(kMagic);
  out.Put(kVersion);
  out.Put(static_cast<std::int32_t>(steps_));
  out.Put(s.Time);
  out.Put(static_cast<std::int32_t>(flow_));
  out.Put(static_cast<std::int32_t>(run_.scheme));
  out.Put(s.Diff);
  out.Put(static_cast<std::int32_t>(s.BlobSz));
  out.Put(s.BlobTemp);
  out.Put(static_cast<std::uint8_t>(run_.paused));
  out.Put(static_cast<std::uint32_t>(run_.slices.size()));
  for (const SliceRecord& r : run_.slices)
    for (const int v : {r.X0, r.Y0, r.X1, r.Y1, r.SliceNo}) out.Put(static_cast<std::int32_t>(v));
  out.PutValues(UsedTemp(s));
  // The session still to play, as the options that give its actions back.
  const ScenarioCursor rest = cursor_->Rest();
  out.Put(static_cast<std::uint32_t>(rest.scenario().actions.size()));
  for (const ScenarioAction& action : rest.scenario().actions) {
    const std::vector<std::string> args = ScenarioActionArgs(action);
    out.Put(static_cast<std::uint32_t>(args.size()));
    for (const std::string& arg : args) out.PutText(arg);
  }
  out.Put(static_cast<std::uint32_t>(rest.fields().fields.size()));
  for (const std::vector<double>& field : rest.fields().fields) out.PutValues(field);
  return out.Take();
}

namespace {

// The bytes before the checksum, once it matches them.
std::string_view Checked(std::string_view saved) {
  Check(saved.size() >= kChecksumSize);
  const std::string_view body = saved.substr(0, saved.size() - kChecksumSize);
  std::uint32_t stored = 0;
  for (std::size_t k = 0; k < kChecksumSize; ++k)
    stored |= std::uint32_t{static_cast<unsigned char>(saved[body.size() + k])} << (8 * k);
  Check(Crc32(body) == stored);
  return body;
}

}  // namespace

std::unique_ptr<Simulation> Simulation::Restore(std::string_view saved) {
  const std::string_view body = Checked(saved);
  Reader in(body);
  Check(in.GetText() == kMagic && in.Get<std::uint32_t>() == kVersion);
  auto sim = std::make_unique<Simulation>();
  FieldState& s = *sim->run_.state;
  const int steps = in.Get<std::int32_t>();
  const double time = in.Get<double>();
  const int flow = in.Get<std::int32_t>();
  const int scheme = in.Get<std::int32_t>();
  const double diff = in.Get<double>();
  const int blobSz = in.Get<std::int32_t>();
  const double blobTemp = in.Get<double>();
  const std::uint8_t paused = in.Get<std::uint8_t>();
  Check(steps >= 0 && std::isfinite(time) && time >= 0.0);
  Check(flow >= 0 && flow < static_cast<int>(kFlowTable.size()));
  Check(scheme == SchemeSimpleUpwind || scheme == SchemeLaxWendroff);
  Check(std::isfinite(diff) && diff >= 0.0 && diff <= DiffusionAtBarPosition(100, 100));
  Check(std::find(std::begin(BlobSizeOfItem), std::end(BlobSizeOfItem), blobSz) !=
        std::end(BlobSizeOfItem));
  Check(std::isfinite(blobTemp) && blobTemp >= 0.0 && blobTemp <= 1.0 && paused <= 1);

  const std::uint32_t slices = in.Get<std::uint32_t>();
  Check(slices <= NSlices);
  SlotSet open;
  std::vector<SliceRecord> records;
  for (std::uint32_t k = 0; k < slices; ++k) {
    SliceRecord r;
    for (int* v : {&r.X0, &r.Y0, &r.X1, &r.Y1, &r.SliceNo}) *v = in.Get<std::int32_t>();
    for (const int v : {r.X0, r.Y0, r.X1, r.Y1}) Check(v >= -kMaxDrawnCell && v <= kMaxDrawnCell);
    // In slot order, each slot once.
    Check(SlotSet::IsSlot(r.SliceNo) && !open.Taken(r.SliceNo) &&
          (records.empty() || records.back().SliceNo < r.SliceNo));
    open.Mark(r.SliceNo);
    records.push_back(r);
  }
  const std::vector<double> temp = in.GetValues();
  Check(temp.size() == static_cast<std::size_t>((s.NX + 1) * (s.NY + 1)) && AllFinite(temp));

  // The session still to play: each action read alone, in a run whose slots let it stand, as
  // the user's own slices and closes may have changed the slots the session counted on.
  const std::uint32_t actions = in.Get<std::uint32_t>();
  Check(actions <= body.size());
  Scenario rest;
  SlotSet full;
  for (int k = 0; k < NSlices; ++k) full.Mark(k);
  for (std::uint32_t k = 0; k < actions; ++k) {
    const std::uint32_t count = in.Get<std::uint32_t>();
    Check(count >= 1 && count <= 2);
    std::vector<std::string> args;
    for (std::uint32_t a = 0; a < count; ++a) args.push_back(in.GetText());
    auto parsed = ParseScenarioArgs(args, SlotSet());
    if (std::holds_alternative<UsageError>(parsed)) parsed = ParseScenarioArgs(args, full);
    const auto* read = std::get_if<ParsedArgs>(&parsed);
    Check(read != nullptr && read->other.empty() && read->batch == BatchOptions() &&
          read->record.empty() && read->scenario.actions.size() == 1);
    rest.actions.push_back(read->scenario.actions.front());
  }
  ScenarioFields fields;
  const std::uint32_t fieldCount = in.Get<std::uint32_t>();
  Check(fieldCount == static_cast<std::uint32_t>(std::count_if(
                          rest.actions.begin(), rest.actions.end(), [](const ScenarioAction& a) {
                            return std::holds_alternative<::LoadField>(a);
                          })));
  for (std::uint32_t k = 0; k < fieldCount; ++k) {
    fields.fields.push_back(in.GetValues());
    Check(fields.fields.back().size() == temp.size() && AllFinite(fields.fields.back()));
  }
  Check(in.AtEnd());

  s.ApplyFlowPattern(static_cast<FlowPattern>(flow));
  s.Diff = diff;
  s.BlobSz = blobSz;
  s.BlobTemp = blobTemp;
  s.Time = time;
  SetTemp(s, temp);
  sim->flow_ = static_cast<FlowPattern>(flow);
  sim->run_.scheme = scheme;
  sim->run_.paused = paused != 0;
  sim->run_.slices = std::move(records);
  sim->steps_ = steps;
  sim->cursor_ = std::make_unique<ScenarioCursor>(std::move(rest), std::move(fields));
  return sim;
}
