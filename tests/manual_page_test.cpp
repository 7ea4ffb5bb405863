// The manual page lists the program's options exactly as the parser's table has them: every
// option once, under the section of its group, with its value's form, and nothing the parser
// does not read; what an option needs, as --help says it; and a synopsis whose forms hold only
// the parser's options, each in a mode it is allowed in, with a form for every mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/scenario_args.h"

namespace {

// An option's term in the manual page, as a reader sees it: "--flow name".
struct Term {
  std::string section;
  std::string text;
};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A term line without its roff: ".BI \-\-flow " name"" reads "--flow name".
std::string Plain(const std::string& line) {
  std::string text = line.substr(line.find(' ') + 1);
  std::string plain;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text.compare(k, 2, "\\-") == 0) {
      plain += '-';
      ++k;
    } else if (text.compare(k, 3, "\" \"") == 0) {
      k += 2;  // ".BR a " " b": the quoted space joins a and b
      plain += ' ';
    } else if (text[k] != '"') {
      plain += text[k];
    }
  }
  // One space between words, none beside a '|': ".BR a | b" reads "a|b".
  std::istringstream words(plain);
  std::string joined, word;
  while (words >> word) {
    if (!joined.empty() && joined.back() != '|' && word.front() != '|') joined += ' ';
    joined += word;
  }
  return joined;
}

std::vector<Term> OptionTerms() {
  std::ifstream in(ADS_MANUAL_PAGE);
  EXPECT_TRUE(in) << "cannot read " << ADS_MANUAL_PAGE;
  std::vector<Term> terms;
  std::string line, section;
  bool term = false;
  while (std::getline(in, line)) {
    if (line.rfind(".SH ", 0) == 0) section = line.substr(4);
    if (term && line.rfind(".B", 0) == 0) terms.push_back({section, Plain(line)});
    term = line == ".TP";
  }
  return terms;
}

// The manual page's lines, one string each.
std::vector<std::string> PageLines() {
  std::ifstream in(ADS_MANUAL_PAGE);
  EXPECT_TRUE(in) << "cannot read " << ADS_MANUAL_PAGE;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A line of running text without its roff, as a reader sees it: a macro's name dropped, the
// arguments of the alternating macros (.BR, .BI, ...) run together, fonts and quotes gone,
// "\-" a dash and "\e" a backslash.
std::string Text(const std::string& line) {
  std::string text = line;
  bool alternating = false;
  if (!text.empty() && text.front() == '.') {
    const std::string macro = text.substr(1, text.find(' ') - 1);
    alternating = macro.size() == 2 && macro != "TP" && macro != "PP" && macro != "SH";
    text = text.find(' ') == std::string::npos ? "" : text.substr(text.find(' ') + 1);
  }
  std::string plain;
  bool quoted = false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text.compare(k, 2, "\\-") == 0 || text.compare(k, 2, "\\e") == 0) {
      plain += text[k + 1] == '-' ? '-' : '\\';
      ++k;
    } else if (text.compare(k, 2, "\\f") == 0) {
      k += 2;  // \fB, \fI, \fR
    } else if (text.compare(k, 2, "\\&") == 0) {
      ++k;
    } else if (text[k] == '"') {
      quoted = !quoted;
    } else if (text[k] == ' ' && alternating && !quoted) {
      // The arguments of .BR and its kind are set with no space between them.
    } else {
      plain += text[k];
    }
  }
  return plain;
}

// The text of each option's paragraph, by the option's name: the lines after its term, up to
// the next term or section.
std::map<std::string, std::string> OptionParagraphs() {
  std::map<std::string, std::string> paragraphs;
  const std::vector<std::string> lines = PageLines();
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    if (lines[k] != ".TP") continue;
    const std::string term = Plain(lines[k + 1]);
    std::string text;
    for (std::size_t m = k + 2; m < lines.size() && lines[m].rfind(".TP", 0) != 0 &&
                                lines[m].rfind(".SH", 0) != 0 && lines[m].rfind(".PP", 0) != 0;
         ++m)
      text.append(text.empty() ? "" : " ").append(Text(lines[m]));
    paragraphs[term.substr(0, term.find(' '))] = text;
  }
  return paragraphs;
}

// An option that --help says needs another says so in the manual page too, in the same words.
TEST(ManualPage, SaysWhatAnOptionNeedsAsHelpDoes) {
  const std::map<std::string, std::string> paragraphs = OptionParagraphs();
  int needing = 0;
  for (const OptionInfo& o : ProgramOptions()) {
    const std::string help(o.help);
    const std::size_t needs = help.find("needs ");
    if (needs == std::string::npos) continue;
    ++needing;
    const std::string clause = help.substr(needs, help.find_first_of(".;", needs) - needs);
    SCOPED_TRACE(std::string(o.name) + ": " + clause);
    const auto found = paragraphs.find(std::string(o.name));
    ASSERT_NE(found, paragraphs.end());
    EXPECT_NE(found->second.find(clause), std::string::npos) << found->second;
  }
  EXPECT_GE(needing, 1) << "no option of --help needs another: the check checks nothing";
}

// One form of the synopsis: every option on it, whether it stands in brackets, and the word
// after it (its value, when it takes one).
struct SynopsisOption {
  std::string name;
  bool optional;
  std::string next;
};
using SynopsisForm = std::vector<SynopsisOption>;

