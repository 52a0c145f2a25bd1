#include "gzh/validator_tag_scan.h"

#include <array>
#include <utility>

#include "gzh/validator_open_tags.h"
#include "text/text.h"

namespace quorvel::gzh {
namespace {

constexpr std::size_t kSampleChars = 24;

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// Unicode lower-casing, with a shortcut for the usual all-ASCII tag text.
std::string lower_case(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return text::to_lower(s);
  }
  std::string out;
  out.reserve(s.size());
  for (char c : s) out.push_back(ascii_lower(c));
  return out;
}

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

bool is_code_style(std::string_view lower_rest) {
  static constexpr std::array<std::string_view, 4> kMarkers = {"monospace", "white-space:pre",
                                                               "consolas", "courier"};
  for (std::string_view marker : kMarkers) {
    if (contains(lower_rest, marker)) return true;
  }
  return false;
}

bool has_half_width_punctuation(std::string_view s) {
  return s.find_first_of("!\"',;?") != std::string_view::npos;
}

bool is_raw_text_element(std::string_view name) {
  return name == "head" || name == "script" || name == "style" || name == "title";
}

void add_sample(TextSamples& samples, std::string_view text) {
  ++samples.count;
  if (samples.examples.size() < TextSamples::kMaxExamples) {
    samples.examples.emplace_back(text_sample(text));
  }
}

void check_text_run(std::string_view run, const OpenTagStack& stack, TagScanResult& result) {
  const std::string_view trimmed = text::trim(run);
  if (trimmed.empty() || !text::contains_cjk(trimmed)) return;
  if (!stack.entries.empty() && is_raw_text_element(stack.entries.back().name)) return;
  if (stack.open_leaf == 0) add_sample(result.unwrapped, trimmed);
  if (stack.open_code == 0 && has_half_width_punctuation(trimmed)) {
    add_sample(result.punctuation, trimmed);
  }
}

void handle_tag(std::string_view tag_text, OpenTagStack& stack, TagScanResult& result) {
  if (!tag_text.empty() && tag_text.front() == '/') {
    pop_open_tag(stack, tag_name(tag_text.substr(1)));
    return;
  }
  const std::string_view rest = tag_text;
  OpenTag tag;
  tag.name = std::string(tag_name(rest));
  const std::string lower_rest = lower_case(rest);
  if (equals_ascii_ci(tag.name, "span") && contains(lower_rest, "leaf")) {
    tag.leaf = true;
    ++result.leaf_count;
  }
  tag.code = is_code_style(lower_rest);
  const bool self_closing = text::ends_with(text::trim_end(rest), "/");
  const std::string name = self_closing ? tag.name : std::string();
  push_open_tag(stack, std::move(tag));
  if (self_closing) pop_open_tag(stack, name);
}

}  // namespace

std::string_view tag_name(std::string_view rest) {
  std::size_t end = 0;
  while (end < rest.size() && is_name_char(rest[end])) ++end;
  return rest.substr(0, end);
}

std::string_view text_sample(std::string_view text) { return text::first_chars(text, kSampleChars); }

TagScanResult scan_tags(std::string_view html) {
  TagScanResult result;
  OpenTagStack stack;
  std::size_t run_start = 0;
  while (run_start < html.size()) {
    const std::size_t lt = html.find('<', run_start);
    if (lt == std::string_view::npos) break;
    check_text_run(html.substr(run_start, lt - run_start), stack, result);
    const std::size_t gt = html.find('>', lt + 1);
    const std::size_t tag_end = gt == std::string_view::npos ? html.size() : gt;
    handle_tag(html.substr(lt + 1, tag_end - lt - 1), stack, result);
    run_start = gt == std::string_view::npos ? html.size() : gt + 1;
  }
  check_text_run(html.substr(run_start), stack, result);
  return result;
}

}  // namespace quorvel::gzh
