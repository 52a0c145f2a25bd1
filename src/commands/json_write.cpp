#include "commands/json_write.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "commands/utf8_scan.h"
#include "commands/utf8_validate.h"

#include "text/text.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUORVEL_JSON_AVX2 1
#include <immintrin.h>
#endif

namespace quorvel::commands {

namespace {

constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                       '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The escape sequence of an ASCII byte that cannot stand as itself, or nothing.
std::string_view short_escape(unsigned char c) {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\b': return "\\b";
    case '\f': return "\\f";
    default: return {};
  }
}

std::size_t escape_length(unsigned char c) { return short_escape(c).empty() ? 6 : 2; }

// Writes the escape of `c` so that it ends at `end`; returns its start.
char* write_escape_before(char* end, unsigned char c) {
  if (c == '"') {
    end[-2] = '\\';
    end[-1] = '"';
    return end - 2;
  }
  const std::string_view e = short_escape(c);
  if (!e.empty()) {
    std::memcpy(end - e.size(), e.data(), e.size());
    return end - e.size();
  }
  char* p = end - 6;
  p[0] = '\\';
  p[1] = 'u';
  p[2] = '0';
  p[3] = '0';
  p[4] = kHex[c >> 4];
  p[5] = kHex[c & 0x0F];
  return p;
}

void append_escape(char*& p, unsigned char c) {
  p = write_escape_before(p + escape_length(c), c) + escape_length(c);
}

// One pass over the text: whether it is well-formed UTF-8 and, if so, how many bytes the
// escapes add.
struct JsonTextScan {
  bool well_formed = true;
  std::size_t growth = 0;
};

// How many of the controls flagged in `controls` (bit k: byte k of `block`) have no short
// escape.
std::size_t long_controls_in(const char* block, std::uint32_t controls) {
  std::size_t count = 0;
  for (; controls != 0; controls &= controls - 1) {
    const auto c = static_cast<unsigned char>(block[std::countr_zero(controls)]);
    if (short_escape(c).empty()) ++count;
  }
  return count;
}

// Bit k is set when byte k of the 64 at `p` needs an escape.
std::uint64_t escape_mask64(const char* p) {
  std::uint64_t mask = 0;
  for (unsigned k = 0; k < 4; ++k) {
    mask |= std::uint64_t{json_escape_mask16(p + 16 * k)} << (16 * k);
  }
  return mask;
}

#if defined(QUORVEL_JSON_AVX2)

__attribute__((target("avx2"))) inline __m256i control_bytes(__m256i v) {
  return _mm256_cmpeq_epi8(_mm256_min_epu8(v, _mm256_set1_epi8(0x1F)), v);
}

__attribute__((target("avx2"))) inline __m256i escaped_bytes(__m256i v) {
  return _mm256_or_si256(control_bytes(v),
                         _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('"')),
                                         _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\\'))));
}

__attribute__((target("avx2"))) std::uint64_t escape_mask64_avx2(const char* p) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(escaped_bytes(low))) |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(escaped_bytes(high)))} << 32;
}

// escape_growth's counts over the whole 32-byte blocks of data[0, n); returns where they end.
__attribute__((target("avx2"))) std::size_t count_escapes_avx2(const char* data, std::size_t n,
                                                               std::size_t& escapes,
                                                               std::size_t& long_controls) {
  // Byte-wide counters, added up before any of them can wrap.
  const __m256i zero = _mm256_setzero_si256();
  std::size_t i = 0;
  while (n - i >= 32) {
    __m256i counts = zero;
    const std::size_t end = i + 32 * std::min<std::size_t>((n - i) / 32, 255);
    for (; i < end; i += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
      counts = _mm256_sub_epi8(counts, escaped_bytes(v));
      if (const auto controls =
              static_cast<std::uint32_t>(_mm256_movemask_epi8(control_bytes(v)))) {
        long_controls += long_controls_in(data + i, controls);
      }
    }
    // Four sums of eight counters, each below 2^16.
    const __m256i sums = _mm256_sad_epu8(counts, zero);
    const __m128i pairs =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    escapes += static_cast<std::size_t>(_mm_cvtsi128_si64(pairs)) +
               static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(pairs, pairs)));
  }
  return i;
}

#endif

