/*
 * Builds small trees in temporary directories and checks which names a listing keeps, in what
 * order and with what types. The helper found lists without suffixes and filters through
 * is_datebook, while the last test passes suffixes to list itself, which filters by name alone.
 * The other tests cover the ordering function, failures and the empty path.
 */
#include "platform/dir_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "testing/temp_dir.h"
#include "testing/unprivileged.h"

namespace zorv {
namespace {

// The datebooks with a suffix, in the order the listing gives them.
std::vector<std::string> found(const std::string& dir, const char* suffix) {
  DirListing listing;
  // The result is not checked, so a directory that cannot be read shows up as an empty vector.
  listing.list(dir.c_str());
  std::vector<std::string> names;
  for (size_t i = 0; i < listing.size(); ++i) {
    if (listing.is_datebook(i, suffix)) names.emplace_back(listing.name(i));
  }
  return names;
}

using Names = std::vector<std::string>;

TEST(DirListing, FindsOrdinaryFilesByExtensionInAnyCase) {
  TempDir dir;
  // Near misses for "own": no dot, a longer or shorter ending, a further extension, a hidden name.
  // "dot..own" does count, as just the last dot has to stand before the suffix.
  for (const char* name : {"b.own", "A.OWN", "c.Own", "a.own", "x.all", "own", "a.owner",
                           "z.own.bak", "x.ow", ".hidden.own", "dot..own"}) {
    dir.write(name, "S1026 x\n");
  }
  dir.make_dir("x.own");                // a directory
  dir.link("b.own", "link.own");        // a link to a file
  dir.link("nowhere", "dangling.own");  // a dangling link
  dir.link("loop.own", "loop.own");     // a link to itself
  dir.link("x.own", "dirlink.own");     // a link to a directory
  // A FIFO has a matching name but is not an ordinary file.
  ASSERT_EQ(mkfifo(dir.at("fifo.own").c_str(), 0600), 0);

  // "A.OWN" and "a.own" are equal without case, so byte order puts the capital first. Of the
  // links, the one that leads to an ordinary file remains.
  EXPECT_EQ(found(dir.path(), "own"),
            (Names{"A.OWN", "a.own", "b.own", "c.Own", "dot..own", "link.own"}));
  EXPECT_EQ(found(dir.path() + "/", "all"), (Names{"x.all"}));
  EXPECT_EQ(found(dir.path(), "Oct"), Names{});
}

TEST(DirListing, MonthSuffixMatchesEveryCase) {
  TempDir dir;
  for (const char* name : {"hist.OCT", "hist.oct", "Hist.Oct", "hist.oCt", "hist.nov"})
    dir.write(name, "");
  // All four names fold to "hist.oct", so bytes alone decide: 'H' comes before 'h', then 'O'
  // before 'o', then 'C' before 'c'. The file system must tell case apart for four files to exist.
  EXPECT_EQ(found(dir.path(), "Oct"), (Names{"Hist.Oct", "hist.OCT", "hist.oCt", "hist.oct"}));
}

TEST(DirListing, NamesSortWithoutCaseThenByBytes) {
  EXPECT_TRUE(name_before("apple.own", "Banana.own"));
  EXPECT_TRUE(name_before("a", "ab"));
  EXPECT_FALSE(name_before("ab", "a"));
  // A name is not before itself, as std::sort requires of its ordering.
  EXPECT_FALSE(name_before("a.own", "a.own"));
  EXPECT_TRUE(name_before("A.own", "a.own"));
  EXPECT_FALSE(name_before("a.own", "A.own"));
  EXPECT_TRUE(name_before("a.own", "ab.own") == ('.' < 'b'));
  EXPECT_TRUE(name_before("z.own", "\xC3\xA9.own"));  // bytes above 127 after ASCII
}

TEST(DirListing, MissingOrUnreadableDirectoryIsEmptyWithItsError) {
  TempDir dir;
  const std::string file = dir.write("plain", "");
  DirListing listing;
  EXPECT_EQ(listing.list(dir.at("missing").c_str()), ENOENT);
  EXPECT_EQ(listing.size(), 0u);
  // The same object is reused after a failure; a plain file is refused with ENOTDIR.
  EXPECT_EQ(listing.list(file.c_str()), ENOTDIR);
  EXPECT_EQ(listing.size(), 0u);
  const std::string locked = dir.make_dir("locked");
  dir.write("locked/a.own", "");
  // The parent must let another user through, so that the refusal comes from the locked directory
  // itself.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  // Permission bits do not stop root, so the listing is tried without privileges. Error and size
  // come back joined in one string, such as "13 0" on Linux.
  EXPECT_EQ(as_unprivileged([&locked] {
              DirListing unreadable;
              return std::to_string(unreadable.list(locked.c_str())) + " " +
                     std::to_string(unreadable.size());
            }),
            std::to_string(EACCES) + " 0");
  // With mode 0 an ordinary user could not remove the file inside.
  chmod(locked.c_str(), 0700);
}

TEST(DirListing, EveryEntryWithItsType) {
  TempDir dir;
  dir.write("b.txt", "");
  dir.write(".hidden", "");
  dir.make_dir("library");
  dir.link("b.txt", "a link");
  dir.link("library", "dirlink");
  dir.link("nowhere", "dangling");
  DirListing listing;
  ASSERT_EQ(listing.list(dir.path().c_str()), 0);
  std::vector<std::pair<std::string, EntryType>> entries;
  for (size_t i = 0; i < listing.size(); ++i)
    entries.emplace_back(listing.name(i), listing.type(i));
  // Without suffixes, hidden names are kept. Types are those of the link targets: "dirlink" is a
  // directory and "dangling" is other.
  EXPECT_EQ(entries,
            (std::vector<std::pair<std::string, EntryType>>{{".hidden", EntryType::file},
                                                            {"a link", EntryType::file},
                                                            {"b.txt", EntryType::file},
                                                            {"dangling", EntryType::other},
                                                            {"dirlink", EntryType::directory},
                                                            {"library", EntryType::directory}}));
}

TEST(DirListing, EmptyDirectoryMeansTheCurrentOne) {
  TempDir dir;
  dir.write("here.own", "");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  // The working directory belongs to the whole process, so the result is stored and the old
  // directory restored before anything is compared.
  const Names names = found("", "own");
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(names, Names{"here.own"});
}

}  // namespace
}  // namespace zorv

