/*
 * Reads JSON text into a tree of JsonValue in one pass from left to right, and looks up object
 * members by key. parse_json checks the length, sets up a Parser and calls value(), which picks a
 * reader by the first byte; object() and array() call value() again for their contents. The
 * readers share `pos`: on success it is left just past what was read. A failure is recorded
 * through fail() and travels up as false, so a caller has to return at once, and the partly built
 * value is dropped.
 */
#include <bit>
#include <charconv>
#include <cmath>
#include <deque>
#include <iterator>
#include <utility>
#include <vector>

#include "commands/json_value.h"
#include "commands/utf8_scan.h"
#include "commands/utf8_validate.h"

namespace quorvel::commands {

namespace {

// Writes one code point as one to four bytes, e.g. U+20AC as E2 82 AC. It checks nothing, so
// escape() has to keep lone surrogates out before calling it.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Strict RFC 8259 reader. Recursion is bounded by kMaxJsonDepth, value records by a byte
// budget. Messages name the position and the reason, never the text that was read.
struct Parser {
  std::string_view in;
  std::size_t pos = 0;
  JsonError reason_kind = JsonError::None;
  std::string reason;
  std::size_t reason_pos = 0;
  // The whole text is known to be well-formed UTF-8: strings need no check of their own.
  bool utf8_checked = false;
  // What is left of json_record_budget for the whole text; it only shrinks, and closing a
  // container gives nothing back.
  std::size_t record_bytes_left = 0;
  // Elements of the open containers, in blocks that never move: a container moves its own
  // into a vector of exact size when it closes, so records are not held twice in growing
  // vectors.
  std::deque<JsonValue> open_items;
  // Nested objects share this as one stack: each remembers the size at its start and owns what
  // lies above it.
  std::deque<JsonMember> open_members;

  // Keeps the first failure, which is the innermost one, and drops later ones. Returning false
  // lets a reader end with `return fail(...)`.
  bool fail(std::string why, std::size_t at, JsonError kind = JsonError::Syntax) {
    if (reason_kind == JsonError::None) {
      reason_kind = kind;
      reason = std::move(why);
      reason_pos = at;
    }
    return false;
  }
  // Compares before it subtracts, as the unsigned count would otherwise wrap to a huge budget.
  bool charge(std::size_t record_bytes) {
    if (record_bytes_left < record_bytes) {
      return fail("JSON text of " + std::to_string(in.size()) +
                      " bytes holds more values than its size allows (records above " +
                      std::to_string(json_record_budget(in.size())) + " bytes)",
                  pos, JsonError::TooManyValues);
    }
    record_bytes_left -= record_bytes;
    return true;
  }
  bool at_end() const { return pos >= in.size(); }
  void skip_white_space() {
    while (pos < in.size()) {
      const char c = in[pos];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos;
    }
  }

  // `depth` is the number of containers already open around this value, 0 for the outermost.
  bool value(JsonValue& out, std::size_t depth) {
    if (!charge(sizeof(JsonValue))) return false;
    skip_white_space();
    if (at_end()) return fail("unexpected end of input; expected a value", pos);
    // `at` is stored in 32 bits, so an offset from kNoSourceOffset up becomes that marker rather
    // than being cut to a wrong position.
    out.at = pos < kNoSourceOffset ? static_cast<std::uint32_t>(pos) : kNoSourceOffset;
    switch (in[pos]) {
      case '{': return object(out, depth);
      case '[': return array(out, depth);
      case '"': out.kind = JsonValue::Kind::String; return string(out.text);
      case 't': return literal("true", out, JsonValue::Kind::Boolean, true);
      case 'f': return literal("false", out, JsonValue::Kind::Boolean, false);
      case 'n': return literal("null", out, JsonValue::Kind::Null, false);
      default:
        if (in[pos] == '-' || is_digit(in[pos])) return number(out);
        return fail("unexpected character; expected a value", pos);
    }
  }

  bool literal(std::string_view word, JsonValue& out, JsonValue::Kind kind, bool flag) {
    // substr is cut short at the end of the text, so "tru" fails instead of reading past it. The
    // byte after the word is not checked here: in "truex" the caller stops at the x.
    if (in.substr(pos, word.size()) != word) return fail("invalid literal", pos);
    pos += word.size();
    out.kind = kind;
    out.boolean = flag;
    return true;
  }

