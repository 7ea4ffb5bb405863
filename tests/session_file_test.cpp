// Session files given to --play: the actions good files give, in their place among the command
// line's; the line and the fault bad lines are named by; the files refused whole; and the steps a
// batch run takes from a session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/field_places.h"
#include "cli/scenario_args.h"
#include "scenario/scenario_player.h"
#include "scenario/session_recorder.h"
#include "tests/session_file_fixture.h"

namespace {

using Args = std::vector<std::string>;

// What ParseScenarioArgs gives for `args`, which must be accepted.
ParsedArgs Accepted(const Args& args) {
  const auto result = ParseScenarioArgs(args);
  if (const auto* e = std::get_if<UsageError>(&result)) {
    ADD_FAILURE() << "refused: " << e->message;
    return {};
  }
  return std::get<ParsedArgs>(result);
}

// The fault ParseScenarioArgs names for `args`, which must be refused.
UsageError Refused(const Args& args) {
  const auto result = ParseScenarioArgs(args);
  if (std::holds_alternative<ParsedArgs>(result)) {
    ADD_FAILURE() << "accepted";
    return {};
  }
  return std::get<UsageError>(result);
}

// How many times `part` stands in `text`.
std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size()))
    ++n;
  return n;
}

// A message of the command line's form: one line, ending in one "; see --help".
void ExpectOneLine(const std::string& message) {
  EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
  EXPECT_EQ(Count(message, "see --help"), 1u) << message;
  const std::string end = "; see --help";
  EXPECT_TRUE(message.size() >= end.size() &&
              message.compare(message.size() - end.size(), end.size(), end) == 0)
      << message;
}

// `actions` with each --field path that starts with "@/" made to start with `folder` instead: the
// paths a session file in `folder` gives.
std::vector<ScenarioAction> InFolder(std::vector<ScenarioAction> actions,
                                     const std::filesystem::path& folder) {
  for (ScenarioAction& a : actions)
    if (auto* load = std::get_if<LoadField>(&a); load && load->path.rfind("@/", 0) == 0)
      load->path = (folder / load->path.substr(2)).string();
  return actions;
}

struct GoodFile {
  const char* about;
  std::string text;
  std::vector<ScenarioAction> actions;
};

