// The validator's scan: one pass over the HTML, 64 bytes at a time, that follows the tags
// (leaf spans, unwrapped Chinese text, half-width punctuation) and finds the forbidden needles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gzh/validator_needles.h"

namespace quorvel::gzh {

// Samples of one kind: how many were found and the first few of them.
struct TextSamples {
  std::size_t count = 0;
  std::vector<std::string> examples;  // at most kMaxExamples
  static constexpr std::size_t kMaxExamples = 5;
};

struct TagScanResult {
  std::uint64_t leaf_count = 0;
  TextSamples unwrapped;
  TextSamples punctuation;
  NeedleHits needles;
};

// Name at the start of a tag's text: the longest run of ASCII letters, digits and "_".
std::string_view tag_name(std::string_view rest);

// The text as the writer typed it: the renderer's character references (&lt; &gt; &amp; &quot;
// &apos; &nbsp; and numeric ones) read back; anything else is left as it is.
std::string decode_char_refs(std::string_view text);

// The first 24 characters of a text (the whole text when it is shorter).
std::string_view text_sample(std::string_view text);

// `html` must be well-formed UTF-8.
TagScanResult scan_tags(std::string_view html);

}  // namespace quorvel::gzh
