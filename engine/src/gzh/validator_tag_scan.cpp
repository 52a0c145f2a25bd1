#include "gzh/validator_tag_scan.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gzh/validator_blocks.h"
#include "gzh/validator_fold.h"
#include "gzh/validator_open_tags.h"
#include "text/text.h"

namespace quorvel::gzh {
namespace {

constexpr std::size_t kSampleChars = 24;

struct ByteSet {
  bool has[256] = {};
  constexpr explicit ByteSet(std::string_view members) {
    for (const char c : members) has[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool operator()(char c) const { return has[static_cast<unsigned char>(c)]; }
};

constexpr ByteSet kNameChars("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");

// Tag names of either case whose first bytes spell "span", packed as TagName::key.
bool is_span(const TagName& name) {
  return name.text.size() == 4 && (name.key | 0x20202020u) == 0x6E617073u;
}

// Whether the tag text, trimmed at its end, ends with "/".
bool is_self_closing(std::string_view text) {
  if (text.empty()) return false;
  const char last = text.back();
  if (last == '/') return true;
  if (static_cast<unsigned char>(last) > ' ' && static_cast<unsigned char>(last) < 0x80)
    return false;
  return text::ends_with(text::trim_end(text), "/");
}

void add_sample(TextSamples& samples, std::string_view run) {
  ++samples.count;
  if (samples.examples.size() < TextSamples::kMaxExamples) {
    const std::string typed = decode_char_refs(text::trim(run));
    samples.examples.emplace_back(text_sample(typed));
  }
}

// tag_name with its packed key, read in one pass (the key built in a local, so that it stays
// in a register).
inline TagName read_tag_name(std::string_view rest) {
  std::uint64_t key = 0;
  std::size_t end = 0;
  while (end < rest.size() && kNameChars(rest[end])) {
    if (end < 8) key |= std::uint64_t{static_cast<unsigned char>(rest[end])} << (8 * end);
    ++end;
  }
  return TagName{rest.substr(0, end), key};
}

// read_tag_name(html.substr(pos)), sixteen bytes at a time where that many remain.
inline TagName read_tag_name_at(std::string_view html, std::size_t pos) {
#if defined(__SSE2__)
  if (html.size() - pos >= 16) {
    const char* p = html.data() + pos;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Bytes from 0x80 compare as negative, so they fall outside every range.
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                         _mm_cmpgt_epi8(_mm_set1_epi8('z' + 1), lower));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                        _mm_cmpgt_epi8(_mm_set1_epi8('9' + 1), v));
    const __m128i name =
        _mm_or_si128(_mm_or_si128(letter, digit), _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
    const auto in_name = static_cast<unsigned>(_mm_movemask_epi8(name));
    const auto end = static_cast<std::size_t>(std::countr_one(in_name));
    if (end < 16) {
      std::uint64_t key;
      std::memcpy(&key, p, sizeof key);
      if (end < 8) key &= (std::uint64_t{1} << (8 * end)) - 1;
      return TagName{html.substr(pos, end), key};
    }
  }
#endif
  return read_tag_name(html.substr(pos));
}

// The bits above `bit` (0..63).
std::uint64_t above(unsigned bit) { return ~std::uint64_t{1} << bit; }

// The scan alternates between text (up to the next "<") and tag text (up to the next ">").
// Half-width punctuation in a text run is known from the blocks' masks as the run is crossed.
// Trimming only removes white space, so a run's Chinese text and punctuation are looked for
// on the run itself; only the samples are trimmed.
class TagScanner {
 public:
  explicit TagScanner(std::string_view html) : html_(html) {}

  void block(std::size_t base, const BlockMasks& masks) {
    BlockMasks m = masks;
    if (m.needle != 0 && !result_.needles.all()) {
      for (std::uint64_t n = m.needle; n != 0; n &= n - 1) {
        check_needles_at(html_, base + static_cast<std::size_t>(std::countr_zero(n)),
                         result_.needles);
      }
    }
    // Each step looks only at the masks of its state: "<" and punctuation in text, ">" and
    // markers in a tag. A step clears the bits of the other state's masks up to where it ends.
    for (;;) {
      if (in_text_) {
        if (m.lt == 0) {
          run_punct_ = run_punct_ || m.punct != 0;
          return;
        }
        const auto bit = static_cast<unsigned>(std::countr_zero(m.lt));
        run_punct_ = run_punct_ || (m.punct & ((std::uint64_t{1} << bit) - 1)) != 0;
        text_run(run_start_, base + bit);
        in_text_ = false;
        tag_start_ = base + bit + 1;
        tag_markers_ = 0;
        closing_ = tag_start_ < html_.size() && html_[tag_start_] == '/';
        m.gt &= above(bit);
        m.marker &= above(bit);
      } else {
        const unsigned bit = m.gt == 0 ? 64 : static_cast<unsigned>(std::countr_zero(m.gt));
        const std::uint64_t inside =
            bit >= 64 ? m.marker : m.marker & ((std::uint64_t{1} << bit) - 1);
        if (!closing_) {
          for (std::uint64_t k = inside; k != 0; k &= k - 1) {
            tag_markers_ |= markers_at(html_, base + static_cast<std::size_t>(std::countr_zero(k)));
          }
        }
        if (bit >= 64) return;
        tag(tag_start_, base + bit);
        in_text_ = true;
        run_start_ = base + bit + 1;
        run_punct_ = false;
        m.lt &= above(bit);
        m.punct &= above(bit);
      }
    }
  }

