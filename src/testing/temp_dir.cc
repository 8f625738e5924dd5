/*
 * Makes a uniquely named directory under /tmp, fills it with files, directories and links on
 * request, and removes the whole tree on destruction.
 */
#include "testing/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

TempDir::TempDir() {
  char name[] = "/tmp/zorv-test-XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

TempDir::~TempDir() {
  // With an error_code, remove_all reports a failed removal here instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
  const std::filesystem::path file = at(name);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

std::string TempDir::make_dir(const std::string& name) const {
  std::filesystem::create_directories(at(name));
  return at(name);
}

void TempDir::link(const std::string& target, const std::string& name) const {
  std::filesystem::create_symlink(target, at(name));
}