  bool open_container(std::size_t depth) {
    // The outermost container has depth 0, so exactly kMaxJsonDepth nested ones pass; with a limit
    // of 2, [[]] would be read and [[[]]] refused.
    if (depth >= kMaxJsonDepth) {
      return fail("JSON nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels", pos,
                  JsonError::TooDeep);
    }
    ++pos;
    return true;
  }

  bool object(JsonValue& out, std::size_t depth) {
    if (!open_container(depth)) return false;
    out.kind = JsonValue::Kind::Object;
    skip_white_space();
    if (!at_end() && in[pos] == '}') {
      ++pos;
      return true;
    }
    const std::size_t first = open_members.size();
    for (;;) {
      skip_white_space();
      if (at_end()) return fail("unexpected end of input; expected a string key", pos);
      if (in[pos] != '"') return fail("unexpected character; expected a string key", pos);
      // value() charges for the JsonValue inside the member, so only the rest of the record is
      // charged here.
      if (!charge(sizeof(JsonMember) - sizeof(JsonValue))) return false;
      JsonMember member;
      if (!string(member.key)) return false;
      skip_white_space();
      if (at_end()) return fail("unexpected end of input; expected ':'", pos);
      if (in[pos] != ':') return fail("unexpected character; expected ':'", pos);
      ++pos;
      if (!value(member.value, depth + 1)) return false;
      // Pushed only after its value is complete: an inner object has by then closed and taken its
      // members off, so this object's members lie side by side from `first`. In {"a":{"b":1}} both
      // objects have `first` 0; b is pushed and removed, then a takes index 0.
      open_members.push_back(std::move(member));
      skip_white_space();
      if (at_end()) return fail("unexpected end of input; expected ',' or '}'", pos);
      // After a comma the loop wants a key again, so {"a":1,} fails at the brace.
      if (in[pos] == ',') {
        ++pos;
        continue;
      }
      if (in[pos] == '}') {
        ++pos;
        close(open_members, first, out.members);
        return true;
      }
      return fail("unexpected character; expected ',' or '}'", pos);
    }
  }

  // Moves the elements from `first` on into `out` and cuts the deque back, leaving those of the
  // outer containers in place. Random-access iterators let assign() know the exact count
  // beforehand.
  template <typename T>
  static void close(std::deque<T>& open, std::size_t first, std::vector<T>& out) {
    out.assign(std::make_move_iterator(open.begin() + static_cast<std::ptrdiff_t>(first)),
               std::make_move_iterator(open.end()));
    open.resize(first);
  }

  bool array(JsonValue& out, std::size_t depth) {
    if (!open_container(depth)) return false;
    out.kind = JsonValue::Kind::Array;
    skip_white_space();
    if (!at_end() && in[pos] == ']') {
      ++pos;
      return true;
    }
    const std::size_t first = open_items.size();
    for (;;) {
      JsonValue item;
      // A bracket right after a comma reaches value() and is refused there, so [1,] is an error.
      if (!value(item, depth + 1)) return false;
      open_items.push_back(std::move(item));
      skip_white_space();
      if (at_end()) return fail("unexpected end of input; expected ',' or ']'", pos);
      if (in[pos] == ',') {
        ++pos;
        continue;
      }
      if (in[pos] == ']') {
        ++pos;
        close(open_items, first, out.items);
        return true;
      }
      return fail("unexpected character; expected ',' or ']'", pos);
    }
  }

  // Reads four hex digits into one UTF-16 unit, e.g. 00e9 into 0xE9. On failure neither `pos` nor
  // `out` changes.
  bool hex4(char32_t& out) {
    if (in.size() - pos < 4)
      return fail("invalid string: '\\u' must be followed by 4 hex digits", pos);
    char32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = in[pos + i];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<char32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<char32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<char32_t>(c - 'A' + 10);
      else
        return fail("invalid string: '\\u' must be followed by 4 hex digits", pos);
    }
    pos += 4;
    out = v;
    return true;
  }

