// Valid session files made at random and damaged at random: whatever the bytes, --play either
// gives actions that the command line reads back as the same, one for each line that holds an
// option, or names one fault in one line: at a line of the file that holds an option, or of the
// file as a whole. Runs under the sanitizers in the asan preset. Reproducible from its seed, which
// it prints when it fails; SESSION_MUTATION_SEED and SESSION_MUTATION_TRIALS override the
// defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cli/scenario_args.h"
#include "sim/flow_table.h"
#include "slices/slot_set.h"
#include "tests/byte_edits.h"
#include "tests/session_file_checks.h"
#include "tests/session_file_fixture.h"

namespace {

unsigned long EnvOr(const char* name, unsigned long fallback) {
  const char* v = std::getenv(name);
  return v ? std::strtoul(v, nullptr, 10) : fallback;
}

// A session file's text and the actions it gives.
struct Session {
  std::string text;
  std::vector<ScenarioAction> actions;
};

// Makes valid session files at random: every option a file may hold, in each of the forms a line
// may take, with comments, blank lines, a byte-order mark and CRLF line ends now and then.
class SessionMaker {
 public:
  SessionMaker(std::mt19937& gen, std::filesystem::path folder)
      : gen_(gen), folder_(std::move(folder)) {}

  // A session for the window's line (`batch` false) or for a batch run's, which refuses
  // --paused.
  Session Make(bool batch) {
    session_ = {};
    open_ = {};
    lastAt_ = 0;
    eol_ = Pick(3) == 0 ? "\r\n" : "\n";
    if (Pick(3) == 0) session_.text = "\xEF\xBB\xBF";
    const int lines = 1 + Pick(24);
    for (int k = 0; k < lines; ++k) Line(batch);
    // Most batch sessions end at a step of their own, as a recording does.
    if (batch && Pick(3) != 0) {
      lastAt_ += 1 + Pick(50);
      Option("--at", std::to_string(lastAt_));
      Gives(AtStep{lastAt_});
    }
    // Now and then the last line has no end.
    if (Pick(4) == 0)
      while (!session_.text.empty() &&
             (session_.text.back() == '\n' || session_.text.back() == '\r'))
        session_.text.pop_back();
    return session_;
  }

 private:
  int Pick(int most) { return std::uniform_int_distribution<int>(0, most)(gen_); }

  // An option and its value in one of the forms a line may take.
  void Option(const std::string& name, const std::string& value) {
    static constexpr const char* kLead[] = {"", "", "", " ", "\t", "  \t"};
    static constexpr const char* kCut[] = {" ", " ", "=", "\t"};
    session_.text.append(kLead[Pick(5)]).append(name).append(kCut[Pick(3)]).append(value);
    session_.text.append(eol_);
  }
  // An option that takes no value, with blanks after it now and then.
  void Bare(const std::string& name) {
    static constexpr const char* kTail[] = {"", "", "", " ", "\t", " \t "};
    session_.text.append(Pick(4) == 0 ? " " : "").append(name).append(kTail[Pick(5)]);
    session_.text.append(eol_);
  }
  template <typename Action>
  void Gives(Action action) {
    session_.actions.emplace_back(std::in_place_type<Action>, std::move(action));
  }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(gen_); }

