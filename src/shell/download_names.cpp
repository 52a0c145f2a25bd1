/*
 * Turns a suggested name into one that can be saved, and numbers it when it is taken. Text is
 * first decoded into code points, so that filtering, trimming and cutting work on whole
 * characters. Both the base name and its numbered variants are split at the extension and pass
 * through the same length bound, which shortens the stem first.
 */
#include "shell/download_names.h"

#include <cstdint>
#include <vector>

namespace quorvel::shell {
namespace {

// The code points of valid UTF-8 text, with their byte lengths; invalid bytes are skipped.
struct CodePoint {
  char32_t value;
  std::string_view bytes;
};

// The views in the result point into `text`, which must outlive them. A rejected sequence advances
// by one byte only, so a valid character right after a broken lead byte is still found.
std::vector<CodePoint> code_points(std::string_view text) {
  std::vector<CodePoint> out;
  std::size_t at = 0;
  while (at < text.size()) {
    auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || at + length > text.size()) {
      ++at;
      continue;
    }
    // The mask keeps the payload bits of the lead byte: E2 80 AE has length 3, so E2 & 0x0F gives
    // 2, and the two following bytes make it 0x202E.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (std::size_t i = 1; i < length; ++i) {
      auto next = static_cast<unsigned char>(text[at + i]);
      if ((next >> 6) != 0x2) valid = false;
      value = (value << 6) | (next & 0x3F);
    }
    // Smallest value that needs each length, indexed by length; C0 AF decodes to 0x2F, below 0x80,
    // and is dropped as an overlong form.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!valid || value < least[length] || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF)) {
      ++at;
      continue;
    }
    out.push_back({value, text.substr(at, length)});
    at += length;
  }
  return out;
}

bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

// The bidirectional formatting characters: marks, embeddings, overrides and isolates, which
// would make a file manager show the name in another order than it is stored.
bool is_bidi_format(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

bool is_trimmed(char32_t c) { return c == '.' || c == ' '; }

// Where the extension begins: the last dot that is not the first character.
std::size_t extension_at(std::string_view name) {
  // "a.tar.gz" splits before ".gz"; without a usable dot the extension is empty and a number goes
  // at the end.
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

// The stem cut to `budget` bytes at a character boundary.
std::string cut_stem(std::string_view stem, std::size_t budget) {
  std::string out;
  for (const CodePoint& c : code_points(stem)) {
    if (out.size() + c.bytes.size() > budget) break;
    out += c.bytes;
  }
  return out;
}

std::string bounded(std::string_view stem, std::string_view tail) {
  // A 210-byte stem with ".png" is cut to at most 196 bytes. When the tail alone fills the limit
  // there is no budget for a stem, so the joined text is cut instead.
  if (stem.size() + tail.size() <= kMaxDownloadName) return std::string(stem) + std::string(tail);
  if (tail.size() >= kMaxDownloadName)
    return cut_stem(std::string(stem) + std::string(tail), kMaxDownloadName);
  return cut_stem(stem, kMaxDownloadName - tail.size()) + std::string(tail);
}

}  // namespace

std::string download_base_name(std::string_view suggested) {
  std::size_t slash = suggested.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? suggested : suggested.substr(slash + 1);
  std::vector<CodePoint> kept;
  for (const CodePoint& c : code_points(base)) {
    if (!is_control(c.value) && !is_bidi_format(c.value)) kept.push_back(c);
  }
  // Trimming comes after the filter, because a removed character may have hidden a leading dot;
  // ".." ends up empty and takes the fallback.
  std::size_t first = 0, last = kept.size();
  while (first < last && is_trimmed(kept[first].value)) ++first;
  while (last > first && is_trimmed(kept[last - 1].value)) --last;
  std::string name;
  for (std::size_t i = first; i < last; ++i) name += kept[i].bytes;
  if (name.empty()) return std::string(kFallbackDownloadName);
  std::size_t ext = extension_at(name);
  return bounded(std::string_view(name).substr(0, ext), std::string_view(name).substr(ext));
}

std::string numbered_name(std::string_view name, unsigned n) {
  std::size_t ext = extension_at(name);
  std::string tail = " (" + std::to_string(n) + ")" + std::string(name.substr(ext));
  return bounded(name.substr(0, ext), tail);
}

std::string free_download_name(std::string_view name,
                               const std::function<bool(const std::string&)>& taken) {
  std::string candidate(name);
  // `taken` may have side effects, as in claim_download_name: it runs once for each candidate, and
  // the first false ends the search.
  for (unsigned n = 2; taken(candidate); ++n) {
    if (n > 9999) return {};
    candidate = numbered_name(name, n);
  }
  return candidate;
}

}  // namespace quorvel::shell
