/*
 * Checks the directory search against real files in a temporary directory. The helper found() runs
 * a search to its end and copies the names, so that a test compares the whole list, order
 * included. Other tests call name_before directly, or search a path that is missing, a plain file
 * or empty.
 */
#include "platform/dir_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace {

std::vector<std::string> found(const std::string& dir, const char* suffix) {
  SuffixSearch search(dir.c_str(), suffix);
  // Copied into strings because the pointers from next() last only as long as search, which ends
  // with this function.
  std::vector<std::string> names;
  while (const char* name = search.next()) names.emplace_back(name);
  return names;
}

using Names = std::vector<std::string>;

TEST(SuffixSearch, FindsOrdinaryFilesByExtensionInAnyCase) {
  TempDir dir;
  for (const char* name : {"b.own", "A.OWN", "c.Own", "a.own", "x.all", "own", "a.owner", "z.own.bak",
                           "x.ow", ".hidden.own", "dot..own"}) {
    dir.write(name, "S1026 x\n");
  }
  dir.make_dir("x.own");                      // a directory
  dir.link("b.own", "link.own");              // a link to a file
  dir.link("nowhere", "dangling.own");        // a dangling link
  dir.link("loop.own", "loop.own");           // a link to itself
  dir.link("x.own", "dirlink.own");           // a link to a directory
  ASSERT_EQ(mkfifo(dir.at("fifo.own").c_str(), 0600), 0);

  // "A.OWN" and "a.own" tie without case, and 'A' (0x41) comes before 'a' (0x61). "dot..own"
  // counts because only the dot right before the suffix is looked at.
  EXPECT_EQ(found(dir.path(), "own"), (Names{"A.OWN", "a.own", "b.own", "c.Own", "dot..own", "link.own"}));
  EXPECT_EQ(found(dir.path() + "/", "all"), (Names{"x.all"}));
  EXPECT_EQ(found(dir.path(), "Oct"), Names{});
}

TEST(SuffixSearch, MonthSuffixMatchesEveryCase) {
  TempDir dir;
  for (const char* name : {"hist.OCT", "hist.oct", "Hist.Oct", "hist.oCt", "hist.nov"}) dir.write(name, "");
  // All four tie without case, so the first differing byte decides: 'H' before 'h', then 'O'
  // before 'o', then 'C' before 'c'.
  EXPECT_EQ(found(dir.path(), "Oct"), (Names{"Hist.Oct", "hist.OCT", "hist.oCt", "hist.oct"}));
}

TEST(SuffixSearch, NamesSortWithoutCaseThenByBytes) {
  EXPECT_TRUE(name_before("apple.own", "Banana.own"));
  EXPECT_TRUE(name_before("A.own", "a.own"));
  EXPECT_FALSE(name_before("a.own", "A.own"));
  // The second characters decide here, '.' (0x2E) against 'b' (0x62), so the lengths are never
  // compared.
  EXPECT_TRUE(name_before("a.own", "ab.own") == ('.' < 'b'));
  EXPECT_TRUE(name_before("z.own", "\xC3\xA9.own"));  // bytes above 127 after ASCII
}

TEST(SuffixSearch, MissingOrUnreadableDirectoryIsEmpty) {
  TempDir dir;
  EXPECT_EQ(found(dir.at("missing"), "own"), Names{});
  const std::string file = dir.write("plain", "");
  EXPECT_EQ(found(file, "own"), Names{});
}

TEST(SuffixSearch, EmptyDirectoryMeansTheCurrentOne) {
  TempDir dir;
  dir.write("here.own", "");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const Names names = found("", "own");
  // The working directory belongs to the whole process, so it is restored before the names are
  // checked.
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(names, Names{"here.own"});
}

}  // namespace
