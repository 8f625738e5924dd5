/*
 * Checks the diagnostics by reporting into a fresh collector and comparing the rendered lines with
 * the exact text expected. Between them the tests cover the optional parts of a line, the limit
 * for one file and the escaping of control bytes.
 */
#include "book/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

namespace zorv {
namespace {

std::string rendered(const Diagnostics& diagnostics) {
  std::string text;
  for (const Diagnostic& d : diagnostics.items()) text += render(d);
  return text;
}

TEST(Diagnostics, FormAndCounts) {
  Diagnostics diagnostics;
  diagnostics.error("a.own", 3, 2, "there is no month 13");
  diagnostics.warning("a.own", 0, 0, "a file as a whole");
  diagnostics.error("", 0, 0, "an empty path names no file");
  EXPECT_EQ(rendered(diagnostics),
            "a.own:3:2: error: there is no month 13\n"
            "a.own: warning: a file as a whole\n"
            "error: an empty path names no file\n");
  EXPECT_EQ(diagnostics.summary(), "2 errors and 1 warning");
}

// A file's first hundred are kept, then one note counts the rest; other
// files keep their own.
TEST(Diagnostics, AHundredAFile) {
  Diagnostics diagnostics;
  for (size_t i = 1; i <= 130; ++i) diagnostics.error("a.own", i, 1, "bad");
  diagnostics.warning("b.own", 1, 1, "odd");
  diagnostics.warning("a.own", 131, 1, "late");
  // 100 kept for a.own, its one note, and the warning of b.own make 102.
  ASSERT_EQ(diagnostics.items().size(), 102u);
  EXPECT_EQ(render(diagnostics.items()[99]), "a.own:100:1: error: bad\n");
  // 30 errors over the limit and the late warning make 31. The note stands before b.own because
  // its place was taken at error 101, yet it still counts what came later.
  EXPECT_EQ(render(diagnostics.items()[100]),
            "a.own: note: 31 more errors and warnings in this file are not shown\n");
  EXPECT_EQ(render(diagnostics.items()[101]), "b.own:1:1: warning: odd\n");
  // The totals include what was not kept.
  EXPECT_EQ(diagnostics.errors(), 130u);
  EXPECT_EQ(diagnostics.warnings(), 2u);
}

TEST(Diagnostics, FileNamesAndMessagesShownSafely) {
  Diagnostics diagnostics;
  diagnostics.error("odd\x1b[2J\nname.own", 1, 6, "ZORV reads '\x1b]0;' as 0");
  EXPECT_EQ(rendered(diagnostics),
            "odd\\x1b[2J\\x0aname.own:1:6: error: ZORV reads '\\x1b]0;' as 0\n");
  EXPECT_EQ(format("%s %d", "x", 5), "x 5");
  // 1000 characters exceed the local buffer of format, so this takes its second pass.
  EXPECT_EQ(format("%s", std::string(1000, 'y').c_str()).size(), 1000u);
}

}  // namespace
}  // namespace zorv
