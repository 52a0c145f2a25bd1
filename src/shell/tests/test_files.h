// Files for tests: the whole content of a file, for tests that check what was written or
// embedded, and a fresh folder of a test's own.
#pragma once

#include <glib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quorvel::shell {

inline std::string file_contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A new folder under the system's temporary folder, removed with everything in it at the end.
struct TempFolder {
  explicit TempFolder(const char* name_template) {
    gchar* made = g_dir_make_tmp(name_template, nullptr);
    if (made != nullptr) path = made;
    g_free(made);
  }
  ~TempFolder() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::filesystem::path path;  // empty when it could not be made
};

}  // namespace quorvel::shell
