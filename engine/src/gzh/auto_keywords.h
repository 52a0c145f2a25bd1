// Paragraph keywords of the Auto keyword mode, with buffers reused from paragraph to paragraph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::gzh {

// Open-addressing table of the candidate runs of one paragraph; cleared in time proportional to
// what the last paragraph put in.
struct AutoKeywordScratch {
  struct Candidate {
    std::string_view text;
    std::size_t count = 0;
  };
  std::vector<Candidate> candidates;  // in order of first appearance
  std::vector<std::uint32_t> slots;   // candidate index + 1, 0 when free
  std::vector<std::size_t> used_slots;
  std::vector<std::string_view> keywords;
};

// auto_keywords(paragraph_text) as views into the well-formed `paragraph_text`, valid until the
// next call.
const std::vector<std::string_view>& auto_keywords_of(std::string_view paragraph_text,
                                                      AutoKeywordScratch& scratch);

// The keywords of one paragraph as copies; the text may be ill-formed.
std::vector<std::string> auto_keywords(std::string_view paragraph_text);

}  // namespace quorvel::gzh