// The synopsis's forms, one per line as the page sets them (broken by .br), each starting with
// the program's name, or an empty list when a form does not.
std::vector<SynopsisForm> SynopsisForms() {
  std::vector<std::string> texts(1);
  bool inSynopsis = false;
  for (const std::string& line : PageLines()) {
    if (line.rfind(".SH ", 0) == 0) inSynopsis = line == ".SH SYNOPSIS";
    if (!inSynopsis || line.rfind(".SH ", 0) == 0) continue;
    if (line == ".br")
      texts.emplace_back();
    else
      texts.back().append(" ").append(Text(line));
  }
  std::vector<SynopsisForm> forms;
  for (const std::string& text : texts) {
    std::string spaced;
    // Appended piece by piece, here and above: GCC 12 warns falsely (-Wrestrict) about
    // `" " + std::string`.
    for (const char c : text) {
      if (c == '[' || c == ']')
        spaced.append(" ").append(1, c).append(" ");
      else
        spaced.push_back(c);
    }
    std::istringstream words(spaced);
    std::vector<std::string> tokens;
    for (std::string w; words >> w;) tokens.push_back(w);
    SynopsisForm form;
    int depth = 0;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
      if (tokens[k] == "[") ++depth;
      if (tokens[k] == "]") --depth;
      if (tokens[k].rfind("--", 0) == 0)
        form.push_back({tokens[k], depth > 0, k + 1 < tokens.size() ? tokens[k + 1] : ""});
    }
    EXPECT_EQ(depth, 0) << "brackets do not match: " << text;
    EXPECT_TRUE(!tokens.empty() && tokens.front() == "advection-diffusion") << text;
    forms.push_back(form);
  }
  return forms;
}

const OptionInfo* ProgramOption(const std::string& name) {
  for (const OptionInfo& o : ProgramOptions())
    if (o.name == name) return &o;
  return nullptr;
}

bool Requires(const SynopsisForm& form, const std::string& name) {
  for (const SynopsisOption& o : form)
    if (o.name == name && !o.optional) return true;
  return false;
}

// Every option of the synopsis is the parser's, with its value's form, in a form of a mode it
// is allowed in: no window-only option beside --batch, no batch-only one without it.
TEST(ManualPage, TheSynopsisHoldsOnlyTheParsersOptionsInTheirModes) {
  const std::vector<SynopsisForm> forms = SynopsisForms();
  ASSERT_FALSE(forms.empty());
  for (const SynopsisForm& form : forms) {
    const bool batch = Requires(form, "--batch");
    for (const SynopsisOption& o : form) {
      SCOPED_TRACE(o.name);
      const OptionInfo* info = ProgramOption(o.name);
      if (info == nullptr) {
        ADD_FAILURE() << "not an option of the parser";
        continue;
      }
      if (!info->form.empty()) {
        EXPECT_EQ(Lower(o.next), Lower(std::string(info->form)));
      }
      if (info->mode == OptionMode::WindowOnly) {
        EXPECT_FALSE(batch) << "window only, with --batch";
      }
      if (info->mode == OptionMode::BatchOnly) {
        EXPECT_TRUE(batch) << "batch only, without --batch";
      }
    }
  }
}

// The synopsis has a form for each way to run the program: what each needs outside brackets.
TEST(ManualPage, TheSynopsisHasAFormForEveryMode) {
  const struct {
    const char* mode;
    std::vector<std::string> needs;
    bool batch;
  } modes[] = {
      {"the window", {}, false},
      {"the window playing a session", {"--play"}, false},
      {"the window recording a session", {"--record"}, false},
      {"a batch run of N steps", {"--batch", "--steps"}, true},
      {"a batch run of a session", {"--batch", "--play"}, true},
      {"a batch run's animation", {"--batch", "--animation"}, true},
  };
  const std::vector<SynopsisForm> forms = SynopsisForms();
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    const bool found = std::any_of(forms.begin(), forms.end(), [&](const SynopsisForm& form) {
      return Requires(form, "--batch") == m.batch &&
             std::all_of(m.needs.begin(), m.needs.end(),
                         [&](const std::string& name) { return Requires(form, name); });
    });
    EXPECT_TRUE(found) << "no form of the synopsis";
  }
}

TEST(ManualPage, ListsEveryOptionOfTheParserUnderItsGroupWithItsForm) {
  std::map<std::string, Term> byName;
  for (const Term& t : OptionTerms()) {
    if (t.text.rfind("--", 0) != 0) continue;
    const std::string name = t.text.substr(0, t.text.find(' '));
    EXPECT_TRUE(byName.emplace(name, t).second) << name << " is listed twice";
  }
  for (const OptionInfo& o : ProgramOptions()) {
    const std::string name(o.name);
    SCOPED_TRACE(name);
    const auto found = byName.find(name);
    if (found == byName.end()) {
      ADD_FAILURE() << "missing from the manual page";
      continue;
    }
    const std::string want = o.form.empty() ? name : name + " " + Lower(std::string(o.form));
    EXPECT_EQ(Lower(found->second.text), want);
    EXPECT_EQ(found->second.section, o.group == OptionGroup::Batch     ? "BATCH OPTIONS"
                                     : o.group == OptionGroup::Session ? "SESSION OPTIONS"
                                                                       : "SCENARIO OPTIONS");
    byName.erase(found);
  }
  // What is left must be Qt's --help and --version, which the parser never sees.
  for (const auto& [name, term] : byName)
    EXPECT_TRUE(term.section == "OTHER OPTIONS") << name << " is not an option of the parser";
}

}  // namespace