  bool escape(std::string& out) {
    const std::size_t start = pos;  // at the backslash
    ++pos;
    if (at_end()) return fail("unexpected end of input in a string", pos);
    const char c = in[pos++];
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return fail("invalid string: invalid escape", start);
    }
    char32_t cp = 0;
    if (!hex4(cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return fail("invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF", start);
    }
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      char32_t low = 0;
      if (in.substr(pos, 2) != "\\u" || (pos += 2, !hex4(low)) || low < 0xDC00 || low > 0xDFFF) {
        // hex4 may have recorded its own reason, and fail() keeps the first one; clearing it lets
        // this message, which points at the backslash of the first half, take over.
        reason_kind = JsonError::None;
        return fail("invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF",
                    start);
      }
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(out, cp);
    return true;
  }

  // Bytes from `from` to the closing quote of the string, escapes included.
  std::size_t raw_string_length(std::size_t from) const {
    std::size_t i = from;
    // An escape may step past the block, and past the end when the text ends in a backslash.
    while (i < in.size() && in.size() - i >= 16) {
      unsigned mask = json_escape_mask16(in.data() + i);
      while (mask != 0) {
        const std::size_t j = i + static_cast<std::size_t>(std::countr_zero(mask));
        if (in[j] == '"') return j - from;
        if (in[j] == '\\') {  // skip the escaped byte
          const std::size_t next = j + 2;
          if (next >= i + 16) {
            i = next;
            goto next_block;
          }
          mask &= ~((2u << (next - i)) - 1u);
          continue;
        }
        mask &= mask - 1;
      }
      i += 16;
    next_block:;
    }
    // Also reached when fewer than 16 bytes remain, which are not searched: the rest of the text
    // is then an upper bound, enough for a caller that only reserves with it.
    return in.size() - from;
  }

  bool string(std::string& out) {
    ++pos;  // the opening quote
    // Start of the plain bytes not yet copied: they are appended in one piece at an escape or the
    // closing quote, so `run` has to move past each escape.
    std::size_t run = pos;
    // A long string is sized once instead of growing step by step (escapes only shorten it).
    if (in.size() - pos >= 64) out.reserve(raw_string_length(pos));
    for (;;) {
      // Skip plain ASCII 16 bytes at a time.
      while (in.size() - pos >= 16) {
        const unsigned stop = json_escape_mask16(in.data() + pos) |
                              (utf8_checked ? 0u : high_mask16(in.data() + pos));
        if (stop != 0) {
          pos += static_cast<std::size_t>(std::countr_zero(stop));
          break;
        }
        pos += 16;
      }
      if (at_end()) return fail("unexpected end of input in a string", pos);
      const unsigned char c = static_cast<unsigned char>(in[pos]);
      if (c == '"') {
        out.append(in.data() + run, pos - run);
        ++pos;
        return true;
      }
      if (c == '\\') {
        out.append(in.data() + run, pos - run);
        if (!escape(out)) return false;
        run = pos;
        continue;
      }
      if (c < 0x20) return fail("invalid string: control characters must be escaped", pos);
      if (c < 0x80 || utf8_checked) {
        ++pos;
      } else if (!check_utf8_run(in, pos)) {
        return fail("invalid string: ill-formed UTF-8 byte", pos);
      }
    }
  }