const GoodFile kGoodFiles[] = {
    {"nothing at all", "", {}},
    {"only comments and blanks", "# a session\n\n   \n\t\n  # indented\n#--flow wave\n", {}},
    {"only a byte-order mark", "\xEF\xBB\xBF", {}},
    {"one line without its end", "--flow swirl", {ChooseFlow{FlowPattern::Swirl}}},
    {"both forms, a tab, leading blanks",
     "--flow swirl\n--flow=wave\n--deposit\t1,2\n   --deposit 3,4\n\t--deposit=5,6\n",
     {ChooseFlow{FlowPattern::Swirl}, ChooseFlow{FlowPattern::Wave}, Deposit{1, 2}, Deposit{3, 4},
      Deposit{5, 6}}},
    {"comments and blank lines between actions",
     "# start\n--flow still\n\n# then a blob\n   \n--deposit 75,75\n#--deposit 1,1\n",
     {ChooseFlow{FlowPattern::Still}, Deposit{75, 75}}},
    {"a byte-order mark",
     "\xEF\xBB\xBF--flow wave\n--deposit 1,1\n",
     {ChooseFlow{FlowPattern::Wave}, Deposit{1, 1}}},
    {"a byte-order mark before a comment",
     "\xEF\xBB\xBF# made by hand\n--flow wave\n",
     {ChooseFlow{FlowPattern::Wave}}},
    {"CRLF line ends",
     "# c\r\n--flow wave\r\n\r\n--deposit 1,2\r\n--pause\r\n--field=a b.csv\r\n--at 3\r\n",
     {ChooseFlow{FlowPattern::Wave}, Deposit{1, 2}, PauseRun{}, LoadField{"@/a b.csv"}, AtStep{3}}},
    {"a byte-order mark and CRLF",
     "\xEF\xBB\xBF--flow wave\r\n--scheme lax-wendroff\r\n",
     {ChooseFlow{FlowPattern::Wave}, ChooseScheme{SchemeLaxWendroff}}},
    {"blanks after an option that takes no value",
     "--pause   \n--resume\t\n--paused \t \n--pause \r\n",
     {PauseRun{}, ResumeRun{}, PressPause{}, PauseRun{}}},
    {"every scenario action",
     "--flow implode\n--scheme=lax-wendroff\n--diffusion 0.0025\n--blob-size large\n"
     "--blob-temperature 0.25\n--deposit 0,150\n--slice 0,0,150,150\n--paused\n",
     {ChooseFlow{FlowPattern::Implode}, ChooseScheme{SchemeLaxWendroff}, SetDiffusionPosition{25},
      ChooseBlobSize{2}, SetBlobTemperature{0.25}, Deposit{0, 150}, Slice{0, 0, 150, 150},
      PressPause{}}},
    {"every session action",
     "--at 0\n--slice 1,1,2,2\n--at=5\n--drawn-slice -10,-10,200,200\n--pause\n--at 5\n"
     "--close-slice 0\n--at 9\n--resume\n--close-slice=1\n",
     {AtStep{0}, Slice{1, 1, 2, 2}, AtStep{5}, Slice{-10, -10, 200, 200}, PauseRun{}, AtStep{5},
      CloseSlice{0}, AtStep{9}, ResumeRun{}, CloseSlice{1}}},
    // The value is the rest of the line: spaces, '=' and "--" in a path are the path's.
    {"--field paths with spaces, '=' and dashes",
     "--field my field.csv\n--field=sub dir/a b.csv\n--field a=b.csv\n--field=--odd.csv\n"
     "--field= lead.csv\n",
     {LoadField{"@/my field.csv"}, LoadField{"@/sub dir/a b.csv"}, LoadField{"@/a=b.csv"},
      LoadField{"@/--odd.csv"}, LoadField{"@/ lead.csv"}}},
    {"--field paths relative to the file's folder, absolute ones kept",
     "--field f.csv\n--field ../up.csv\n--field /abs/f.csv\n--field=/abs dir/g h.csv\n",
     {LoadField{"@/f.csv"}, LoadField{"@/../up.csv"}, LoadField{"/abs/f.csv"},
      LoadField{"/abs dir/g h.csv"}}},
    // Blanks nobody sees: at either end of a line, and any run of spaces and tabs between an
    // option and its value. Only "--field=PATH" keeps its path to the line's very end.
    {"blanks at the ends and between",
     "--flow swirl \n--at  5\n--deposit \t 1,2\t\n\t --scheme\tlax-wendroff  \r\n"
     "--field   f g.csv  \n--blob-size=large \n--pause \t\n--at=7\t\n",
     {ChooseFlow{FlowPattern::Swirl}, AtStep{5}, Deposit{1, 2}, ChooseScheme{SchemeLaxWendroff},
      LoadField{"@/f g.csv"}, ChooseBlobSize{2}, PauseRun{}, AtStep{7}}},
    {"--field=PATH keeps blanks at the path's ends",
     "--field=end.csv \n--field= both \t\n--field=\ttab.csv\r\n",
     {LoadField{"@/end.csv "}, LoadField{"@/ both \t"}, LoadField{"@/\ttab.csv"}}},
    // $'...' with escapes, as a recording writes a path that holds a line break.
    {"values written as $'...'",
     "--field $'new\\nline.csv'\n"
     "--field=$'t\\tq\\'s\\' back\\\\slash\\r\\x7F\\x1b\\x1B2 \\xc3\\xa9.csv'\n"
     "--field $'  both ends  '  \n--field $'$\\'odd'\n--flow $'wave'\n"
     "--field \xC3\xA9$'x'\n",
     {LoadField{"@/new\nline.csv"},
      LoadField{"@/t\tq's' back\\slash\r\x7F\x1B\x1B"
                "2 \xC3\xA9.csv"},
      LoadField{"@/  both ends  "}, LoadField{"@/$'odd"}, ChooseFlow{FlowPattern::Wave},
      LoadField{"@/\xC3\xA9$'x'"}}},
    {"text in UTF-8 other than ASCII",
     "# r\xC3\xA9glage \xE2\x82\xAC \xF0\x9F\x98\x80\n"
     "--field \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xED\x9F\xBF\xEE\x80\x80.csv\n",
     {LoadField{
         "@/\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xED\x9F\xBF\xEE\x80\x80.csv"}}},
};

TEST(SessionFile, GoodFilesGiveTheirActionsInOrder) {
  ScratchFolder folder;
  for (const GoodFile& file : kGoodFiles) {
    SCOPED_TRACE(file.about);
    const std::string path = folder.Write("good.session", file.text);
    const ParsedArgs parsed = Accepted({"--play", path});
    EXPECT_EQ(parsed.scenario.actions, InFolder(file.actions, folder.Path()));
    EXPECT_TRUE(parsed.other.empty());
    EXPECT_EQ(parsed.batch, BatchOptions{});
  }
}

