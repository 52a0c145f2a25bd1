// Where a download that the page starts is saved: the suggested name cut to a safe base name,
// and a numbered variant ("name (2).png") when that name is taken in the download folder.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quorvel::shell {

// Longest saved name in bytes (file systems allow 255); longer names lose the end of their
// stem, never their extension, and never part of a UTF-8 character.
inline constexpr std::size_t kMaxDownloadName = 200;
inline constexpr std::string_view kFallbackDownloadName = "download";

// The base name of a suggested file name: the part after the last slash or backslash, control
// characters, bidirectional formatting characters and invalid UTF-8 removed, leading dots and
// blanks and trailing dots and blanks dropped, bounded to kMaxDownloadName bytes;
// kFallbackDownloadName when nothing is left.
std::string download_base_name(std::string_view suggested);

// `name` with " (n)" before its extension: "a.png", 2 -> "a (2).png"; kept within the bound.
std::string numbered_name(std::string_view name, unsigned n);

// The first of `name`, "name (2)", "name (3)", … for which `taken` is false; empty when all of
// the first 9999 are taken.
std::string free_download_name(std::string_view name,
                               const std::function<bool(const std::string&)>& taken);

}  // namespace quorvel::shell
