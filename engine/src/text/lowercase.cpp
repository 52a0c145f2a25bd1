/*
 * Lower-cases UTF-8 by splitting it into ASCII runs, changed byte by byte, and non-ASCII runs,
 * which go through UTF-16 to ICU and back. The output is built in input order, and its length in
 * bytes can differ from the input's.
 */
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <vector>

#include "text/text.h"

namespace quorvel::text {
namespace {

// Full lower-casing of a run of non-ASCII text through ICU (root locale).
void append_lower_non_ascii(std::string& out, std::string_view run) {
  std::vector<UChar> src;
  src.reserve(run.size());
  std::size_t pos = 0;
  while (pos < run.size()) {
    const char32_t cp = next_code_point(run, pos);
    if (cp >= 0x10000) {
      // 0xD7C0 is 0xD800 less 0x10000 >> 10, so the offset needs no separate subtraction: U+1F600
      // gives 0xD83D and 0xDE00.
      src.push_back(static_cast<UChar>(0xD7C0 + (cp >> 10)));
      src.push_back(static_cast<UChar>(0xDC00 | (cp & 0x3FF)));
    } else {
      src.push_back(static_cast<UChar>(cp));
    }
  }
  std::vector<UChar> dst(src.size() * 3 + 4);
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = u_strToLower(dst.data(), static_cast<int32_t>(dst.size()), src.data(),
                           static_cast<int32_t>(src.size()), "", &status);
  // ICU returns the full length it needs even when the buffer is too small, so one retry at that
  // size is enough.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    dst.resize(static_cast<std::size_t>(n));
    status = U_ZERO_ERROR;
    n = u_strToLower(dst.data(), n, src.data(), static_cast<int32_t>(src.size()), "", &status);
  }
  // A run that ICU cannot convert keeps its original bytes instead of being lost.
  if (U_FAILURE(status)) {
    out.append(run);
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    char32_t cp = dst[static_cast<std::size_t>(i)];
    if (U16_IS_LEAD(cp) && i + 1 < n && U16_IS_TRAIL(dst[static_cast<std::size_t>(i) + 1])) {
      cp = U16_GET_SUPPLEMENTARY(cp, dst[static_cast<std::size_t>(i) + 1]);
      ++i;
    }
    append_utf8(out, cp);
  }
}

}  // namespace

std::string to_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    while (pos < s.size() && static_cast<unsigned char>(s[pos]) < 0x80) {
      const char c = s[pos++];
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    const std::size_t start = pos;
    while (pos < s.size() && static_cast<unsigned char>(s[pos]) >= 0x80) ++pos;
    if (pos > start) append_lower_non_ascii(out, s.substr(start, pos - start));
  }
  return out;
}

}  // namespace quorvel::text
