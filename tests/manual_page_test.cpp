// The manual page lists the program's options exactly as the parser's table has them: every
// option once, under the section of its group, with its value's form, and nothing the parser
// does not read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "scenario/scenario_args.h"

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
