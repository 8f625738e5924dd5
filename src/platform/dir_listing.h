// A directory's entries, read once, in name order: where ZORV looks for its
// datebook files.
#ifndef ZORV_PLATFORM_DIR_LISTING_H
#define ZORV_PLATFORM_DIR_LISTING_H

#include <cstddef>
#include <cstdint>

namespace zorv {

/// What an entry is once symbolic links are followed. A dangling link, a
/// loop of links, a device, a FIFO or a socket is "other".
enum class EntryType : uint8_t { file, directory, other };

class DirListing {
 public:
  DirListing() = default;
  DirListing(const DirListing&) = delete;
  DirListing& operator=(const DirListing&) = delete;
  ~DirListing();

  /// Reads the entries of dir as the system spells it ("" is the current
  /// directory), "." and ".." left out. With suffixes, only the names that
  /// do not start with "." and end in "." and one of them (any case) are
  /// kept. Returns 0, or the errno of a directory that cannot be opened or
  /// read; then the listing is empty.
  int list(const char* dir, const char* const* suffixes = nullptr, size_t suffix_count = 0);

  /// The directory, open while the listing lives, for opening its entries
  /// with openat(); -1 when nothing is listed.
  int dir_fd() const { return dir_fd_; }

  size_t size() const { return count_; }

  /// Entry i in name order: without regard to ASCII case, ties in byte order.
  const char* name(size_t i) const { return names_ + entries_[i].offset; }
  EntryType type(size_t i) const { return entries_[i].type; }

  /// For a listing made with suffixes: the index of the suffix entry i's
  /// name ends in (the first, should it end in more than one).
  size_t suffix(size_t i) const { return entries_[i].suffix; }

  /// True for entry i when ZORV reads it as a datebook with that suffix: an
  /// ordinary file, not hidden (its name does not start with "."), whose
  /// name ends in "." and the suffix in any case.
  bool is_datebook(size_t i, const char* suffix) const;

 private:
  struct Entry {
    uint32_t offset;  // of the name in names_
    EntryType type;
    uint8_t suffix;  // the index of its suffix, when listed by suffixes
  };
  // Plain arrays from malloc, made only once there is an entry (the core's
  // rules, ARCHITECTURE.md).
  bool grow(size_t name_bytes);  // room for one more entry and name
  void clear();

  char* names_ = nullptr;  // every name with its terminator
  size_t names_used_ = 0;
  size_t names_room_ = 0;
  Entry* entries_ = nullptr;
  size_t count_ = 0;
  size_t entries_room_ = 0;
  int dir_fd_ = -1;  // the directory the listing was read from
};

/// True when name ends in "." and suffix, compared without regard to ASCII
/// case.
bool has_suffix(const char* name, const char* suffix);

/// Orders two names without regard to ASCII case, ties in byte order.
bool name_before(const char* a, const char* b);

}  // namespace zorv

#endif  // ZORV_PLATFORM_DIR_LISTING_H
