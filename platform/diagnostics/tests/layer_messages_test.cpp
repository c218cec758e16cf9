// The layer's diagnostics catalogue: the README table lists exactly its
// messages, each in the one style, and Format fills the values in order.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "layer_messages.h"

namespace {

using prism::diag::Message;

// These tests hold the catalogue, its README table and the formatter to each other. ReadmeTable
// parses the table into rows keyed by message name, AsWritten turns a catalogue text into the
// README's spelling, and the first test compares the two in both directions. The others check the
// table's order and style, the filling of values, and the bytes that reach standard error.
struct TableRow {
  std::string printed;
  std::string meaning;
};

// Rows of the "What the platform layer prints" table: name -> (printed, meaning).
std::map<std::string, TableRow> ReadmeTable() {
  std::ifstream in(PRISM_SOURCE_ROOT "/README.md");
  std::map<std::string, TableRow> rows;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    // Any line that starts with "#" closes the section unless it is the wanted heading itself, so
    // later tables are not read.
    if (line.rfind("#", 0) == 0) {
      inSection = line == "### What the platform layer prints";
      continue;
    }
    // Rows with data open with a backquoted name; the column titles and the dashed rule do not,
    // and are passed over here.
    if (!inSection || line.rfind("| `", 0) != 0) continue;
    // | `Name` | `printed` | meaning |
    const size_t nameEnd = line.find("` | `");
    // The separator after the name is 5 characters long. If it was not found, the addition wraps
    // round to a small offset, which is harmless because the next check rejects the row.
    const size_t printedEnd = line.find("` | ", nameEnd + 5);
    // The 6 covers the 4 characters after the printed text and the closing " |"; without this
    // check the last length below could wrap below zero.
    if (nameEnd == std::string::npos || printedEnd == std::string::npos || line.size() < printedEnd + 6) {
      ADD_FAILURE() << "malformed row: " << line;
      continue;
    }
    // For "| `GLError` | `x` | m |", nameEnd is 10 and printedEnd 16, giving a name of 7
    // characters, "x" of 1 and, from a size of 23, a meaning of 1.
    rows[line.substr(3, nameEnd - 3)] = {line.substr(nameEnd + 5, printedEnd - nameEnd - 5),
                                         line.substr(printedEnd + 4, line.size() - printedEnd - 6)};
  }
  return rows;
}

// The catalogue text as the README writes it: prefixed, line breaks as "\n".
std::string AsWritten(const char* text) {
  std::string out(prism::diag::kPrefix);
  // Both branches build a std::string because a line break becomes two characters, a backslash and
  // an n.
  for (const char* c = text; *c; ++c) out += *c == '\n' ? std::string("\\n") : std::string(1, *c);
  return out;
}

TEST(LayerMessages, ReadmeTableListsExactlyTheCatalogue) {
  std::map<std::string, TableRow> rows = ReadmeTable();
  // Stops here when the file or section is absent, instead of reporting every message as missing.
  ASSERT_FALSE(rows.empty()) << "no table under \"### What the platform layer prints\" in README.md";
  for (const auto& entry : prism::diag::Catalogue()) {
    auto row = rows.find(entry.name);
    if (row == rows.end()) {
      ADD_FAILURE() << entry.name << " is missing from the README table";
      continue;
    }
    EXPECT_EQ(row->second.printed, AsWritten(entry.text)) << entry.name;
    EXPECT_EQ(row->second.meaning, entry.meaning) << entry.name;
    // Matched rows are removed, so whatever remains after the loop is in the README alone.
    rows.erase(row);
  }
  for (const auto& [name, row] : rows) ADD_FAILURE() << "the README lists " << name << ", which the catalogue lacks";
}

TEST(LayerMessages, CatalogueIsInEnumerationOrderAndInOneStyle) {
  std::set<std::string> names;
  size_t index = 0;
  for (const auto& entry : prism::diag::Catalogue()) {
    const std::string text = entry.text;
    // Format indexes the table by this value, so a row out of place would print another message's
    // text.
    EXPECT_EQ(static_cast<size_t>(entry.id), index++) << entry.name;
    EXPECT_TRUE(names.insert(entry.name).second) << "two entries named " << entry.name;
    EXPECT_NE(text.rfind("prism", 0), 0u) << entry.name << ": the prefix is added once, by Format";
    // This must stop the test, since back() on an empty string is undefined.
    ASSERT_FALSE(text.empty()) << entry.name;
    EXPECT_NE(text.back(), '.') << entry.name << ": no final full stop";
    EXPECT_NE(text.back(), '\n') << entry.name << ": Report ends the line";
  }
}

TEST(LayerMessages, FormatFillsTheValuesInOrder) {
  struct Case {
    Message id;
    // The list only refers to its values; initialising the array with braces keeps them alive as
    // long as cases, which is why the loop below can use them.
    std::initializer_list<std::string_view> args;
    std::string expected;
  } cases[] = {
      {Message::GLError, {"0x0502", "Clear"}, "prism: GL error 0x0502 after Clear"},
      {Message::BadKeyEntry, {"5:sideways:LEFT"},
       "prism: PRISM_KEYS entry \"5:sideways:LEFT\" is not FRAME:down:KEY or FRAME:up:KEY; ignored"},
      // A missing value leaves its placeholder; an extra one is dropped.
      {Message::GLError, {"0x0500"}, "prism: GL error 0x0500 after {}"},
      {Message::GLDriverMessage, {"one", "two"}, "prism: GL: one"},
      // Values are copied as they are, braces and percent signs included.
      {Message::GLDriverMessage, {"{} %s %n"}, "prism: GL: {} %s %n"},
      {Message::FixedFunctionLinkFailed, {"log\nline 2"}, "prism: fixed-function program failed to link:\nlog\nline 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(prism::diag::Format(c.id, c.args), c.expected);
}

TEST(LayerMessages, ReportWritesOneLineToStandardError) {
  // Capture has to start before Report is called, or the line goes to the real standard error.
  testing::internal::CaptureStderr();
  prism::diag::Report(Message::CaptureNotWritten, {"/dev/full", "No space left on device"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "prism: PRISM_CAPTURE=\"/dev/full\" could not be written (No space left on device); frame lost\n");
}

}  // namespace
