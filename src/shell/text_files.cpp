#include "text_files.h"

#include <glib.h>

#include "commands/json_write.h"

namespace quorvel::shell {
namespace {

std::string io_failure(const char* what, std::string_view path, GError* error) {
  std::string message = std::string("failed to ") + what + " file at path: " + std::string(path) +
                        " with error: " + (error != nullptr ? error->message : "unknown error");
  if (error != nullptr) g_error_free(error);
  return message;
}

}  // namespace

commands::Answer read_text_file(const FileScope& scope, std::string_view path) {
  std::optional<std::string> normal = normalize_path(path);
  if (!normal || !scope.allows(*normal)) return commands::Answer::error(forbidden_path_message(path));
  gchar* data = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(normal->c_str(), &data, &size, &error)) {
    return commands::Answer::error(io_failure("read", path, error));
  }
  std::string text(data, size);
  g_free(data);
  if (!g_utf8_validate_len(text.data(), text.size(), nullptr)) {
    return commands::Answer::error("file is not valid UTF-8 text: " + std::string(path));
  }
  return commands::Answer::value(commands::json_string(text));
}

commands::Answer write_text_file(const FileScope& scope, std::string_view path,
                                 std::string_view contents) {
  std::optional<std::string> normal = normalize_path(path);
  if (!normal || !scope.allows(*normal)) return commands::Answer::error(forbidden_path_message(path));
  GError* error = nullptr;
  if (!g_file_set_contents_full(normal->c_str(), contents.data(),
                                static_cast<gssize>(contents.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0666, &error)) {
    return commands::Answer::error(io_failure("write", path, error));
  }
  return commands::Answer::null();
}

}  // namespace quorvel::shell
