#include "platform/text_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace zorv {
namespace {

// The pieces a file's bytes arrive in.
std::vector<std::string> pieces_of(const std::string& bytes) {
  TempDir dir;
  const std::string path = dir.write("f.own", bytes);
  TextReader reader;
  EXPECT_EQ(reader.open(path.c_str()), OpenStatus::opened);
  std::vector<std::string> pieces;
  const char* piece;
  size_t length;
  while (reader.next_line(piece, length)) {
    EXPECT_GT(length, 0u);
    EXPECT_LE(length, text_piece_max);
    pieces.emplace_back(piece, length);
  }
  return pieces;
}

using Pieces = std::vector<std::string>;

TEST(TextReader, LineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    Pieces pieces;
  };
  const std::string x253(253, 'x'), x254(254, 'x'), x255(255, 'x');
  const Case cases[] = {
      {"empty file", "", {}},
      {"line feeds", "a\nbc\n", {"a\n", "bc\n"}},
      {"carriage return and line feed", "a\r\nbc\r\n", {"a\n", "bc\n"}},
      {"lone carriage return stays", "a\rb\n\r", {"a\rb\n", "\r"}},
      {"two carriage returns, one pair", "a\r\r\n", {"a\r\n"}},
      {"no final line feed", "a\nlast", {"a\n", "last"}},
      {"empty lines", "\n\r\n\n", {"\n", "\n", "\n"}},
      {"byte-order mark skipped",
       "\xEF\xBB\xBF"
       "B1026\n",
       {"B1026\n"}},
      {"byte-order mark only at the start",
       "a\n\xEF\xBB\xBF"
       "b\n",
       {"a\n",
        "\xEF\xBB\xBF"
        "b\n"}},
      {"253 characters and the line feed fit", x253 + "\n", {x253 + "\n"}},
      {"254 characters: the line feed comes alone", x254 + "\n", {x254, "\n"}},
      {"253 characters and the pair fit", x253 + "\r\n", {x253 + "\n"}},
      {"254 characters and the pair", x254 + "\r\n", {x254, "\n"}},
      {"a long line in pieces", x255 + x255 + "\n", {x254, x254, "xx\n"}},
      {"a long line with no line feed", x255, {x254, "x"}},
      {"NUL bytes travel in the piece", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
  };
  for (const Case& c : cases) EXPECT_EQ(pieces_of(c.bytes), c.pieces) << c.name;
}

// A pair that straddles the reader's block is still one line feed.
TEST(TextReader, PairAcrossBlocks) {
  constexpr size_t block = TextReader::read_size;
  for (size_t before : {block - 1, block - 2, block, block - 3, block + 1}) {
    std::string bytes;
    while (bytes.size() + 100 < before) bytes += std::string(99, 'y') + "\n";
    bytes += std::string(before - bytes.size() - 1, 'z');
    bytes += "\r\nS1026 after\r\n";
    const Pieces pieces = pieces_of(bytes);
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces.back(), "S1026 after\n") << before;
    std::string joined;
    for (const std::string& p : pieces) joined += p;
    EXPECT_EQ(joined.find('\r'), std::string::npos) << before;
    EXPECT_EQ(joined.size(), bytes.size() - 2) << before;
  }
}

// Only a regular file is read; opening anything else neither blocks nor
// reads from it.
TEST(TextReader, OpensOnlyRegularFiles) {
  TempDir dir;
  TextReader reader;
  errno = 0;
  EXPECT_EQ(reader.open(dir.at("missing").c_str()), OpenStatus::cannot_open);
  EXPECT_EQ(errno, ENOENT);
  const char* piece;
  size_t length;
  EXPECT_FALSE(reader.next_line(piece, length));
  ASSERT_EQ(mkfifo(dir.at("fifo").c_str(), 0600), 0);
  for (const std::string& path : {dir.path(), dir.at("fifo"), std::string("/dev/zero")}) {
    EXPECT_EQ(reader.open(path.c_str()), OpenStatus::not_regular) << path;
    EXPECT_FALSE(reader.next_line(piece, length)) << path;
  }
  const std::string file = dir.write("a.own", "B10261952 Jane\n");
  ASSERT_EQ(reader.open(file.c_str()), OpenStatus::opened);
  ASSERT_TRUE(reader.next_line(piece, length));
  EXPECT_EQ(std::string(piece, length), "B10261952 Jane\n");
  EXPECT_EQ(reader.error(), 0);
}

// A file a listing said is regular is taken at its word, but a device in
// its place is not read beyond one block, and a FIFO gives nothing at once.
TEST(TextReader, FilesListedAsRegularAreCheckedWhenTheyReadOn) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.at("fifo").c_str(), 0600), 0);
  TextReader reader;
  const char* piece;
  size_t length;
  ASSERT_EQ(reader.open(dir.at("fifo").c_str(), AT_FDCWD, TextReader::Check::as_listed),
            OpenStatus::opened);
  EXPECT_FALSE(reader.next_line(piece, length));
  ASSERT_EQ(reader.open("/dev/zero", AT_FDCWD, TextReader::Check::as_listed), OpenStatus::opened);
  EXPECT_FALSE(reader.next_line(piece, length));
  EXPECT_TRUE(reader.not_regular());
  // A large regular file is read whole, its size found once it reads on.
  std::string lines;
  while (lines.size() < 3 * TextReader::block_size) lines += "S01011900 a line of the file\n";
  const std::string big = dir.write("big.own", lines);
  ASSERT_EQ(reader.open(big.c_str(), AT_FDCWD, TextReader::Check::as_listed), OpenStatus::opened);
  size_t total = 0;
  while (reader.next_line(piece, length)) total += length;
  EXPECT_EQ(total, lines.size());
  EXPECT_FALSE(reader.not_regular());
}

