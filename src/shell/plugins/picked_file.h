// The bytes of a file at a path of the file scope, read without waiting on what is there: any
// thread may call it, the scope is not touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/file_scope.h"

namespace quorvel::shell {

struct PickedFileBytes {
  enum class Outcome { Read, Forbidden, TooLarge, Failed };
  Outcome outcome = Outcome::Failed;
  std::vector<std::uint8_t> bytes;  // Read: the whole file
  std::string failure;              // Failed: the reason ("No such file or directory")
};

// Reads the regular file at the normalised path `normal`, which the scope knew as `entry`:
// Forbidden when it is not the file that was picked there (one swapped in since, or a link
// to another), TooLarge past `max_bytes` (judged before reading, and again while reading),
// Failed when it cannot be opened or read or is not a regular file (a pipe, a device, a
// folder).
PickedFileBytes read_picked_file(const std::string& normal, const ScopeEntry& entry,
                                 std::size_t max_bytes);

}  // namespace quorvel::shell
