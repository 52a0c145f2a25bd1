// Reading and writing UTF-8 text files inside the file scope.
#pragma once

#include <string>
#include <string_view>

#include "commands/invocation.h"
#include "shell/file_scope.h"

namespace quorvel::shell {

// Answers the file's text as a JSON string, or rejects: "forbidden path: PATH" outside the
// scope (checked on the normalised path) or when a picked file has been replaced by another
// since, a read failure, or text that is not UTF-8.
commands::Answer read_text_file(const FileScope& scope, std::string_view path);

// Replaces the file's content with `contents`: written whole beside it, then renamed into
// place. An existing file keeps its mode (and owner where the process may set it); a path
// that was a symbolic link when picked is written through to the link's target.
commands::Answer write_text_file(FileScope& scope, std::string_view path,
                                 std::string_view contents);

}  // namespace quorvel::shell