// What a reader gives of a file it has opened: each piece with the offset
// after it, then the size it learnt and its error.
Pieces read_out(TextReader& reader) {
  Pieces out;
  const char* piece;
  size_t length;
  while (reader.next_line(piece, length)) {
    out.emplace_back(piece, length);
    out.push_back(std::to_string(reader.offset()));
  }
  out.push_back("size " + std::to_string(reader.known_size()));
  out.push_back("error " + std::to_string(reader.error()));
  return out;
}

// A file whose start was read ahead, on its own, reads on as the file read
// from its start does: the same pieces at the same offsets, whatever its
// size next to the bytes read ahead and the block.
TEST(TextReader, AFileReadAheadReadsOnAsFromItsStart) {
  constexpr size_t room = FileStart::room;
  // Lines of 40 bytes up to size, the last cut to fit.
  const auto lines_of = [](size_t size) {
    std::string bytes;
    while (bytes.size() < size) bytes += "S01011900 a line of forty bytes, nearly\n";
    bytes.resize(size);
    return bytes;
  };
  const std::string pair_across = lines_of(room - 1) + "\r\nS1026 after\r\n";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"a byte-order mark alone", "\xEF\xBB\xBF"},
      {"a byte-order mark and lines", "\xEF\xBB\xBF" + lines_of(100)},
      {"one byte short of what is read ahead", lines_of(room - 1)},
      {"just what is read ahead", lines_of(room)},
      {"a byte more", lines_of(room + 1)},
      {"a pair across the end of what is read ahead", pair_across},
      {"a line longer than a piece across it", lines_of(room - 100) + std::string(600, 'x')},
      {"a block and a little", lines_of(TextReader::block_size + 3)},
      {"three blocks", lines_of(3 * TextReader::block_size)},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.write("f.own", c.bytes);
    TextReader whole;
    ASSERT_EQ(whole.open(path.c_str(), AT_FDCWD, TextReader::Check::as_listed), OpenStatus::opened);
    const Pieces expected = read_out(whole);
    auto start = std::make_unique<FileStart>();
    start_reading(AT_FDCWD, path.c_str(), *start);
    EXPECT_EQ(start->ended, c.bytes.size() < room) << c.name;
    TextReader ahead;
    ASSERT_EQ(ahead.open(*start), OpenStatus::opened) << c.name;
    EXPECT_EQ(read_out(ahead), expected) << c.name;
  }
}

// Read ahead, a file that is missing cannot be opened, with its errno, and
// a FIFO or a device in a datebook's place gives nothing, as when a file
// listed as regular is opened by its name.
TEST(TextReader, FilesReadAheadAreTakenAsListed) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.at("fifo").c_str(), 0600), 0);
  auto start = std::make_unique<FileStart>();
  TextReader reader;
  const char* piece;
  size_t length;
  start_reading(AT_FDCWD, dir.at("missing").c_str(), *start);
  EXPECT_FALSE(start->opened);
  errno = 0;
  EXPECT_EQ(reader.open(*start), OpenStatus::cannot_open);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(reader.next_line(piece, length));
  for (const std::string& path : {dir.at("fifo"), std::string("/dev/zero")}) {
    start_reading(AT_FDCWD, path.c_str(), *start);
    ASSERT_EQ(reader.open(*start), OpenStatus::opened) << path;
    EXPECT_FALSE(reader.next_line(piece, length)) << path;
    EXPECT_EQ(reader.not_regular(), path == "/dev/zero") << path;
  }
}

// A read that fails ends the file, and the reader keeps why.
TEST(TextReader, AReadErrorEndsTheFileAndIsKept) {
  struct Failing {
    int reads = 0;
    static ssize_t read(void* context, char* buffer, size_t size) {
      Failing& self = *static_cast<Failing*>(context);
      if (self.reads++ > 0) {
        errno = EIO;
        return -1;
      }
      const char text[] = "B10261952 Jane\nB10271952 cut";
      const size_t n = std::min(size, sizeof text - 1);
      memcpy(buffer, text, n);
      return static_cast<ssize_t>(n);
    }
  } failing;
  TextReader reader;
  reader.open(Failing::read, &failing);
  const char* piece;
  size_t length;
  std::vector<std::string> pieces;
  while (reader.next_line(piece, length)) pieces.emplace_back(piece, length);
  EXPECT_EQ(pieces, (std::vector<std::string>{"B10261952 Jane\n", "B10271952 cut"}));
  EXPECT_EQ(reader.error(), EIO);
}

}  // namespace
}  // namespace zorv
