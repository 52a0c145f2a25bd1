// A download's destination claimed in the download folder before the web view writes it: the
// first free numbered variant of the name, created empty and exclusively, so that no other
// download takes it and nothing is ever written through a link.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::shell {

// The web view writes a download into this file beside the destination, then renames it.
inline constexpr std::string_view kIntermediateSuffix = ".wkdownload";

struct DownloadClaim {
  std::string name;   // the claimed name in the folder; empty on failure
  std::string error;  // why nothing was claimed; empty on success
};

// Claims the first of `name`, "name (2)", … in `folder` for which no directory entry exists
// (a link counts, whether or not it leads anywhere), nor one of the intermediate file's name.
// The claimed file is made empty with O_CREAT | O_EXCL | O_NOFOLLOW.
DownloadClaim claim_download_name(const std::string& folder, std::string_view name);

// Removes a claimed file that is still an empty regular file (the download failed).
void release_download_claim(const std::string& path);

}  // namespace quorvel::shell