// How many bytes the escapes of well-formed text add: one per byte that needs an escape, four
// more per control without a short escape.
std::size_t escape_growth(std::string_view text) {
  std::size_t escapes = 0;
  std::size_t long_controls = 0;
  const char* data = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
#if defined(QUORVEL_JSON_AVX2)
  if (n >= 32 && text::cpu_runs_avx2()) i = count_escapes_avx2(data, n, escapes, long_controls);
#endif
  const auto count_long_controls = [&](const char* block, unsigned controls) {
    long_controls += long_controls_in(block, controls);
  };
#if defined(__SSE2__)
  // Byte-wide counters, added up before any of them can wrap.
  const __m128i zero = _mm_setzero_si128();
  while (n - i >= 16) {
    __m128i counts = zero;
    const std::size_t end = i + 16 * std::min<std::size_t>((n - i) / 16, 255);
    for (; i < end; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
      const __m128i special =
          _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                             _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
      counts = _mm_sub_epi8(counts, special);
      if (const auto controls = static_cast<unsigned>(_mm_movemask_epi8(control))) {
        count_long_controls(data + i, controls);
      }
    }
    // Two sums of eight counters, each below 2^16.
    const __m128i sums = _mm_sad_epu8(counts, zero);
    escapes += static_cast<std::size_t>(_mm_extract_epi16(sums, 0)) +
               static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
  }
#else
  for (; n - i >= 16; i += 16) {
    const unsigned found = json_escape_mask16(data + i);
    if (found == 0) continue;
    escapes += static_cast<std::size_t>(std::popcount(found));
    count_long_controls(data + i, control_mask16(data + i) & found);
  }
#endif
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (!needs_json_escape(c)) continue;
    ++escapes;
    if (short_escape(c).empty()) ++long_controls;
  }
  return escapes + 4 * long_controls;
}

JsonTextScan scan_json_text(std::string_view text) {
  JsonTextScan scan;
  scan.well_formed = is_well_formed_utf8_text(text);
  if (scan.well_formed) scan.growth = escape_growth(text);
  return scan;
}

// Copies `len` bytes from `src` up to `dst` > `src` (the ranges may overlap). Every load comes
// before any store that could reach its bytes.
void move_up(char* dst, const char* src, std::size_t len) {
  if (len >= 16) {
    char head[16];
    std::memcpy(head, src, 16);
    std::size_t rest = len;
    while (rest >= 16) {
      rest -= 16;
      char chunk[16];
      std::memcpy(chunk, src + rest, 16);
      std::memcpy(dst + rest, chunk, 16);
    }
    std::memcpy(dst, head, 16);
  } else if (len >= 8) {
    char a[8], b[8];
    std::memcpy(a, src, 8);
    std::memcpy(b, src + len - 8, 8);
    std::memcpy(dst + len - 8, b, 8);
    std::memcpy(dst, a, 8);
  } else if (len >= 4) {
    char a[4], b[4];
    std::memcpy(a, src, 4);
    std::memcpy(b, src + len - 4, 4);
    std::memcpy(dst + len - 4, b, 4);
    std::memcpy(dst, a, 4);
  } else {
    while (len > 0) {
      --len;
      dst[len] = src[len];
    }
  }
}

// While the output stays at least 64 bytes above the unplaced text d[0, src_end), the text is
// taken 64 bytes at a time: the piece above each byte that needs an escape, highest first, is
// stored as the 64 bytes that end it. The bytes stored below the piece are output that lower
// bytes overwrite later; the unplaced text below stays intact. `Mask` gives the 64-byte mask.
template <std::uint64_t (*Mask)(const char*)>
inline void place_windows(char* d, std::size_t& src_end, char*& dst_end) {
  for (bool room = true; room && src_end >= 128;) {
    const std::size_t window = src_end - 64;
    std::uint64_t mask = Mask(d + window);
    for (;;) {
      if (static_cast<std::size_t>(dst_end - (d + src_end)) < 64) {
        room = false;
        break;
      }
      std::memcpy(dst_end - 64, d + src_end - 64, 64);
      if (mask == 0) {
        dst_end -= src_end - window;
        src_end = window;
        break;
      }
      const unsigned high = static_cast<unsigned>(std::bit_width(mask)) - 1u;
      const std::size_t special = window + high;
      dst_end = write_escape_before(dst_end - (src_end - special - 1),
                                    static_cast<unsigned char>(d[special]));
      src_end = special;
      mask &= ~(std::uint64_t{1} << high);
    }
  }
}

using PlaceWindows = void (*)(char*, std::size_t&, char*&);

void place_windows_portable(char* d, std::size_t& src_end, char*& dst_end) {
  place_windows<escape_mask64>(d, src_end, dst_end);
}

