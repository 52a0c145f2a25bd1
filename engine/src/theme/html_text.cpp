/*
 * Escapes text for HTML, measures the escaped length without writing it, and fills numbered slots
 * in templates. With SSE2, append_escaped and escaped_size scan sixteen bytes at a time through
 * special_masks16; shorter texts and other builds go byte by byte through entity_of. Both routes
 * must agree on the same four characters and entity lengths, or the measured size no longer
 * matches the output.
 */
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "theme/templates.h"

namespace quorvel::theme {

namespace {

// The entity of a byte that needs one, or nothing.
std::string_view entity_of(char c) {
  switch (c) {
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return {};
  }
}

#if defined(__SSE2__)
// Bit k is set when byte k of the 16 at `p` is one of " & < >, in `quote`, `amp` and
// `angle` apart.
struct SpecialMasks {
  unsigned quote = 0;
  unsigned amp = 0;
  // Both < and > share this mask because their entities are equally long, which is all
  // escaped_size needs to know.
  unsigned angle = 0;
  unsigned any() const { return quote | amp | angle; }
};

// Reads sixteen bytes from p, which need not be aligned but must all lie inside the text.
SpecialMasks special_masks16(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const auto bits = [&](char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
  };
  return SpecialMasks{bits('"'), bits('&'), bits('<') | bits('>')};
}
#endif

}  // namespace

// Copies plain stretches whole and puts entities between them. The text must not point into out,
// since growing out could move its bytes.
void append_escaped(std::string& out, std::string_view text) {
  const char* data = text.data();
  const std::size_t n = text.size();
  std::size_t plain_from = 0;
  // Calls must come in rising order of position. For "a<b", the call at 1 writes "a" and "&lt;"
  // and moves plain_from to 2; the final append writes "b".
  const auto escape = [&](std::size_t at, std::string_view entity) {
    out.append(data + plain_from, at - plain_from);
    out.append(entity);
    plain_from = at + 1;
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time; the bytes that need an entity from their mask.
  for (; n - i >= 16; i += 16) {
    // m &= m - 1 clears the lowest set bit, so positions come out in rising order, as escape
    // needs.
    for (unsigned m = special_masks16(data + i).any(); m != 0; m &= m - 1) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(m));
      escape(at, entity_of(data[at]));
    }
  }
  // The last bytes from the sixteen that end the text, without the ones already seen.
  if (i < n && n >= 16) {
    const std::size_t last = n - 16;
    // For n = 20 and i = 16, last is 4 and the shift is 12, so only bits 12 to 15 remain, which
    // are bytes 16 to 19. Without the shift, bytes 4 to 15 would be escaped twice.
    for (unsigned m = special_masks16(data + last).any() & (0xFFFFu << (i - last)); m != 0;
         m &= m - 1) {
      const std::size_t at = last + static_cast<std::size_t>(std::countr_zero(m));
      escape(at, entity_of(data[at]));
    }
    i = n;
  }
#endif
  for (; i < n; ++i) {
    const std::string_view entity = entity_of(data[i]);
    if (!entity.empty()) escape(i, entity);
  }
  out.append(data + plain_from, n - plain_from);
}

// Gives the exact number of bytes append_escaped would add: "a<b&" is 4 + 3 + 4 = 11.
std::size_t escaped_size(std::string_view text) {
  const char* data = text.data();
  const std::size_t n = text.size();
  std::size_t size = n;
  std::size_t i = 0;
#if defined(__SSE2__)
  const auto add = [&](const SpecialMasks& m, unsigned keep) {
    // Each factor is the entity's length less the one byte it replaces, as &quot; has six
    // characters.
    size += 5 * static_cast<std::size_t>(std::popcount(m.quote & keep)) +
            4 * static_cast<std::size_t>(std::popcount(m.amp & keep)) +
            3 * static_cast<std::size_t>(std::popcount(m.angle & keep));
  };
  for (; n - i >= 16; i += 16) {
    const SpecialMasks m = special_masks16(data + i);
    if (m.any() != 0) add(m, 0xFFFFu);
  }
  // The last bytes from the sixteen that end the text, without the ones already counted.
  if (i < n && n >= 16) {
    const std::size_t last = n - 16;
    add(special_masks16(data + last), 0xFFFFu << (i - last));
    i = n;
  }
#endif
  for (; i < n; ++i) {
    const std::string_view entity = entity_of(data[i]);
    if (!entity.empty()) size += entity.size() - 1;
  }
  return size;
}

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

void append_leaf_run(std::string& out, std::string_view text) {
  out.append("<span leaf=\"\">");
  append_escaped(out, text);
  out.append("</span>");
}

std::string leaf_run(std::string_view text) {
  std::string out;
  // 21 is the length of the opening and closing span tags together.
  out.reserve(text.size() + 21);
  append_leaf_run(out, text);
  return out;
}

// Replaces {N} with argument N, unescaped. Inserted arguments are not searched for slots.
void append_template(std::string& out, std::string_view tmpl,
                     std::initializer_list<std::string_view> args) {
  std::size_t i = 0;
  while (i < tmpl.size()) {
    const std::size_t open = tmpl.find('{', i);
    if (open == std::string_view::npos) {
      out.append(tmpl, i, std::string_view::npos);
      return;
    }
    out.append(tmpl, i, open - i);
    std::size_t j = open + 1;
    std::size_t index = 0;
    // Accepts at most four digits, which keeps index small.
    while (j < tmpl.size() && tmpl[j] >= '0' && tmpl[j] <= '9' && j - open <= 4) {
      index = index * 10 + static_cast<std::size_t>(tmpl[j] - '0');
      ++j;
    }
    if (j > open + 1 && j < tmpl.size() && tmpl[j] == '}' && index < args.size()) {
      out.append(args.begin()[index]);
      i = j + 1;
    } else {
      // Not a usable slot, so the brace is kept as text and the search resumes right after it:
      // "{{0}" gives "{" and then argument 0.
      out.push_back('{');
      i = open + 1;
    }
  }
}

}  // namespace quorvel::theme