struct BadFile {
  std::string text;
  int line;
  std::string option;
  std::string value;
  std::string says;  // what follows "FILE: line N: ", or its start
};

const BadFile kBadFiles[] = {
    {"--flow swirl\n\n--flow x\n", 3, "--flow", "x",
     "--flow \"x\": unknown flow; use one of left-to-right, diag-down, explode, swirl, still, "
     "implode, wave; see --help"},
    {"# a\n\n# b\n--deposit 1,500\n", 4, "--deposit", "1,500",
     "--deposit \"1,500\": a cell outside the grid"},
    {"--flow=x", 1, "--flow", "x", "--flow \"x\": unknown flow"},
    {"--flow swirl\r\n\r\n--flow x\r\n", 3, "--flow", "x", "--flow \"x\": unknown flow"},
    {"\xEF\xBB\xBF--flow x\n", 1, "--flow", "x", "--flow \"x\": unknown flow"},
    {"\xEF\xBB\xBF\n--flow swirl\r\n--flow x\r\n", 3, "--flow", "x", "--flow \"x\": unknown flow"},
    // Blanks at the line's end are no value; a '=' gives one, even an empty one.
    {"--flow\n", 1, "--flow", "", "--flow: a value is missing; write --flow NAME; see --help"},
    {"--flow \n", 1, "--flow", "", "--flow: a value is missing; write --flow NAME; see --help"},
    {"--flow \t \t\n", 1, "--flow", "", "--flow: a value is missing"},
    {"--flow=\n", 1, "--flow", "", "--flow \"\": unknown flow"},
    {"--flow swirl x \n", 1, "--flow", "swirl x", "--flow \"swirl x\": unknown flow"},
    {"--field=\n", 1, "--field", "", "--field \"\": an empty path"},
    {"--field \r\n", 1, "--field", "", "--field: a value is missing; write --field FILE"},
    // A value in $'...' that is not that form whole.
    {"--field $'a\\qb'\n", 1, "--field", "$'a\\qb'",
     "--field \"$'a\\qb'\": an escape other than those it knows; write $'...' with the escapes "
     "\\n, \\t, \\r, \\\\, \\' and \\xHH; see --help"},
    {"--field $'abc\n", 1, "--field", "$'abc", "--field \"$'abc\": no closing quote"},
    {"--field $'\n", 1, "--field", "$'", "--field \"$'\": no closing quote"},
    {"--field=$'a' \n", 1, "--field", "$'a' ", "--field \"$'a' \": no closing quote"},
    {"--field $'a'b'\n", 1, "--field", "$'a'b'", "--field \"$'a'b'\": a quote before the end"},
    {"--field $'a\\'\n", 1, "--field", "$'a\\'", "--field \"$'a\\'\": an escape other than"},
    {"--field $'a\\x4'\n", 1, "--field", "$'a\\x4'", "--field \"$'a\\x4'\": an escape other"},
    {"--field $'a\\xg0'\n", 1, "--field", "$'a\\xg0'", "--field \"$'a\\xg0'\": an escape"},
    {"--field $'a\\x00b'\n", 1, "--field", "$'a\\x00b'",
     "--field \"$'a\\x00b'\": \\x00, a NUL byte, which no path holds"},
    {"--field $''\n", 1, "--field", "", "--field \"\": an empty path"},
    {"--flow $'side\\nways'\n", 1, "--flow", "side\nways", "--flow \"side\\nways\": unknown flow"},
    // An option that takes no value, given one; a '=' gives a value even when nothing follows.
    {"--pause now\n", 1, "--pause", "now", "--pause \"now\": takes no value"},
    {"--resume=\n", 1, "--resume", "", "--resume \"\": takes no value"},
    {"--pause= \n", 1, "--pause", "", "--pause \"\": takes no value"},
    {"--pause =\n", 1, "--pause", "=", "--pause \"=\": takes no value"},
    {"--paused x\n", 1, "--paused", "x", "--paused \"x\": takes no value"},
    // Options that do not belong in a session file, with their values or without.
    {"--flow swirl\n--batch\n", 2, "--batch", "",
     "--batch: not in a session file; give it on the command line; see --help"},
    {"--steps 5\n", 1, "--steps", "5", "--steps \"5\": not in a session file"},
    {"--steps=5\n", 1, "--steps", "5", "--steps \"5\": not in a session file"},
    {"--every 5\n", 1, "--every", "5", "--every \"5\": not in a session file"},
    {"--output out\n", 1, "--output", "out", "--output \"out\": not in a session file"},
    {"--force\n", 1, "--force", "", "--force: not in a session file"},
    {"--quiet\n", 1, "--quiet", "", "--quiet: not in a session file"},
    {"--play other.session\n", 1, "--play", "other.session",
     "--play \"other.session\": not in a session file"},
    {"--record rec.session\n", 1, "--record", "rec.session",
     "--record \"rec.session\": not in a session file"},
    // Lines that are no option of ours.
    {"--flow swirl\nswirl\n", 2, "", "swirl", "\"swirl\": unexpected argument"},
    {"--bogus=1\n", 1, "--bogus", "1", "--bogus \"1\": unknown option"},
    {"--help\n", 1, "--help", "", "--help: unknown option"},
    // The faults of a session's actions.
    {"--at 5\n--flow wave\n--at 3\n", 3, "--at", "3", "--at \"3\": before the earlier --at 5"},
    {"--at -1\n", 1, "--at", "-1", "--at \"-1\": out of range"},
    {"--close-slice 0\n", 1, "--close-slice", "0",
     "--close-slice \"0\": no slice is open in that slot here"},
    {"--slice 0,0,1,1\n--slice 0,0,2,2\n--slice 0,0,3,3\n# four\n--drawn-slice -1,0,4,4\n"
     "--slice 0,0,5,5\n",
     6, "--slice", "0,0,5,5", "--slice \"0,0,5,5\": a fifth slice"},
    {"--drawn-slice 0,0,0,100001\n", 1, "--drawn-slice", "0,0,0,100001",
     "--drawn-slice \"0,0,0,100001\": a cell too far off the grid"},
    // Control bytes in a value, or in a name that is no option, are spelled out.
    {"--flow a\x1b[2Jb\n", 1, "--flow", "a\x1b[2Jb", "--flow \"a\\x1B[2Jb\": unknown flow"},
    {"--res\rume\n", 1, "--res\rume", "", "\"--res\\x0Dume\": unknown option"},
    {"--deposit\v1,2\n", 1, "--deposit\v1,2", "", "\"--deposit\\x0B1,2\": unknown option"},
    {"--bogus\tx=1\n", 1, "--bogus\tx", "1", "\"--bogus\\x09x\" \"1\": unknown option"},
};