#if defined(QUORVEL_JSON_AVX2)
// The same loop built for AVX2 throughout, the mask and the 64-byte copies inlined.
__attribute__((target("avx2"), flatten)) void place_windows_avx2(char* d, std::size_t& src_end,
                                                                 char*& dst_end) {
  place_windows<escape_mask64_avx2>(d, src_end, dst_end);
}
#endif

PlaceWindows place_windows_form() {
#if defined(QUORVEL_JSON_AVX2)
  if (text::cpu_runs_avx2()) return place_windows_avx2;
#endif
  return place_windows_portable;
}

// Rewrites well-formed text, in its own buffer, as prefix + JSON string + suffix. The text is
// moved towards the end from the back, so each byte moves once and the buffer is reused.
void escape_in_place(std::string& text, std::size_t growth, std::string_view prefix,
                     std::string_view suffix) {
  const std::size_t n = text.size();
  const std::size_t lead = prefix.size() + 1;  // prefix and the opening quote
  text.resize(lead + n + growth + 1 + suffix.size());
  char* d = text.data();
  std::size_t src_end = n;                // bytes [0, src_end) are still to be placed
  char* dst_end = d + lead + n + growth;  // where they end up
  const auto place = [&](std::size_t special) {
    const unsigned char c = static_cast<unsigned char>(d[special]);
    const std::size_t run = src_end - special - 1;
    char* to = dst_end - run;
    const char* from = d + special + 1;
    const std::size_t gap = static_cast<std::size_t>(to - from);
    if (gap >= 32 && special >= 16) {
      // Far enough apart: copy whole 16-byte chunks from the top down. The lowest chunk may
      // reach below the run, into output that lower bytes overwrite later and source bytes that
      // are still intact.
      std::size_t k = run;
      while (k > 16) {
        k -= 16;
        std::memcpy(to + k, from + k, 16);
      }
      if (k != 0) {
        char chunk[16];
        std::memcpy(chunk, from + k - 16, 16);
        std::memcpy(to + k - 16, chunk, 16);
      }
    } else {
      move_up(to, from, run);
    }
    dst_end = write_escape_before(to, c);
    src_end = special;
  };
  place_windows_form()(d, src_end, dst_end);
  // While the output stays at least 16 bytes above the unplaced text, each step stores the 16
  // bytes that end the unplaced text where they end up, then writes the escape of the highest
  // byte among them that needs one. The bytes stored below that escape are overwritten later.
  while (src_end >= 16 && static_cast<std::size_t>(dst_end - (d + src_end)) >= 16) {
    const char* from = d + src_end - 16;
    const unsigned mask = json_escape_mask16(from);
    std::memcpy(dst_end - 16, from, 16);
    if (mask == 0) {
      src_end -= 16;
      dst_end -= 16;
      continue;
    }
    const unsigned high = static_cast<unsigned>(std::bit_width(mask)) - 1u;
    const unsigned char c = static_cast<unsigned char>(from[high]);
    dst_end = write_escape_before(dst_end - (15 - high), c);
    src_end -= 16 - high;
  }
  // The rest, near the start of the buffer or where the output has come close to the text.
  std::size_t i = src_end;
  for (; i >= 32; i -= 32) {
    std::uint32_t mask =
        json_escape_mask16(d + i - 32) | (std::uint32_t{json_escape_mask16(d + i - 16)} << 16);
    while (mask != 0) {
      const unsigned high = static_cast<unsigned>(std::bit_width(mask)) - 1u;
      place(i - 32 + high);
      mask &= ~(std::uint32_t{1} << high);
    }
  }
  while (i > 0) {
    --i;
    if (needs_json_escape(static_cast<unsigned char>(d[i]))) place(i);
  }
  std::memmove(d + lead, d, src_end);
  std::memcpy(d, prefix.data(), prefix.size());
  d[prefix.size()] = '"';
  char* tail = d + lead + n + growth;
  *tail++ = '"';
  if (!suffix.empty()) std::memcpy(tail, suffix.data(), suffix.size());
}

// Well-formed UTF-8: copies the runs between the bytes that need an escape.
void append_valid_json_string(std::string& out, std::string_view text, std::size_t growth) {
  const std::size_t start = out.size();
  out.resize(start + text.size() + growth + 2);
  char* p = out.data() + start;
  *p++ = '"';
  const char* data = text.data();
  const std::size_t n = text.size();
  std::size_t run = 0;
  const auto flush = [&](std::size_t end) {
    if (end != run) std::memcpy(p, data + run, end - run);
    p += end - run;
  };
  std::size_t i = 0;
  for (; n - i >= 16; i += 16) {
    unsigned mask = json_escape_mask16(data + i);
    while (mask != 0) {
      const std::size_t j = i + static_cast<std::size_t>(std::countr_zero(mask));
      flush(j);
      append_escape(p, static_cast<unsigned char>(data[j]));
      run = j + 1;
      mask &= mask - 1;
    }
  }
  for (; i < n; ++i) {
    if (!needs_json_escape(static_cast<unsigned char>(data[i]))) continue;
    flush(i);
    append_escape(p, static_cast<unsigned char>(data[i]));
    run = i + 1;
  }
  flush(n);
  *p = '"';
}

