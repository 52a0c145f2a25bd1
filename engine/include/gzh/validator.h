// Checks article HTML against what the WeChat article editor keeps on paste.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::gzh {

struct ValidationReport {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  std::uint64_t leaf_count = 0;
  bool operator==(const ValidationReport&) const = default;
};

ValidationReport validate_gzh_html(std::string_view html);

// The same for HTML that is known to be well-formed UTF-8 (the renderer's own output).
ValidationReport validate_well_formed_gzh_html(std::string_view html);

}  // namespace quorvel::gzh