TEST(SessionFile, BadLinesAreNamedByFileAndLine) {
  ScratchFolder folder;
  for (const BadFile& file : kBadFiles) {
    SCOPED_TRACE(::testing::PrintToString(file.text));
    const std::string path = folder.Write("bad.session", file.text);
    const UsageError e = Refused({"--play", path});
    const std::string where = path + ": line " + std::to_string(file.line) + ": ";
    EXPECT_EQ(e.message.rfind(where, 0), 0u) << e.message;
    EXPECT_NE(e.message.find(where + file.says), std::string::npos) << e.message;
    EXPECT_EQ(e.option, file.option);
    EXPECT_EQ(e.value, file.value);
    ExpectOneLine(e.message);
  }
}

// Every option the option table keeps out of session files, as a line of a file played on a
// window's line and on a batch run's: refused with the file and the line, so that a shared
// session never writes a file the command line did not name. The options are written out here
// rather than taken from the table, so that one let into files by mistake fails here instead of
// dropping out of the test; the table is checked against the list.
TEST(SessionFile, OptionsOfTheCommandLineAloneAreRefusedInAFile) {
  const struct {
    std::string line;
    std::string option;
    std::optional<std::string> value;
  } cases[] = {
      {"--play other.session", "--play", "other.session"},
      {"--record rec.session", "--record", "rec.session"},
      {"--batch", "--batch", std::nullopt},
      {"--steps 5", "--steps", "5"},
      {"--every=5", "--every", "5"},
      {"--output out", "--output", "out"},
      {"--force", "--force", std::nullopt},
      {"--quiet", "--quiet", std::nullopt},
      {"--animation shared.webm", "--animation", "shared.webm"},
      {"--animation=shared.mp4", "--animation", "shared.mp4"},
      {"--fps 30", "--fps", "30"},
      {"--scale 2", "--scale", "2"},
      {"--chart-windows beside", "--chart-windows", "beside"},
  };
  std::set<std::string> listed;
  for (const auto& c : cases) listed.insert(c.option);
  std::set<std::string> keptOut;
  for (const OptionInfo& info : ProgramOptions())
    if (!info.inSessionFile) keptOut.insert(std::string(info.name));
  EXPECT_EQ(keptOut, listed) << "the option table keeps other options out of session files";

  ScratchFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string path =
        folder.Write("shared.session", "# shared\n--flow swirl\n" + c.line + "\n--deposit 1,1\n");
    const std::string says = c.option + (c.value ? " \"" + *c.value + "\"" : "") +
                             ": not in a session file; give it on the command line; see --help";
    for (const Args& args :
         {Args{"--play", path}, Args{"--batch", "--steps", "5", "--output", "o", "--play", path},
          Args{"--batch", "--animation", "a.mkv", "--play", path, "--steps", "5"}}) {
      SCOPED_TRACE(::testing::PrintToString(args));
      const UsageError e = Refused(args);
      EXPECT_EQ(e.message, path + ": line 3: " + says);
      EXPECT_EQ(e.option, c.option);
      EXPECT_EQ(e.value, c.value.value_or(""));
    }
  }
}