  TagScanResult finish() {
    if (in_text_) {
      text_run(run_start_, html_.size());
    } else {
      tag(tag_start_, html_.size());
    }
    return std::move(result_);
  }

 private:
  void text_run(std::size_t begin, std::size_t end) {
    if (end <= begin) return;
    const std::string_view run = html_.substr(begin, end - begin);
    if (!text::contains_cjk(run) || in_raw_text(stack_)) return;
    if (stack_.open_leaf == 0) add_sample(result_.unwrapped, run);
    if (stack_.open_code == 0 && run_punct_) add_sample(result_.punctuation, run);
  }

  void tag(std::size_t begin, std::size_t end) {
    // A name ends at a byte that is not a name character, as the tag's closing ">" is.
    const std::string_view text = html_.substr(begin, end - begin);
    if (closing_) {
      pop_open_tag(stack_, read_tag_name_at(html_, begin + 1));
      return;
    }
    const TagName name = read_tag_name_at(html_, begin);
    const bool leaf = (tag_markers_ & kLeafMarker) != 0 && is_span(name);
    if (leaf) ++result_.leaf_count;
    // A self-closing tag is pushed and popped at once: it leaves the stack as it was.
    if (is_self_closing(text)) return;
    push_open_tag(stack_, name, leaf, (tag_markers_ & kCodeMarker) != 0);
  }

  std::string_view html_;
  TagScanResult result_;
  OpenTagStack stack_;
  bool in_text_ = true;
  bool closing_ = false;
  bool run_punct_ = false;  // the current text run holds half-width punctuation
  std::size_t run_start_ = 0;
  std::size_t tag_start_ = 0;
  unsigned tag_markers_ = 0;
};

}  // namespace

std::string_view tag_name(std::string_view rest) { return read_tag_name(rest).text; }

std::string decode_char_refs(std::string_view text) {
  static constexpr struct {
    std::string_view name;
    char32_t cp;
  } kNamed[] = {{"lt", U'<'},   {"gt", U'>'},    {"amp", U'&'},
                {"quot", U'"'}, {"apos", U'\''}, {"nbsp", U'\u00A0'}};
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) break;
    out.append(text, i, amp - i);
    i = amp + 1;
    const std::size_t semi = text.find(';', i);
    // Names and numbers of references are short; a longer run is plain text.
    if (semi == std::string_view::npos || semi - i > 10 || semi == i) {
      out.push_back('&');
      continue;
    }
    const std::string_view ref = text.substr(i, semi - i);
    char32_t cp = 0;
    bool known = false;
    if (ref[0] == '#') {
      const bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      known = !digits.empty();
      for (const char c : digits) {
        int value = -1;
        if (c >= '0' && c <= '9')
          value = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
          value = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
          value = c - 'A' + 10;
        if (value < 0 || cp > 0x10FFFF) {
          known = false;
          break;
        }
        cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(value);
      }
      if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) known = false;
    } else {
      for (const auto& entry : kNamed) {
        if (entry.name == ref) {
          cp = entry.cp;
          known = true;
        }
      }
    }
    if (!known) {
      out.push_back('&');
      continue;
    }
    text::append_utf8(out, cp);
    i = semi + 1;
  }
  if (i < text.size()) out.append(text, i, std::string_view::npos);
  return out;
}

std::string_view text_sample(std::string_view text) {
  return text::first_chars(text, kSampleChars);
}

TagScanResult scan_tags(std::string_view html) {
  const BlockClassifier classify = block_classifier();
  TagScanner scanner(html);
  // Blocks are classified a batch at a time, then followed in order.
  constexpr std::size_t kBatch = 32;
  BlockMasks masks[kBatch];
  std::size_t base = 0;
  while (html.size() - base >= kBlockSize + kBlockLookahead) {
    std::size_t count = (html.size() - base - kBlockLookahead) / kBlockSize;
    if (count > kBatch) count = kBatch;
    classify(html.data() + base, count, masks);
    for (std::size_t i = 0; i < count; ++i, base += kBlockSize) scanner.block(base, masks[i]);
  }
  // The last bytes from a zero-padded copy (a zero byte starts no anchor).
  char tail[kBlockSize + kBlockLookahead + 16];
  for (; base < html.size(); base += kBlockSize) {
    const std::size_t n = html.size() - base < sizeof tail ? html.size() - base : sizeof tail;
    std::memset(tail, 0, sizeof tail);
    std::memcpy(tail, html.data() + base, n);
    BlockMasks m = classify_block_portable(tail);
    if (html.size() - base < kBlockSize) {
      const std::uint64_t valid = (std::uint64_t{1} << (html.size() - base)) - 1;
      m.lt &= valid;
      m.gt &= valid;
      m.needle &= valid;
      m.marker &= valid;
      m.punct &= valid;
    }
    scanner.block(base, m);
  }
  return scanner.finish();
}

}  // namespace quorvel::gzh
