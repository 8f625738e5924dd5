/*
 * Builds and recognises the names of the files kept beside a datebook, each a dot, the datebook's
 * name, the infix and an ending.
 */
#include "book/own_files.h"

namespace zorv {

namespace {

constexpr std::string_view infix = ".zorvbook-";
constexpr std::string_view journal = "journal";

}  // namespace

std::string temporary_prefix(std::string_view name) {
  return "." + std::string(name) + std::string(infix);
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