// Only the file's first fault is named, and the lines after it are not read.
TEST(SessionFile, NamesTheFirstFaultOnly) {
  ScratchFolder folder;
  const std::string path = folder.Write("two.session", "--flow x\n--flow y\n");
  const UsageError e = Refused({"--play", path, "--deposit", "900,0"});
  EXPECT_EQ(e.message.rfind(path + ": line 1: --flow \"x\"", 0), 0u) << e.message;
}

TEST(SessionFile, ActionsOfTheLineAndTheFileKeepTheirOrder) {
  ScratchFolder folder;
  const std::string first = folder.Write("first.session", "--flow swirl\n--deposit 1,1\n");
  const std::string second = folder.Write("second.session", "--deposit 2,2\n");
  EXPECT_EQ(
      Accepted({"--flow", "still", "--play", first, "--flow", "wave", "--play=" + second,
                "--deposit", "3,3", "--play", first})
          .scenario.actions,
      (std::vector<ScenarioAction>{ChooseFlow{FlowPattern::Still}, ChooseFlow{FlowPattern::Swirl},
                                   Deposit{1, 1}, ChooseFlow{FlowPattern::Wave}, Deposit{2, 2},
                                   Deposit{3, 3}, ChooseFlow{FlowPattern::Swirl}, Deposit{1, 1}}));
}

// The steps of --at and the slots of slices run on across the file's edges.
TEST(SessionFile, StepsAndSlotsRunOnAcrossTheFile) {
  ScratchFolder folder;
  const std::string atFive = folder.Write("at5.session", "--at 5\n");
  {
    const UsageError e = Refused({"--at", "10", "--play", atFive});
    EXPECT_EQ(e.message.rfind(atFive + ": line 1: --at \"5\": before the earlier --at 10", 0), 0u)
        << e.message;
  }
  {
    const UsageError e = Refused({"--play", atFive, "--at", "3"});
    EXPECT_EQ(e.message.rfind("--at \"3\": before the earlier --at 5", 0), 0u) << e.message;
  }
  const std::string opens =
      folder.Write("opens.session", "--slice 0,0,1,1\n--slice 0,0,2,2\n--close-slice 0\n");
  EXPECT_EQ(Accepted({"--slice", "0,0,9,9", "--play", opens, "--close-slice", "2", "--close-slice",
                      "1", "--slice", "0,0,3,3", "--close-slice", "0"})
                .scenario.actions,
            (std::vector<ScenarioAction>{Slice{0, 0, 9, 9}, Slice{0, 0, 1, 1}, Slice{0, 0, 2, 2},
                                         CloseSlice{0}, CloseSlice{2}, CloseSlice{1},
                                         Slice{0, 0, 3, 3}, CloseSlice{0}}));
  const std::string fifth = folder.Write("fifth.session", "# one more\n--slice 0,0,5,5\n");
  const UsageError e = Refused({"--slice", "0,0,1,1", "--slice", "0,0,2,2", "--slice", "0,0,3,3",
                                "--drawn-slice", "-1,0,4,4", "--play", fifth});
  EXPECT_EQ(e.message.rfind(fifth + ": line 2: --slice \"0,0,5,5\": a fifth slice", 0), 0u)
      << e.message;
}

// A --field path in a file is found beside the file; on the command line, before and after the
// file, it is taken as it is.
TEST(SessionFile, FieldPathsAreFoundBesideTheFile) {
  ScratchFolder folder;
  const std::string path = folder.Write("sub dir/s.session", "--field f.csv\n--field /abs.csv\n");
  const std::string beside = (folder.Path() / "sub dir" / "f.csv").string();
  EXPECT_EQ(Accepted({"--field", "a.csv", "--play", path, "--field", "b.csv"}).scenario.actions,
            (std::vector<ScenarioAction>{LoadField{"a.csv"}, LoadField{beside},
                                         LoadField{"/abs.csv"}, LoadField{"b.csv"}}));
}

