// A directory's entries, read once, in name order: where ZORV looks for its
// datebook files.
#ifndef ZORV_PLATFORM_DIR_LISTING_H
#define ZORV_PLATFORM_DIR_LISTING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zorv {

/// What an entry is once symbolic links are followed. A dangling link, a
/// loop of links, a device, a FIFO or a socket is "other".
enum class EntryType : uint8_t { file, directory, other };

class DirListing {
 public:
  /// Reads the entries of dir as the system spells it ("" is the current
  /// directory), "." and ".." left out. Returns 0, or the errno of a
  /// directory that cannot be opened or read; then the listing is empty.
  int list(const char* dir);

  size_t size() const { return entries_.size(); }

  /// Entry i in name order: without regard to ASCII case, ties in byte order.
  const char* name(size_t i) const { return names_.data() + entries_[i].offset; }
  EntryType type(size_t i) const { return entries_[i].type; }

  /// True for entry i when ZORV reads it as a datebook with that suffix: an
  /// ordinary file, not hidden (its name does not start with "."), whose
  /// name ends in "." and the suffix in any case.
  bool is_datebook(size_t i, const char* suffix) const;

 private:
  struct Entry {
    uint32_t offset;  // of the name in names_
    EntryType type;
  };
  std::string names_;  // every name with its terminator
  std::vector<Entry> entries_;
};

/// True when name ends in "." and suffix, compared without regard to ASCII
/// case.
bool has_suffix(const char* name, const char* suffix);

/// Orders two names without regard to ASCII case, ties in byte order.
bool name_before(const char* a, const char* b);

}  // namespace zorv

#endif  // ZORV_PLATFORM_DIR_LISTING_H