  void Line(bool batch) {
    static constexpr const char* kSizes[] = {"small", "medium", "large"};
    switch (Pick(15)) {
      case 0:
        session_.text.append(Pick(1) ? "# a comment" : "  #--flow wave").append(eol_);
        break;
      case 1:
        session_.text.append(Pick(1) ? "" : " \t").append(eol_);
        break;
      case 2: {
        const FlowEntry& flow = kFlowTable[Pick(static_cast<int>(kFlowTable.size()) - 1)];
        Option("--flow", std::string(flow.option));
        Gives(ChooseFlow{flow.pattern});
        break;
      }
      case 3: {
        const int item = Pick(1);
        Option("--scheme", item == SchemeLaxWendroff ? "lax-wendroff" : "upwind");
        Gives(ChooseScheme{item});
        break;
      }
      case 4: {
        static constexpr struct {
          const char* text;
          int position;
        } kDiffusions[] = {{"0", 0}, {"0.01", 100}, {"0.0001", 1}, {"1e-4", 1}, {".005", 50}};
        const auto& d = kDiffusions[Pick(4)];
        Option("--diffusion", d.text);
        Gives(SetDiffusionPosition{d.position});
        break;
      }
      case 5: {
        const int item = Pick(2);
        Option("--blob-size", kSizes[item]);
        Gives(ChooseBlobSize{item});
        break;
      }
      case 6: {
        static constexpr struct {
          const char* text;
          double t;
        } kTemperatures[] = {{"0", 0.0}, {"1", 1.0}, {"0.3", 0.3}, {"2.5e-1", 0.25}};
        const auto& t = kTemperatures[Pick(3)];
        Option("--blob-temperature", t.text);
        Gives(SetBlobTemperature{t.t});
        break;
      }
      case 7: {
        const int x = Between(0, 150), y = Between(0, 150);
        Option("--deposit", std::to_string(x) + "," + std::to_string(y));
        Gives(Deposit{x, y});
        break;
      }
      case 8:
      case 9: {
        if (open_.TakeLowest() == SlotSet::None) return Close();
        // On the grid, or drawn with ends off it: near it, or as far as a drag may reach.
        const bool drawn = Pick(1) == 1;
        const int reach = drawn ? (Pick(3) == 0 ? 100000 : 300) : 0;
        std::array<int, 4> c{};
        std::string value;
        for (int& v : c) {
          v = Between(-reach, std::min(150 + reach, 100000));
          value.append(value.empty() ? "" : ",").append(std::to_string(v));
        }
        Option(drawn ? "--drawn-slice" : "--slice", value);
        Gives(Slice{c[0], c[1], c[2], c[3]});
        break;
      }
      case 10:
        return Close();
      case 11: {
        static constexpr const char* kPaths[] = {"f.csv", "sub dir/a b.csv", "a=b.csv", "--odd.csv",
                                                 "/abs/x y.csv"};
        const std::string path = kPaths[Pick(4)];
        // A value that starts with "--" only in the '=' form, as on the command line.
        session_.text.append(path.rfind("--", 0) == 0 ? "--field=" : "--field ").append(path);
        session_.text.append(eol_);
        Gives(LoadField{path.front() == '/' ? path : (folder_ / path).string()});
        break;
      }
      case 12: {
        lastAt_ += Pick(2) == 0 ? 0 : Pick(20);
        Option("--at", std::to_string(lastAt_));
        Gives(AtStep{lastAt_});
        break;
      }
      case 13:
        Bare("--pause");
        Gives(PauseRun{});
        break;
      case 14:
        Bare("--resume");
        Gives(ResumeRun{});
        break;
      default:
        if (batch) return Line(batch);
        Bare("--paused");
        Gives(PressPause{});
        break;
    }
  }

  void Close() {
    std::vector<int> slots;
    for (int k = 0; k < NSlices; ++k)
      if (open_.Taken(k)) slots.push_back(k);
    if (slots.empty()) return;
    const int slot = slots[Pick(static_cast<int>(slots.size()) - 1)];
    open_.Free(slot);
    Option("--close-slice", std::to_string(slot));
    Gives(CloseSlice{slot});
  }

  std::mt19937& gen_;
  std::filesystem::path folder_;
  Session session_;
  SlotSet open_;
  int lastAt_ = 0;
  std::string eol_;
};

// One to four random edits: a bit flipped, a byte overwritten, inserted or deleted, a piece
// inserted, a run of the text repeated, a line repeated, removed or swapped with another, or the
// text cut short. Inserted and written bytes are mostly the ones the format gives meaning to, and
// bytes that are not UTF-8 or only in part; the pieces are characters in UTF-8 and sequences
// that only look like them, and the marks of the format.
std::string Mutated(std::string text, std::mt19937& gen) {
  static constexpr std::string_view kPieces[] = {"\xC3\xA9",
                                                 "\xE2\x82\xAC",
                                                 "\xF0\x9F\x98\x80",
                                                 "\xF4\x8F\xBF\xBF",
                                                 "\xED\x9F\xBF",
                                                 "\xEF\xBB\xBF",
                                                 "\xC0\x80",
                                                 "\xC1\xBF",
                                                 "\xE0\x80\xAF",
                                                 "\xE0\x9F\xBF",
                                                 "\xED\xA0\x80",
                                                 "\xED\xBF\xBF",
                                                 "\xF0\x8F\xBF\xBF",
                                                 "\xF4\x90\x80\x80",
                                                 "\xF5\x80\x80\x80",
                                                 "\xE2\x82",
                                                 "\r\n",
                                                 "--",
                                                 "=",
                                                 "# ",
                                                 "--at 0\n",
                                                 "--close-slice 0\n",
                                                 "--slice 0,0,1,1\n",
                                                 "--drawn-slice -1,0,1,1\n"};
  static constexpr char kBytes[] = {'-',    '-',    '=',    ' ',    '\t',   '\r',   '\n',
                                    '#',    ',',    '0',    '5',    '9',    '.',    'e',
                                    '\0',   '\x01', '\x7F', '\xEF', '\xBB', '\xBF', '\xC3',
                                    '\xA9', '\x80', '\xFF', '\xED', '\xA0', '\xF4', '\x90'};
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(gen); };
  auto byte = [&] {
    return pick(3) == 0 ? static_cast<char>(pick(255)) : kBytes[pick(std::size(kBytes) - 1)];
  };
  // The start and the end (after its '\n') of the line that holds byte `at`.
  auto lineAround = [&](std::size_t at) {
    const std::size_t start = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;  // npos + 1 is 0
    const std::size_t end = text.find('\n', at);
    return std::make_pair(start, end == std::string::npos ? text.size() : end + 1);
  };
  const std::size_t edits = 1 + pick(3);
  for (std::size_t k = 0; k < edits; ++k) {
    const std::size_t at = pick(text.size());  // text.size() itself: the end
    const std::size_t kind = pick(9);
    if (kind < kByteEditKinds || kind > 8) {
      EditBytes(text, kind, at, pick, byte);
      continue;
    }
    switch (kind) {
      case 5: {
        const auto [start, end] = lineAround(at);
        text.insert(start, text.substr(start, end - start));
        break;
      }
      case 6: {
        const auto [start, end] = lineAround(at);
        text.erase(start, end - start);
        break;
      }
      case 7: {
        const auto [start, end] = lineAround(at);
        const std::string line = text.substr(start, end - start);
        text.erase(start, end - start);
        const auto [other, otherEnd] = lineAround(pick(text.size()));
        (void)otherEnd;
        text.insert(other, line);
        break;
      }
      default:
        text.insert(at, kPieces[pick(std::size(kPieces) - 1)]);
        break;
    }
  }
  return text;
}