namespace zorv {
namespace {

TEST(DirListing, OnlyTheSuffixesAskedFor) {
  TempDir dir;
  for (const char* name :
       {"a.own", "b.OWN", "c.all", "d.Oct", "e.txt", ".hidden.own", "f.oct.bak"}) {
    dir.write(name, "");
  }
  dir.make_dir("sub.own");
  const char* const suffixes[] = {"own", "Oct"};
  DirListing listing;
  ASSERT_EQ(listing.list(dir.path().c_str(), suffixes, 2), 0);
  std::vector<std::string> names;
  for (size_t i = 0; i < listing.size(); ++i) names.emplace_back(listing.name(i));
  // The directory "sub.own" stays, because suffixes filter names and not types; "f.oct.bak" goes,
  // because its suffix is not at the end.
  EXPECT_EQ(names, (std::vector<std::string>{"a.own", "b.OWN", "d.Oct", "sub.own"}));
  EXPECT_GE(listing.dir_fd(), 0);
  // Many names, to make the listing grow.
  for (int i = 0; i < 3000; ++i) dir.write("many/" + std::to_string(i) + ".own", "");
  // Listing into the same object must drop the four earlier entries. Room for entries starts at 64
  // and doubles six times to 4096 to hold 3000.
  ASSERT_EQ(listing.list(dir.at("many").c_str(), suffixes, 2), 0);
  EXPECT_EQ(listing.size(), 3000u);
  EXPECT_STREQ(listing.name(0), "0.own");
  // Names sort as text, not as numbers: "999.own" follows "2999.own" because '9' is greater than
  // '2', and follows "99.own" because '.' sorts before digits.
  EXPECT_STREQ(listing.name(2999), "999.own");
}

}  // namespace
}  // namespace zorv