// Changes the working folder for as long as it lives.
class InFolderNow {
 public:
  explicit InFolderNow(const std::filesystem::path& folder)
      : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolderNow() { std::filesystem::current_path(old_); }
  InFolderNow(const InFolderNow&) = delete;
  InFolderNow& operator=(const InFolderNow&) = delete;

 private:
  std::filesystem::path old_;
};

// A session file named by a relative path: its --field paths are relative to its folder as that
// path names it.
TEST(SessionFile, FieldPathsOfAFileNamedRelatively) {
  ScratchFolder folder;
  folder.Write("here.session", "--field f.csv\n");
  folder.Write("sub/there.session", "--field=g h.csv\n");
  const InFolderNow inFolder(folder.Path());
  EXPECT_EQ(Accepted({"--play", "here.session", "--play", "sub/there.session"}).scenario.actions,
            (std::vector<ScenarioAction>{LoadField{"f.csv"}, LoadField{"sub/g h.csv"}}));
}

// A session file of `size` bytes: a flow first, a deposit last, comment lines between.
std::string SessionOfSize(std::size_t size) {
  const std::string head = "--flow swirl\n";
  const std::string tail = "--deposit 7,8\n";
  std::string text = head;
  const std::string comment = std::string("# ").append(77, 'x').append("\n");
  while (text.size() + comment.size() + tail.size() <= size) text += comment;
  // The rest, if any, in one last comment line of the right length.
  const std::size_t rest = size - text.size() - tail.size();
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about `"#" + std::string`.
  if (rest >= 2) text.append("#").append(rest - 2, 'y').append("\n");
  if (rest == 1) text.append("\n");
  return text.append(tail);
}

TEST(SessionFile, AFileOfTheLargestSizeIsReadWhole) {
  ScratchFolder folder;
  const std::string text = SessionOfSize(kMaxSessionFileBytes);
  ASSERT_EQ(text.size(), kMaxSessionFileBytes);
  const std::string path = folder.Write("largest.session", text);
  EXPECT_EQ(Accepted({"--play", path}).scenario.actions,
            (std::vector<ScenarioAction>{ChooseFlow{FlowPattern::Swirl}, Deposit{7, 8}}));
}

TEST(SessionFile, FilesRefusedWhole) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder.Path() / "a folder");
  const struct {
    const char* about;
    std::string path;
    std::string says;
  } cases[] = {
      {"one byte over the limit",
       folder.Write("over.session", SessionOfSize(kMaxSessionFileBytes + 1)),
       "larger than the 1 MiB a session file may have"},
      {"far over the limit", folder.Write("far.session", std::string(3 << 20, '\n')),
       "larger than the 1 MiB"},
      {"a missing file", (folder.Path() / "missing.session").string(), "cannot be"},
      {"a file in a missing folder", (folder.Path() / "no" / "such.session").string(), "cannot be"},
      {"a folder", (folder.Path() / "a folder").string(), "a folder; give a session file"},
      // Refused before it is opened, as a field file is: a named pipe would wait for a writer
      // (session_cli_test.sh plays one), a device may never end.
      {"a device", "/dev/null", "cannot be read (a character device, not a regular file)"},
      {"a NUL byte in a comment", folder.Write("nul.session", std::string("# a\0b\n", 6)),
       "not a text file; a session file holds one option a line"},
      {"a NUL byte at the end", folder.Write("nul-end.session", std::string("--pause\n\0", 9)),
       "not a text file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.about);
    const UsageError e = Refused({"--flow", "wave", "--play", c.path, "--flow", "still"});
    EXPECT_EQ(e.option, "--play");
    EXPECT_EQ(e.value, c.path);
    EXPECT_EQ(e.message.rfind("--play \"" + c.path + "\": " + c.says, 0), 0u) << e.message;
    ExpectOneLine(e.message);
  }
}

