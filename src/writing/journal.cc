/*
 * Turns a Journal into text and back. journal_text writes a short header, an empty line and the
 * old bytes as they are; parse_journal cuts at the first empty line, scans the header in the same
 * layout and accepts it only when sizes and checksum fit the bytes, so the two formats must change
 * together.
 */
#include "writing/journal.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace zorv {

namespace {

const char* const journal_magic = "zorvbook journal 1\n";

uint64_t checksum(std::string_view bytes) {
  uint64_t hash = 0xCBF29CE484222325ULL;  // FNV-1a
  for (const unsigned char c : bytes) hash = (hash ^ c) * 0x100000001B3ULL;
  return hash;
}

}  // namespace

std::string journal_text(const Journal& journal) {
  char head[256];
  snprintf(head, sizeof head,
           "%sfile %" PRIu64 " %" PRIu64 "\nat %" PRIu64 " old %" PRIu64 " new %" PRIu64
           "\nsum %016" PRIx64 "\n\n",
           journal_magic, static_cast<uint64_t>(journal.device),
           static_cast<uint64_t>(journal.inode), journal.at, journal.old_size, journal.new_size,
           checksum(journal.old_bytes));
  return head + journal.old_bytes;
}

bool parse_journal(std::string_view text, Journal& journal) {
  const size_t body = text.find("\n\n");
  if (body == std::string_view::npos ||
      text.compare(0, strlen(journal_magic), journal_magic) != 0) {
    return false;
  }
  const std::string head(text.substr(strlen(journal_magic), body + 1 - strlen(journal_magic)));
  uint64_t device, inode, sum;
  int end = 0;
  // %n is not among the six counted; it sets end only when the scan gets that far, so anything
  // left over in the header makes the sizes differ.
  if (sscanf(head.c_str(),
             "file %" SCNu64 " %" SCNu64 "\nat %" SCNu64 " old %" SCNu64 " new %" SCNu64
             "\nsum %16" SCNx64 "\n%n",
             &device, &inode, &journal.at, &journal.old_size, &journal.new_size, &sum, &end) != 6 ||
      static_cast<size_t>(end) != head.size()) {
    return false;
  }
  journal.device = static_cast<dev_t>(device);
  journal.inode = static_cast<ino_t>(inode);
  journal.old_bytes = std::string(text.substr(body + 2));
  // at is tested first because the subtraction would wrap otherwise: at 100 and old size 250 ask
  // for exactly 150 bytes. A false answer here leaves journal already filled in.
  return journal.at <= journal.old_size &&
         journal.old_bytes.size() == journal.old_size - journal.at &&
         checksum(journal.old_bytes) == sum;
}

}  // namespace zorv