// Ill-formed UTF-8: byte by byte, each ill-formed byte written as U+FFFD.
void append_repaired_json_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0;
  char escape[6];
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t len = utf8_sequence_length(text, i);
      if (len == 0) {
        out += kReplacement;
        ++i;
      } else {
        out.append(text.data() + i, len);
        i += len;
      }
      continue;
    }
    if (needs_json_escape(c)) {
      char* p = escape;
      append_escape(p, c);
      out.append(escape, static_cast<std::size_t>(p - escape));
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  out += '"';
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  const JsonTextScan scan = scan_json_text(text);
  if (scan.well_formed) {
    append_valid_json_string(out, text, scan.growth);
  } else {
    append_repaired_json_string(out, text);
  }
}

void append_json_string_array(std::string& out, const std::vector<std::string>& items) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += ',';
    append_json_string(out, items[i]);
  }
  out += ']';
}

namespace {

// Well-formed text as prefix + JSON string + suffix: in its own buffer when that has room,
// else copied once into a buffer of the final size (growing the old one would copy it first).
void place_json_string(std::string& text, std::size_t growth, std::string_view prefix,
                       std::string_view suffix) {
  const std::size_t size = prefix.size() + text.size() + growth + 2 + suffix.size();
  if (size <= text.capacity()) {
    escape_in_place(text, growth, prefix, suffix);
    return;
  }
  std::string out;
  out.reserve(size);
  out += prefix;
  append_valid_json_string(out, text, growth);
  out += suffix;
  text = std::move(out);
}

}  // namespace

void json_string_in_place(std::string& text, std::string_view prefix, std::string_view suffix) {
  const JsonTextScan scan = scan_json_text(text);
  if (scan.well_formed) {
    place_json_string(text, scan.growth, prefix, suffix);
    return;
  }
  std::string out(prefix);
  append_repaired_json_string(out, text);
  out += suffix;
  text = std::move(out);
}

void well_formed_json_string_in_place(std::string& text, std::string_view prefix,
                                      std::string_view suffix) {
  place_json_string(text, escape_growth(text), prefix, suffix);
}

std::string json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

void append_json_value(std::string& out, const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::Null: out += "null"; break;
    case JsonValue::Kind::Boolean: out += value.boolean ? "true" : "false"; break;
    case JsonValue::Kind::Signed: out += std::to_string(value.signed_value); break;
    case JsonValue::Kind::Unsigned: out += std::to_string(value.unsigned_value); break;
    case JsonValue::Kind::Float: out += value.text; break;
    case JsonValue::Kind::String: append_json_string(out, value.text); break;
    case JsonValue::Kind::Array:
      out += '[';
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i != 0) out += ',';
        append_json_value(out, value.items[i]);
      }
      out += ']';
      break;
    case JsonValue::Kind::Object:
      out += '{';
      for (std::size_t i = 0; i < value.members.size(); ++i) {
        if (i != 0) out += ',';
        append_json_string(out, value.members[i].key);
        out += ':';
        append_json_value(out, value.members[i].value);
      }
      out += '}';
      break;
  }
}

JsonObjectWriter& JsonObjectWriter::key(std::string_view name) {
  if (!first) out += ',';
  first = false;
  append_json_string(out, name);
  out += ':';
  return *this;
}

JsonObjectWriter& JsonObjectWriter::string(std::string_view name, std::string_view value) {
  key(name);
  append_json_string(out, value);
  return *this;
}

JsonObjectWriter& JsonObjectWriter::strings(std::string_view name,
                                            const std::vector<std::string>& values) {
  key(name);
  append_json_string_array(out, values);
  return *this;
}

JsonObjectWriter& JsonObjectWriter::unsigned_number(std::string_view name, std::uint64_t value) {
  key(name);
  out += std::to_string(value);
  return *this;
}

JsonObjectWriter& JsonObjectWriter::boolean(std::string_view name, bool value) {
  key(name);
  out += value ? "true" : "false";
  return *this;
}

}  // namespace quorvel::commands
