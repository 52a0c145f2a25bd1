/*
 * Turns the bytes of a reply body into UTF-8 text. decode_body_text picks the decoder: a leading
 * byte-order mark first, then the encoding found for the label that charset_of cuts out of the
 * Content-Type, then plain UTF-8. Multi-byte encodings go through an ICU converter to UTF-16 and
 * from there to UTF-8; single-byte ones look up their upper 128 bytes in a table. When ICU cannot
 * open a converter or reports a failure, the multi-byte path reads the body as UTF-8, so the
 * caller gets text and not an error.
 */
#include "outbound/text_decode.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <array>
#include <memory>
#include <vector>

#include "outbound/ascii.h"
#include "outbound/encoding_labels.h"
#include "outbound/utf8_decode.h"
#include "text/text.h"

namespace quorvel::outbound {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

constexpr char32_t kReplacement = 0xFFFD;

// A sequence the converter cannot decode becomes U+FFFD, whatever the converter's own
// substitute is, unless it is a single byte that the encoding's fixes name.
void replace_undecodable(const void* context, UConverterToUnicodeArgs* args, const char* code_units,
                         int32_t length, UConverterCallbackReason reason, UErrorCode* status) {
  // ICU also calls back on reset, close and clone, whose reasons sort after UCNV_IRREGULAR; there
  // is nothing to substitute then, and the context is not touched.
  if (reason > UCNV_IRREGULAR) return;
  const auto* fixes = static_cast<const std::span<const ByteFix>*>(context);
  UChar out = static_cast<UChar>(kReplacement);
  if (length == 1) {
    for (const ByteFix& fix : *fixes) {
      if (fix.byte == static_cast<unsigned char>(code_units[0]))
        out = static_cast<UChar>(fix.code_point);
    }
  }
  *status = U_ZERO_ERROR;
  // With the error status cleared above, the converter carries on after the bad bytes instead of
  // stopping there.
  ucnv_cbToUWriteUChars(args, &out, 1, 0, status);
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// The converter keeps the pointer to the fixes, not a copy, so the span must outlive the
// conversion; both callers declare it before the converter.
Converter open_converter(const Encoding& encoding, const std::span<const ByteFix>* fixes) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(encoding.converter, &status));
  if (U_FAILURE(status)) return nullptr;
  ucnv_setToUCallBack(converter.get(), replace_undecodable, fixes, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

std::string decode_multi_byte(std::string_view body, const Encoding& encoding) {
  const std::span<const ByteFix> fixes = encoding.fixes;
  Converter converter = open_converter(encoding, &fixes);
  if (!converter) return utf8_with_replacement(body);
  // Two UTF-16 units for each byte plus 16 spare: a 3-byte body gets 22. Should that not be
  // enough, ICU reports an overflow and the UTF-8 fallback below takes over.
  std::vector<UChar> wide(body.size() * 2 + 16);
  UChar* target = wide.data();
  const char* source = body.data();
  UErrorCode status = U_ZERO_ERROR;
  ucnv_toUnicode(converter.get(), &target, wide.data() + wide.size(), &source,
                 body.data() + body.size(), nullptr, true, &status);
  if (U_FAILURE(status)) return utf8_with_replacement(body);
  const auto wide_length = static_cast<int32_t>(target - wide.data());
  // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its two
  // units. A buffer filled to the last byte, with no room for a terminator, is only a warning to
  // U_FAILURE.
  std::string out(static_cast<std::size_t>(wide_length) * 3, '\0');
  int32_t length = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, wide.data(),
                     wide_length, kReplacement, nullptr, &status);
  if (U_FAILURE(status)) return utf8_with_replacement(body);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// The code points of bytes 0x80 to 0xFF: the converter's, then the fixes over them.
std::array<char32_t, 128> upper_half(const Encoding& encoding) {
  std::array<char32_t, 128> table;
  table.fill(kReplacement);
  const std::span<const ByteFix> no_fixes;
  // The fixes are left out here and laid over the table at the end. If the converter cannot be
  // opened, the loop is skipped and the bytes without a fix stay U+FFFD.
  Converter converter = open_converter(encoding, &no_fixes);
  for (std::size_t i = 0; converter && i < table.size(); ++i) {
    const char byte = static_cast<char>(0x80 + i);
    UChar out[2];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter.get());
    const int32_t length = ucnv_toUChars(converter.get(), out, 2, &byte, 1, &status);
    if (U_SUCCESS(status) && length == 1) table[i] = out[0];
  }
  // Relies on the fixes naming only bytes from 0x80 up: 0x80 lands at index 0, 0xFF at 127.
  for (const ByteFix& fix : encoding.fixes) table[fix.byte - 0x80] = fix.code_point;
  return table;
}

std::string decode_single_byte(std::string_view body, const std::array<char32_t, 128>& upper) {
  std::string out;
  out.reserve(body.size());
  for (const char c : body) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      text::append_utf8(out, upper[byte - 0x80]);
    }
  }
  return out;
}

std::array<char32_t, 128> user_defined_upper_half() {
  std::array<char32_t, 128> table;
  // Byte 0x80 becomes U+F780 and byte 0xFF becomes U+F7FF.
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<char32_t>(0xF780 + i);
  return table;
}

std::string decode_as(std::string_view body, const Encoding& encoding) {
  switch (encoding.kind) {
    case EncodingKind::Utf8: return utf8_with_replacement(body);
    case EncodingKind::SingleByte: return decode_single_byte(body, upper_half(encoding));
    case EncodingKind::MultiByte: return decode_multi_byte(body, encoding);
    // A body of any length but zero collapses into a single U+FFFD.
    case EncodingKind::Replacement: return body.empty() ? std::string() : "\xEF\xBF\xBD";
    case EncodingKind::UserDefined: return decode_single_byte(body, user_defined_upper_half());
  }
  return utf8_with_replacement(body);
}

constexpr Encoding kUtf16Be{"UTF-16BE", EncodingKind::MultiByte, "UTF-16BE", {}};
constexpr Encoding kUtf16Le{"UTF-16LE", EncodingKind::MultiByte, "UTF-16LE", {}};

}  // namespace

std::string charset_of(std::string_view content_type) {
  std::size_t semicolon = content_type.find(';');
  while (semicolon != std::string_view::npos) {
    std::string_view rest = content_type.substr(semicolon + 1);
    const std::size_t next = rest.find(';');
    std::string_view param = trim(rest.substr(0, next));
    const std::size_t equals = param.find('=');
    if (equals != std::string_view::npos &&
        ascii_lowered(trim(param.substr(0, equals))) == "charset") {
      std::string_view value = trim(param.substr(equals + 1));
      // The size check keeps a lone quote from counting as both the opening and the closing one.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      return std::string(value);
    }
    // `next` counts from just after the current semicolon: in "a;b;charset=x" the semicolon at 1
    // and a `next` of 1 give 3, the second semicolon.
    semicolon = next == std::string_view::npos ? next : semicolon + 1 + next;
  }
  return {};
}

std::string decode_body_text(std::string_view body, std::string_view content_type) {
  if (body.starts_with("\xEF\xBB\xBF")) return utf8_with_replacement(body.substr(3));
  if (body.starts_with("\xFE\xFF")) return decode_multi_byte(body.substr(2), kUtf16Be);
  if (body.starts_with("\xFF\xFE")) return decode_multi_byte(body.substr(2), kUtf16Le);
  const std::optional<Encoding> encoding = encoding_for_label(charset_of(content_type));
  if (!encoding) return utf8_with_replacement(body);
  return decode_as(body, *encoding);
}

}  // namespace quorvel::outbound
