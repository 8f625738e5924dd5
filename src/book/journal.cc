/*
 * Turns journals into text and back, and decides what a writer may do about one it finds.
 * journal_text() and parse_journal() are the two halves of the format, so a change to one needs
 * the same change in the other. find_journal() reads the file's mark, opens the journal beside the
 * name or else the one the mark names, and hands it to judge(), which reads and parses it and
 * compares the file with it through is_state_of(). The verdict and the open folder go back in a
 * JournalFinding. Nothing here changes a file on disk: putting back and removing are left to the
 * caller.
 */
#include "book/journal.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "book/files.h"
#include "book/own_files.h"

namespace zorv {

namespace {

constexpr std::string_view magic_1 = "zorvbook journal 1\n";
constexpr std::string_view magic_2 = "zorvbook journal 2\n";
// Ends in a space, not a newline, because the mark goes on with the id on the same line.
constexpr std::string_view mark_magic = "zorvbook journal 2 ";

// journal.h spells its limit out as a number; this stops the build if input_size_max changes
// without it. Two runs of 1 GiB each leave 4096 bytes for the head.
static_assert(journal_size_max == 2 * input_size_max + 4096);

uint64_t fnv1a(std::string_view bytes) {
  uint64_t hash = 0xCBF29CE484222325ULL;
  // Reading the bytes as unsigned keeps those above 127 from being sign-extended, which would
  // change the hash on platforms where char is signed.
  for (const unsigned char c : bytes) hash = (hash ^ c) * 0x100000001B3ULL;
  return hash;
}

std::string hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Each pair must be used up whole: "4g" stops after one digit and is refused. On a false return
// out may already hold the bytes before the bad pair.
bool unhex(std::string_view text, std::string& out) {
  if (text.size() % 2 != 0) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    if (error != std::errc() || end != text.data() + i + 2) return false;
    out += static_cast<char>(value);
  }
  return true;
}

// Takes the line "key value" from the front of text; false when text does
// not start with one.
bool take_line(std::string_view& text, std::string_view key, std::string_view& value) {
  const size_t end = text.find('\n');
  // The newline must come after the key and its space, so the length taken below cannot wrap
  // around. With key "at", "at 5 old 9\n" gives the value "5 old 9" and leaves text at the next
  // line; on false text is untouched.
  if (end == std::string_view::npos || text.substr(0, key.size()) != key || end < key.size() + 1 ||
      text[key.size()] != ' ') {
    return false;
  }
  value = text.substr(key.size() + 1, end - key.size() - 1);
  text.remove_prefix(end + 1);
  return true;
}

// Takes a number and the space after it (none at the end).
bool take_number(std::string_view& text, uint64_t& number, int base = 10) {
  // from_chars() takes no leading space or sign for an unsigned number and reports one too large
  // for 64 bits as an error, so both are refused. "12 34" gives 12 and leaves "34".
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  if (!text.empty()) {
    if (text[0] != ' ') return false;
    text.remove_prefix(1);
  }
  return true;
}

bool take_word(std::string_view& text, std::string_view word) {
  // A text shorter than word already fails the first comparison, and one of equal length the
  // second, so the index that follows is always inside text.
  if (text.substr(0, word.size()) != word || text.size() == word.size() ||
      text[word.size()] != ' ') {
    return false;
  }
  text.remove_prefix(word.size() + 1);
  return true;
}

bool parse_journal_1(std::string_view text, Journal& journal) {
  const size_t body = text.find("\n\n");
  if (body == std::string_view::npos) return false;
  // The head keeps the first of the two newlines, which its last line needs for take_line(). If
  // the blank line follows the magic directly, body + 1 equals the magic's size and the head is
  // empty, which the first take_line() refuses.
  std::string_view head = text.substr(magic_1.size(), body + 1 - magic_1.size());
  std::string_view value;
  uint64_t device, inode, sum;
  if (!take_line(head, "file", value) || !take_number(value, device) ||
      !take_number(value, inode) || !value.empty() || !take_line(head, "at", value) ||
      !take_number(value, journal.at) || !take_word(value, "old") ||
      !take_number(value, journal.old_size) || !take_word(value, "new") ||
      !take_number(value, journal.new_size) || !value.empty() || !take_line(head, "sum", value) ||
      value.size() != 16 || !take_number(value, sum, 16) || !head.empty()) {
    return false;
  }
  journal.version = 1;
  journal.device = static_cast<dev_t>(device);
  journal.inode = static_cast<ino_t>(inode);
  journal.old_bytes = std::string(text.substr(body + 2));
  journal.new_bytes.clear();
  // at is compared with old_size first, so that the subtraction cannot wrap. The sum of this
  // version covers the old bytes alone, not the head.
  return journal.at <= journal.old_size &&
         journal.old_bytes.size() == journal.old_size - journal.at &&
         fnv1a(journal.old_bytes) == sum;
}

std::string head_2(const Journal& journal) {
  // Five numbers of at most 20 digits and 21 other characters come to 121, so the text and its
  // final zero fit in 160.
  char numbers[160];
  snprintf(numbers, sizeof numbers,
           "file %" PRIu64 " %" PRIu64 "\nat %" PRIu64 " old %" PRIu64 " new %" PRIu64 "\n",
           static_cast<uint64_t>(journal.device), static_cast<uint64_t>(journal.inode), journal.at,
           journal.old_size, journal.new_size);
  // The name is written in hex because a file name may contain a newline, which would break the
  // line format. The order of the lines must stay the one parse_journal_2() reads.
  return std::string(magic_2) + numbers + "id " + journal.id + "\nname " + hex(journal.name) +
         "\nmark " + (journal.marked ? "yes" : "no") + "\nprefix " + journal.prefix + "\n";
}

// The checksum of a journal: its head and both its runs of bytes.
std::string sum_2(std::string_view head, std::string_view old_bytes, std::string_view new_bytes) {
  // The two runs are hashed with nothing between them; the sizes in the head fix where one ends
  // and the next begins.
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, head.size(), reinterpret_cast<const uint8_t*>(head.data()));
  sha256_update(&context, old_bytes.size(), reinterpret_cast<const uint8_t*>(old_bytes.data()));
  sha256_update(&context, new_bytes.size(), reinterpret_cast<const uint8_t*>(new_bytes.data()));
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  return hex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

// Only lower case passes, since is_state_of() compares the prefix as text with what hex() writes.
bool is_hex_digest(std::string_view text) {
  return text.size() == 2 * SHA256_DIGEST_SIZE &&
         text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool parse_journal_2(std::string_view text, Journal& journal) {
  const size_t body = text.find("\n\n");
  if (body == std::string_view::npos) return false;
  std::string_view head = text.substr(magic_2.size(), body + 1 - magic_2.size());
  std::string_view value, id, name, marked, prefix, sum;
  uint64_t device, inode;
  if (!take_line(head, "file", value) || !take_number(value, device) ||
      !take_number(value, inode) || !value.empty() || !take_line(head, "at", value) ||
      !take_number(value, journal.at) || !take_word(value, "old") ||
      !take_number(value, journal.old_size) || !take_word(value, "new") ||
      !take_number(value, journal.new_size) || !value.empty() || !take_line(head, "id", id) ||
      id.size() != 16 || !take_line(head, "name", name) || !unhex(name, journal.name) ||
      !take_line(head, "mark", marked) || (marked != "yes" && marked != "no") ||
      !take_line(head, "prefix", prefix) || !is_hex_digest(prefix) ||
      !take_line(head, "sum", sum) || !head.empty()) {
    return false;
  }
  journal.version = 2;
  journal.marked = marked == "yes";
  journal.device = static_cast<dev_t>(device);
  journal.inode = static_cast<ino_t>(inode);
  journal.id = std::string(id);
  journal.prefix = std::string(prefix);
  // Both sizes must reach at before it is taken from them, or the unsigned lengths would wrap.
  // With at 10, old 15 and new 12, the body is 5 old bytes followed by 2 new ones.
  if (journal.at > journal.old_size || journal.at > journal.new_size) return false;
  const uint64_t old_length = journal.old_size - journal.at;
  const uint64_t new_length = journal.new_size - journal.at;
  const std::string_view bytes = text.substr(body + 2);
  if (bytes.size() != old_length + new_length) return false;
  journal.old_bytes = std::string(bytes.substr(0, old_length));
  journal.new_bytes = std::string(bytes.substr(old_length));
  // The checksum is taken over the head as it stands in the text, up to its "sum" line, just as
  // journal_text() computed it. The values before that line are digits, hex or yes/no in a journal
  // written here, so the first "sum " found is the right one.
  const std::string_view written = text.substr(0, text.find("sum ", magic_2.size()));
  return sum == sum_2(written, journal.old_bytes, journal.new_bytes);
}

// The journal of fd judged for the file: f's verdict and why.
// mark_id is the id in the file's mark ("" for none); from_mark when the
// journal was found by it. A journal beside the name that the mark does
// not name is left as it is (verdict none): the mark's comes first.
void judge(int fd, const std::string& mark_id, bool from_mark, int file_fd, const struct stat& file,
           JournalFinding& f) {
  struct stat status;
  // Type, owner and size are taken from the open descriptor, not from the name, so they describe
  // the very file that is read below.
  if (fstat(fd, &status) != 0) {
    f.verdict = JournalFinding::refused;
    f.why = std::string("its journal cannot be read (") + strerror(errno) + ")";
    return;
  }
  const auto refuse = [&f](std::string why) {
    f.verdict = JournalFinding::refused;
    f.why = std::move(why);
  };
  // Must come before the read: open_journal() opens a FIFO without waiting, and it is turned away
  // here.
  if (!S_ISREG(status.st_mode))
    return refuse("its journal cannot be read: it is not a regular file");
  if (status.st_uid != geteuid() && status.st_uid != file.st_uid) {
    return refuse("its journal was left by another user (uid " + std::to_string(status.st_uid) +
                  "), who does not own the file");
  }
  if (static_cast<uint64_t>(status.st_size) > journal_size_max) {
    return refuse("its journal cannot be read: it is larger than any journal zorvbook writes");
  }
  std::string text;
  const Outcome read = read_all(fd, text, journal_size_max);
  if (read.status == Outcome::failed) {
    return refuse("its journal cannot be read (" + read.message + ")");
  }
  // A read that is refused rather than failed means the journal grew past the limit after fstat();
  // it gets the same answer as a text that does not parse.
  if (!read.is_ok() || !parse_journal(text, f.journal)) {
    return refuse("its journal cannot be read: it is not a whole journal of zorvbook's");
  }
  // The parsed journal has its own copies of the bytes, so the text, which may be 2 GiB, is
  // released before the datebook is read into memory as well.
  text.clear();
  text.shrink_to_fit();
  const Journal& journal = f.journal;
  if (journal.device != file.st_dev || journal.inode != file.st_ino) {
    return refuse("its journal belongs to another file, which this name no longer holds");
  }
  if (!mark_id.empty() && journal.id != mark_id) {
    if (from_mark) return refuse("its journal is not the one that the file's mark names");
    return;
  }
  // A journal of a write that marked the file, on a file without its mark:
  // the mark goes only once the new bytes are on the disk (or before the
  // first is written, or once the old are back), so that write is over.
  if (mark_id.empty() && journal.version == 2 && journal.marked) {
    f.verdict = JournalFinding::finished;
    return;
  }
  const uint64_t size = static_cast<uint64_t>(file.st_size);
  // A size outside these bounds cannot come from the write, so the file is refused without being
  // read. is_state_of() checks the lower bound more closely.
  if (size > std::max(journal.old_size, journal.new_size) || size < journal.at) {
    return refuse("the file changed after the write was cut short");
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n =
        pread(file_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 means the file became shorter than its fstat size. pread() sets no errno for
    // that, so EIO stands in for it.
    if (n <= 0) {
      return refuse(std::string("the file cannot be read (") + strerror(n == 0 ? EIO : errno) +
                    ")");
    }
    done += static_cast<size_t>(n);
  }
  if (!is_state_of(journal, bytes)) {
    if (journal.version == 1) {
      return refuse(
          "its journal was left by an older zorvbook, which kept too little to tell whether "
          "the file changed after the write was cut short");
    }
    return refuse("the file changed after the write was cut short");
  }
  f.verdict = JournalFinding::put_back;
}

// Opens a journal without following a link or waiting on a FIFO.
int open_journal(int dir, const char* name) {
  return openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

std::string open_error(int error) {
  // With O_NOFOLLOW, openat() fails with ELOOP when the name itself is a link, and the system's
  // words for that error would not say so.
  if (error == ELOOP) return "its journal cannot be read: it is a symbolic link";
  return std::string("its journal cannot be read (") + strerror(error) + ")";
}

}  // namespace

std::string journal_text(const Journal& journal) {
  const std::string head = head_2(journal);
  // The sum is computed over the head without the "sum" line, which cannot cover itself. No head
  // line is empty, so the first blank line ends the head, whatever the bytes after it contain.
  return head + "sum " + sum_2(head, journal.old_bytes, journal.new_bytes) + "\n\n" +
         journal.old_bytes + journal.new_bytes;
}

bool parse_journal(std::string_view text, Journal& journal) {
  if (text.substr(0, magic_2.size()) == magic_2) return parse_journal_2(text, journal);
  if (text.substr(0, magic_1.size()) == magic_1) return parse_journal_1(text, journal);
  return false;
}

std::string sha256_hex(std::string_view bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  return hex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

std::string journal_id() {
  unsigned char random[8];
  // When getrandom() fails or gives too few bytes, the id is made from the process id and the
  // time. Either way 8 bytes become the 16 digits that parse_journal_2() and find_journal() count
  // on.
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    const uint64_t mixed = fnv1a(std::to_string(getpid()) + std::to_string(time(nullptr)));
    memcpy(random, &mixed, sizeof random);
  }
  return hex(std::string_view(reinterpret_cast<const char*>(random), sizeof random));
}

std::string mark_text(const std::string& id, const std::string& journal_path) {
  return std::string(mark_magic) + id + " " + journal_path;
}

bool is_state_of(const Journal& journal, std::string_view file) {
  const uint64_t size = file.size();
  // The size is compared first: parse_journal_1() made sure that at is no larger than old_size, so
  // substr() then starts inside the file or at its end.
  if (journal.version == 1) {
    // Without the new bytes, only the file as it was before can be told.
    return size == journal.old_size &&
           file.substr(static_cast<size_t>(journal.at)) == journal.old_bytes;
  }
  if (size < journal.at || size < std::min(journal.old_size, journal.new_size) ||
      size > std::max(journal.old_size, journal.new_size)) {
    return false;
  }
  if (sha256_hex(file.substr(0, static_cast<size_t>(journal.at))) != journal.prefix) return false;
  // Each byte after the shared start is the old one at its place, or the
  // new one: the write goes forward, stopped anywhere, its pages reach the
  // disk in any order, and putting the old bytes back may itself be cut.
  for (size_t i = static_cast<size_t>(journal.at); i < size; ++i) {
    const size_t k = i - static_cast<size_t>(journal.at);
    const bool old_byte = k < journal.old_bytes.size() && file[i] == journal.old_bytes[k];
    const bool new_byte = k < journal.new_bytes.size() && file[i] == journal.new_bytes[k];
    if (!old_byte && !new_byte) return false;
  }
  return true;
}

JournalFinding find_journal(int dir, const std::string& name, const std::string& shown_path,
                            int file_fd, const struct stat& file) {
  JournalFinding f;
  // The mark, when the file has one.
  std::string mark;
  if (file_fd >= 0) {
    char value[8192];
    const ssize_t n = fgetxattr(file_fd, journal_mark, value, sizeof value);
    if (n >= 0) {
      mark.assign(value, static_cast<size_t>(n));
    } else if (errno != ENODATA && errno != ENOTSUP && errno != EOPNOTSUPP) {
      // ENODATA means no mark, and the other two a file system without such attributes. Any other
      // error may hide a mark, so the file is refused; a value longer than the buffer ends here
      // too, with ERANGE.
      f.verdict = JournalFinding::refused;
      f.why = std::string("its mark of a write under way cannot be read (") + strerror(errno) + ")";
      return f;
    }
  }
  std::string mark_id, mark_path;
  if (!mark.empty()) {
    f.marked = true;
    std::string_view rest(mark);
    if (rest.substr(0, mark_magic.size()) != mark_magic || rest.size() < mark_magic.size() + 16) {
      f.verdict = JournalFinding::refused;
      f.why = "it carries a mark of a write under way that zorvbook cannot read";
      return f;
    }
    rest.remove_prefix(mark_magic.size());
    // The id is always 16 characters, so the path starts at 17, after one space, and may itself
    // contain spaces. A mark without a path leaves mark_path empty, which ends in gone() below.
    mark_id = std::string(rest.substr(0, 16));
    if (rest.size() > 17) mark_path = std::string(rest.substr(17));
  }

  const std::string local = journal_name(name);
  const size_t slash_at = shown_path.rfind('/');
  const std::string local_path =
      (slash_at == std::string::npos ? std::string() : shown_path.substr(0, slash_at + 1)) + local;
  UniqueFd local_fd(open_journal(dir, local.c_str()));
  // errno is saved at once, before a later call can change it. Only ENOENT counts as no journal;
  // anything else refuses the file.
  const int local_error = local_fd ? 0 : errno;
  if (!local_fd && local_error != ENOENT) {
    f.verdict = JournalFinding::refused;
    f.journal_path = local_path;
    f.why = open_error(local_error);
    return f;
  }
  if (local_fd) {
    f.journal_path = local_path;
    // The finding owns a duplicate of dir, so it can outlive the caller's descriptor and close its
    // own without closing the caller's.
    f.journal_dir.reset(fcntl(dir, F_DUPFD_CLOEXEC, 0));
    f.journal_entry = local;
    judge(local_fd.get(), mark_id, false, file_fd, file, f);
    if (f.verdict != JournalFinding::none) return f;
    // The mark names another journal: that one is the file's, and comes
    // first; this one is judged once it is put back.
    f = JournalFinding{};
    // judge() returns none only when the file has a mark with another id, so marked is known to be
    // true and is set again after the reset.
    f.marked = true;
  }
  if (!f.marked) return f;

  f.journal_path = mark_path;
  const auto gone = [&f, &shown_path]() {
    f.verdict = JournalFinding::refused;
    f.why = "a write into it through another name was cut short, and its journal" +
            (f.journal_path.empty() ? std::string() : " (" + f.journal_path + ")") +
            " is not there";
    // Cleared only after why has quoted it: there is no journal to point to, so the advice is
    // about the mark instead.
    f.journal_path.clear();
    f.advice = "look at the file; when it is as it should be, remove its mark (setfattr -x " +
               std::string(journal_mark) + " " + shown_path + ", from Debian's attr)";
    // f is captured by reference, so a plain return would copy it instead of moving it along with
    // the descriptor it owns.
    return std::move(f);
  };
  const size_t slash = mark_path.rfind('/');
  if (slash == std::string::npos) return gone();
  // For a journal directly under the root, as in "/x", the part before the slash is empty, so "/"
  // is given instead.
  const std::string folder = slash == 0 ? "/" : mark_path.substr(0, slash);
  f.journal_entry = mark_path.substr(slash + 1);
  f.journal_dir.reset(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!f.journal_dir) return gone();
  UniqueFd fd(open_journal(f.journal_dir.get(), f.journal_entry.c_str()));
  if (!fd) {
    if (errno == ENOENT) return gone();
    f.verdict = JournalFinding::refused;
    f.why = open_error(errno);
    return f;
  }
  judge(fd.get(), mark_id, true, file_fd, file, f);
  // A marked file must not leave here with none, which tells the caller to go on and write.
  if (f.verdict == JournalFinding::none) f.verdict = JournalFinding::refused;
  return f;
}

}  // namespace zorv