// Bytes that are not UTF-8, in a --field path or a comment: the file is refused as a whole.
TEST(SessionFile, FilesNotInUtf8AreRefused) {
  const std::string_view kNotUtf8[] = {
      "\xFF",              // never in UTF-8
      "\xFE",              // never in UTF-8
      "\x80",              // a continuation byte with no lead
      "\xBF",              // the same
      "\xC3(",             // a lead without its continuation
      "\xE2\x82x",         // a three-byte character cut short
      "\xF0\x9F\x98x",     // a four-byte character cut short
      "\xC0\x80",          // NUL in two bytes (overlong)
      "\xC1\xBF",          // overlong
      "\xE0\x80\x80",      // overlong
      "\xE0\x9F\xBF",      // overlong
      "\xF0\x80\x80\x80",  // overlong
      "\xF0\x8F\xBF\xBF",  // overlong
      "\xED\xA0\x80",      // a surrogate, U+D800
      "\xED\xBF\xBF",      // a surrogate, U+DFFF
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xF5\x80\x80\x80",  // beyond U+10FFFF
      "\xF8\x88\x80\x80\x80",
  };
  ScratchFolder folder;
  for (const std::string_view bytes : kNotUtf8) {
    SCOPED_TRACE(::testing::PrintToString(std::string(bytes)));
    for (const std::string& text :
         {"--flow wave\n--field a" + std::string(bytes) + ".csv\n",
          "# " + std::string(bytes) + "\n--flow wave\n", "--field a" + std::string(bytes)}) {
      const std::string path = folder.Write("not-utf8.session", text);
      const UsageError e = Refused({"--play", path});
      EXPECT_EQ(e.message, "--play \"" + path +
                               "\": not a text file; a session file holds one option a line; "
                               "see --help");
    }
  }
  // A character cut short by the end of the file.
  for (const std::string_view end : {"\xC3", "\xE2\x82", "\xF0\x9F\x98"}) {
    const std::string path = folder.Write("cut.session", "--field a" + std::string(end));
    EXPECT_NE(Refused({"--play", path}).message.find("not a text file"), std::string::npos);
  }
}