struct Outcomes {
  int accepted = 0;
  int lineFaults = 0;
  int fileFaults = 0;
  int noSteps = 0;
};

// Plays the session file at `path`, which holds `text`, on the window's line or a batch run's,
// checks what comes back (see session_file_checks.h) and counts the outcome.
void CheckOne(const std::string& path, const std::string& text, bool batch, Outcomes& outcomes) {
  const session_checks::PlayCheck check = session_checks::CheckPlayed(path, text, batch);
  switch (check.outcome) {
    case session_checks::PlayOutcome::Accepted:
      ++outcomes.accepted;
      break;
    case session_checks::PlayOutcome::LineFault:
      ++outcomes.lineFaults;
      break;
    case session_checks::PlayOutcome::FileFault:
      ++outcomes.fileFaults;
      break;
    case session_checks::PlayOutcome::NoSteps:
      ++outcomes.noSteps;
      break;
  }
  ASSERT_EQ(check.fault, "");
}

TEST(SessionFile, SurvivesRandomDamage) {
  const unsigned seed = static_cast<unsigned>(EnvOr("SESSION_MUTATION_SEED", 20260301));
  const unsigned long trials = EnvOr("SESSION_MUTATION_TRIALS", 3000);
  SCOPED_TRACE("seed " + std::to_string(seed) + " (SESSION_MUTATION_SEED=" + std::to_string(seed) +
               " repeats this run)");
  std::mt19937 gen(seed);
  ScratchFolder folder;
  SessionMaker maker(gen, folder.Path());
  Outcomes outcomes;
  for (unsigned long k = 0; k < trials; ++k) {
    const bool batch = k % 2 == 1;
    const Session valid = maker.Make(batch);
    const std::string path = folder.Write("damaged.session", valid.text);
    // The session as made gives the actions it was made of.
    {
      std::vector<std::string> args{"--play", path};
      if (batch) args.insert(args.end(), {"--batch", "--steps", "1"});
      const auto result = ParseScenarioArgs(args);
      ASSERT_TRUE(std::holds_alternative<ParsedArgs>(result))
          << "trial " << k << ": " << std::get<UsageError>(result).message << "\n"
          << ::testing::PrintToString(valid.text);
      ASSERT_EQ(std::get<ParsedArgs>(result).scenario.actions, valid.actions)
          << "trial " << k << ": " << ::testing::PrintToString(valid.text);
    }
    const std::string text = Mutated(valid.text, gen);
    folder.Write("damaged.session", text);
    ASSERT_NO_FATAL_FAILURE(CheckOne(path, text, batch, outcomes))
        << "trial " << k << (batch ? " (batch)" : "") << ": "
        << ::testing::PrintToString(text.substr(0, 600));
  }
  // Each outcome occurs, so no part of the check is idle.
  if (trials >= 1000) {
    EXPECT_GT(outcomes.accepted, static_cast<int>(trials / 20));
    EXPECT_GT(outcomes.lineFaults, static_cast<int>(trials / 4));
    EXPECT_GT(outcomes.fileFaults, 0);
    EXPECT_GT(outcomes.noSteps, 0);
  }
  std::printf(
      "%lu damaged session files: %d accepted, %d refused at a line, %d refused whole, "
      "%d with no steps\n",
      trials, outcomes.accepted, outcomes.lineFaults, outcomes.fileFaults, outcomes.noSteps);
}

}  // namespace
