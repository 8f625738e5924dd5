#include "book/own_files.h"

#include <cstdint>
#include <cstdio>

#include "platform/utf8.h"

namespace zorv {

namespace {

constexpr std::string_view infix = ".zorvbook-";
constexpr std::string_view journal = "journal";

// The longest datebook name whose journal's name, ".NAME.zorvbook-journal",
// still fits in the 255 bytes of a file name.
constexpr size_t whole_name_max = 255 - 1 - infix.size() - journal.size();

// The name the files beside a datebook are named for: the datebook's own
// name, or for one too long for that, its start and a hash of the whole.
std::string base_of(std::string_view name) {
  if (name.size() <= whole_name_max) return std::string(name);
  uint64_t hash = 0xCBF29CE484222325ULL;  // FNV-1a
  for (const unsigned char c : name) hash = (hash ^ c) * 0x100000001B3ULL;
  char tail[12];
  snprintf(tail, sizeof tail, "~%08x", static_cast<unsigned>(hash ^ (hash >> 32)));
  const size_t keep = whole_name_max - (sizeof tail - 3);
  const size_t cut = character_boundary(name.data(), name.size(), keep);
  return std::string(name.substr(0, cut)) + tail;
}

}  // namespace

std::string temporary_prefix(std::string_view name) {
  return "." + base_of(name) + std::string(infix);
}

std::string journal_name(std::string_view name) {
  return temporary_prefix(name) + std::string(journal);
}

bool is_zorvbook_file_name(std::string_view name) {
  if (name.size() < 2 || name[0] != '.') return false;
  // The last infix counts, since the datebook's own name may contain one. Below 2 there is no room
  // for the dot and a name.
  const size_t at = name.rfind(infix);
  if (at == std::string_view::npos || at < 2) return false;
  const std::string_view rest = name.substr(at + infix.size());
  return rest == journal || rest.size() == temporary_random;
}

std::string datebook_of_journal(std::string_view name) {
  const std::string_view end = ".zorvbook-journal";
  if (name.size() <= end.size() + 1 || name[0] != '.' ||
      name.substr(name.size() - end.size()) != end) {
    return "";
  }
  // ".a.zorvbook-journal" has 19 characters and the ending 17, which leaves 1 after the dot: "a".
  return std::string(name.substr(1, name.size() - end.size() - 1));
}

}  // namespace zorv