// A field file's fault has the session file's place in front when a session file gave it, and
// names a line of the field file as that file's.
TEST(SessionFile, FieldFaultsNameTheSessionLineAndTheFieldFilesLine) {
  ScratchFolder folder;
  // 151 lines of 151 zeros, then the same with a letter on line 150.
  std::string good;
  std::string line = "0";
  for (int c = 1; c < 151; ++c) line.append(",0");
  for (int row = 0; row < 151; ++row) good.append(line).append("\n");
  std::string bad = good;
  bad[149 * (line.size() + 1)] = 'x';
  folder.Write("sub/good.csv", good);
  folder.Write("sub/bad.csv", bad);
  folder.Write("sub/m.session", "# two fields\n--field nothere.csv\n");
  folder.Write("sub/b.session", "--field good.csv\n\n--field   bad.csv\n");
  folder.Write("sub/g.session", "--field good.csv\n");
  const InFolderNow inFolder(folder.Path());
  const struct {
    Args args;
    std::string message;
  } cases[] = {
      {{"--play", "sub/m.session"},
       "sub/m.session: line 2: --field \"sub/nothere.csv\": cannot be read (No such file or "
       "directory)"},
      {{"--field", "sub/good.csv", "--play", "sub/g.session", "--play", "sub/b.session"},
       "sub/b.session: line 3: --field \"sub/bad.csv\": in that file, line 150, value 1: \"x\" is "
       "not a number"},
      {{"--play", "sub/g.session", "--field", "sub/bad.csv"},
       "--field \"sub/bad.csv\": in that file, line 150, value 1: \"x\" is not a number"},
      {{"--field=sub/nothere.csv"},
       "--field \"sub/nothere.csv\": cannot be read (No such file or directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const ParsedArgs parsed = Accepted(c.args);
    ScenarioFields fields;
    EXPECT_EQ(LoadScenarioFields(parsed, fields).value_or("read"), c.message);
  }
  ScenarioFields fields;
  EXPECT_EQ(
      LoadScenarioFields(Accepted({"--play", "sub/g.session", "--field", "sub/good.csv"}), fields),
      std::nullopt);
  EXPECT_EQ(fields.fields.size(), 2u);
}

// A recording writes every --field path so that --play reads it back as it was: with a line
// break, a tab, blanks at its ends, quotes, backslashes, a leading "--" or "$'".
TEST(SessionFile, ARecordingWritesEveryFieldPathSoThatPlayReadsItBack) {
  ScratchFolder folder;
  const std::string names[] = {
      "plain.csv",       "my field.csv", "new\nline.csv",   "tab\there.csv",
      " lead.csv",       "trail.csv ",   "\tboth\t",        "it's \"q\".csv",
      "back\\slash.csv", "--odd.csv",    "--odd\nnl",       "$'dollar'",
      "a$'b'",           "cr\rlf\n.csv", "\x1B[2J\x7F.csv", "sub/in\nsub.csv",
  };
  const std::string path = (folder.Path() / "rec.session").string();
  SessionRecorder recorder;
  ASSERT_EQ(recorder.Open(path, false), std::nullopt);
  std::vector<ScenarioAction> want;
  int step = 0;
  for (const std::string& name : names) {
    const std::string field = (folder.Path() / name).string();
    ASSERT_EQ(recorder.Write(step, LoadField{field}), std::nullopt) << name;
    want.emplace_back(std::in_place_type<AtStep>, AtStep{step});
    want.emplace_back(std::in_place_type<LoadField>, LoadField{field});
    ++step;
  }
  want.erase(want.begin());  // no --at 0 before the first action
  ASSERT_EQ(recorder.End(step), std::nullopt);
  want.emplace_back(std::in_place_type<AtStep>, AtStep{step});
  EXPECT_EQ(Accepted({"--play", path}).scenario.actions, want);

  // A recording named by its bare name writes a field file's path from its own folder too.
  const InFolderNow inFolder(folder.Path());
  SessionRecorder bare;
  ASSERT_EQ(bare.Open("bare.session", false), std::nullopt);
  ASSERT_EQ(bare.Write(0, LoadField{"./sub/f.csv"}), std::nullopt);
  ASSERT_EQ(bare.End(1), std::nullopt);
  std::ifstream in(folder.Path() / "bare.session");
  std::string line;
  for (int k = 0; k < 3; ++k) std::getline(in, line);
  EXPECT_EQ(line, "--field sub/f.csv");
}

TEST(SessionFile, PlayNeedsAPath) {
  EXPECT_EQ(Refused({"--play"}).message,
            "--play: a value is missing; write --play FILE; see --help");
  EXPECT_EQ(Refused({"--play="}).message,
            "--play \"\": an empty path; use the path of a session file; see --help");
  EXPECT_EQ(Refused({"--play", "--flow", "wave"}).option, "--play");
}

// --paused is for the window: in a file played by a batch run it is named by its line.
TEST(SessionFile, ModesHoldInAFile) {
  ScratchFolder folder;
  const std::string path = folder.Write("paused.session", "--at 2\n--paused\n");
  const UsageError e = Refused({"--batch", "--play", path});
  EXPECT_EQ(e.message,
            path + ": line 2: --paused: for the window only; not with --batch; see --help");
}

TEST(SessionFile, ABatchRunTakesItsStepsFromTheLastAt) {
  ScratchFolder folder;
  const std::string path =
      folder.Write("steps.session", "--at 5\n--flow wave\n--at 40\n--pause\n# the end\n");
  const struct {
    Args args;
    int steps;
  } cases[] = {
      {{"--batch", "--play", path}, 40},
      {{"--play", path, "--batch"}, 40},
      {{"--batch", "--play", path, "--steps", "7"}, 7},
      {{"--steps=7", "--batch", "--play", path}, 7},
      {{"--batch", "--steps", "100", "--play", path}, 100},
      // The last --at of the whole line, the file's or the line's.
      {{"--batch", "--play", path, "--at", "60"}, 60},
      {{"--batch", "--at", "1", "--play", path, "--flow", "still"}, 40},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const ParsedArgs parsed = Accepted(c.args);
    EXPECT_TRUE(parsed.batch.batch);
    EXPECT_EQ(parsed.batch.steps, c.steps);
  }
  // A session with no --at after step 0 gives no steps: a batch run takes at least one, and the
  // command its record repeats it by says --steps.
  for (const std::string_view text : {"--flow wave\n", "--at 0\n--deposit 1,1\n", "", "# c\n"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    const std::string still = folder.Write("still.session", text);
    const UsageError e = Refused({"--batch", "--play", still});
    EXPECT_EQ(e.option, "--batch");
    EXPECT_NE(e.message.find("the number of steps is missing"), std::string::npos) << e.message;
    ExpectOneLine(e.message);
    EXPECT_EQ(Accepted({"--batch", "--play", still, "--steps", "3"}).batch.steps, 3);
    EXPECT_EQ(Accepted({"--batch", "--play", still, "--at", "2"}).batch.steps, 2);
  }
  // Without a file, --at gives no steps.
  EXPECT_NE(Refused({"--batch", "--at", "50"}).message.find("the number of steps is missing"),
            std::string::npos);
  // The window's line has no steps.
  EXPECT_EQ(Accepted({"--play", path}).batch, BatchOptions{});
}

}  // namespace