  // The span is checked against the JSON grammar first, because from_chars alone would also take
  // forms such as 01 or 1. with nothing after the point; only then is it converted.
  bool number(JsonValue& out) {
    const std::size_t start = pos;
    if (in[pos] == '-') ++pos;
    if (at_end() || !is_digit(in[pos])) return fail("invalid number", start);
    std::size_t int_digits = 0;
    if (in[pos] == '0') {
      ++pos;
    } else {
      while (!at_end() && is_digit(in[pos])) {
        ++pos;
        ++int_digits;
      }
    }
    bool is_float = false;
    std::size_t leading_fraction_zeros = 0;
    if (!at_end() && in[pos] == '.') {
      is_float = true;
      ++pos;
      if (at_end() || !is_digit(in[pos])) return fail("invalid number", start);
      bool nonzero_seen = false;
      while (!at_end() && is_digit(in[pos])) {
        if (in[pos] != '0') nonzero_seen = true;
        // Counts only the zeros before the first other digit: 0.0012 gives 2.
        if (!nonzero_seen) ++leading_fraction_zeros;
        ++pos;
      }
    }
    long long exponent = 0;
    if (!at_end() && (in[pos] == 'e' || in[pos] == 'E')) {
      is_float = true;
      ++pos;
      bool negative = false;
      if (!at_end() && (in[pos] == '+' || in[pos] == '-')) negative = in[pos++] == '-';
      if (at_end() || !is_digit(in[pos])) return fail("invalid number", start);
      while (!at_end() && is_digit(in[pos])) {
        // Once the exponent reaches a million, further digits are ignored, so it stays below
        // 10,000,000 and cannot overflow.
        if (exponent < 1'000'000) exponent = exponent * 10 + (in[pos] - '0');
        ++pos;
      }
      if (negative) exponent = -exponent;
    }
    const char* first = in.data() + start;
    const char* last = in.data() + pos;
    if (!is_float) {
      if (*first == '-') {
        std::int64_t v = 0;
        if (std::from_chars(first, last, v).ec == std::errc()) {
          out.kind = v < 0 ? JsonValue::Kind::Signed : JsonValue::Kind::Unsigned;
          out.signed_value = v;
          out.unsigned_value = 0;
          return true;
        }
      } else {
        std::uint64_t v = 0;
        if (std::from_chars(first, last, v).ec == std::errc()) {
          out.kind = JsonValue::Kind::Unsigned;
          out.unsigned_value = v;
          return true;
        }
      }
      // Beyond 64 bits: read as a floating-point number.
    }
    double d = 0.0;
    const auto [ptr, ec] = std::from_chars(first, last, d);
    if (ec == std::errc::result_out_of_range) {
      // Rough decimal magnitude: overflow is refused, underflow reads as zero.
      const long long magnitude =
          exponent + (int_digits > 0 ? static_cast<long long>(int_digits)
                                     : -static_cast<long long>(leading_fraction_zeros));
      // from_chars reports both directions with the same error. 1e400 has magnitude 400 + 1 and is
      // refused; 1e-400 has -400 + 1 and becomes a zero that keeps its sign.
      if (magnitude > 0) return fail("number out of range", start);
      d = *first == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc() || ptr != last) {
      return fail("invalid number", start);
    }
    out.kind = JsonValue::Kind::Float;
    out.float_value = d;
    // The source spelling is kept as well, since the double may be rounded, as for integers beyond
    // 64 bits.
    out.text.assign(first, last);
    return true;
  }

  std::string message() const {
    return "parse error at " + json_text_position(in, reason_pos) + ": " + reason;
  }
};

}  // namespace

std::string json_text_position(std::string_view text, std::size_t at) {
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(at - line_start + 1);
}

// Searches from the back so that the last of several equal keys wins: {"a":1,"a":2} gives 2. The
// pointer leads into `object`; null means no such key or not an object.
const JsonValue* find_last_member(const JsonValue& object, std::string_view key) {
  if (object.kind != JsonValue::Kind::Object) return nullptr;
  for (auto it = object.members.rbegin(); it != object.members.rend(); ++it) {
    if (it->key == key) return &it->value;
  }
  return nullptr;
}

JsonValue* find_last_member(JsonValue& object, std::string_view key) {
  return const_cast<JsonValue*>(find_last_member(static_cast<const JsonValue&>(object), key));
}

JsonParseResult parse_json(std::string_view text, std::size_t max_bytes) {
  JsonParseResult result;
  if (text.size() > max_bytes) {
    result.kind = JsonError::TooLong;
    result.error = "JSON text of " + std::to_string(text.size()) + " bytes exceeds the limit of " +
                   std::to_string(max_bytes) + " bytes";
    return result;
  }
  Parser parser;
  parser.in = text;
  // Done once for the whole text so that string() need not check each string. Ill-formed text is
  // not refused here but left to the readers, which can name the position.
  parser.utf8_checked = is_well_formed_utf8_text(text);
  parser.record_bytes_left = json_record_budget(text.size());
  JsonValue value;
  bool ok = false;
  try {
    ok = parser.value(value, 0);
    if (ok) {
      parser.skip_white_space();
      // value() stops after one value, so anything but white space behind it, as in "1 2", is
      // refused here.
      if (!parser.at_end()) ok = parser.fail("unexpected content after the JSON value", parser.pos);
    }
  } catch (const std::bad_alloc&) {
    result.kind = JsonError::OutOfMemory;
    result.error = "JSON text too large to read";
    return result;
  }
  if (!ok) {
    result.kind = parser.reason_kind;
    result.error = parser.message();
    return result;
  }
  result.value = std::move(value);
  return result;
}

}  // namespace quorvel::commands
