// A temporary directory for fixtures, removed with everything in it.
#ifndef ZORV_TESTING_TEMP_DIR_H
#define ZORV_TESTING_TEMP_DIR_H

#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The directory's path, without a final '/'.
  const std::string& path() const { return path_; }

  /// path() + "/" + name.
  std::string at(const std::string& name) const { return path_ + "/" + name; }

  /// Writes a file (creating the directories on the way) and returns its path.
  std::string write(const std::string& name, const std::string& content) const;

  /// Creates a directory (and those on the way) and returns its path.
  std::string make_dir(const std::string& name) const;

  /// Creates a symbolic link name pointing at target.
  void link(const std::string& target, const std::string& name) const;

 private:
  std::string path_;
};

#endif  // ZORV_TESTING_TEMP_DIR_H
