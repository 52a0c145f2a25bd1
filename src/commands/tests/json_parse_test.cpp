/*
 * Exercises the JSON reader, the JSON string and value writers and the UTF-8 validators directly,
 * without going through a command. Fixed examples pin down results, error kinds, messages and
 * positions, while loops over offsets and lengths aim at the block boundaries of the fast paths.
 * Where no expected value is written out, two implementations are compared with each other, or
 * text is written, parsed and written again. The pseudo-random inputs come from fixed seeds, so a
 * failing round can be repeated exactly. Limits on depth, text size and value count are each
 * tested for the error kind they produce.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/json_value.h"
#include "commands/json_write.h"
#include "commands/utf8_scan.h"
#include "commands/utf8_validate.h"

namespace quorvel::commands {
namespace {

// Yields exactly the given number of levels, in twice as many bytes: depth 3 is [[[]]].
std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// The parser itself neither merges nor refuses repeated keys; that is left to the code reading the
// members. A lookup for the last "a" therefore finds index 2, the string, and not the number at
// index 0.
TEST(JsonParse, KeepsDuplicateMembersInSourceOrder) {
  JsonParseResult parsed = parse_json(R"({"a":1,"b":2,"a":"x"})");
  ASSERT_TRUE(parsed.value) << parsed.error;
  // The assertion stops the test before the indexing below could run past the end.
  ASSERT_EQ(parsed.value->members.size(), 3u);
  EXPECT_EQ(parsed.value->members[0].key, "a");
  EXPECT_EQ(parsed.value->members[2].key, "a");
  const JsonValue* last = find_last_member(*parsed.value, "a");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->text, "x");
}

// The kind follows the spelling, not the value: a fraction or an exponent gives Float even when
// the number is whole, as in 22.0 and 1e2. Whole numbers are Signed when negative and Unsigned
// otherwise, up to 18446744073709551615, the largest 64-bit value. A Float also keeps its source
// text.
TEST(JsonParse, ReadsNumberKinds) {
  JsonParseResult parsed = parse_json(R"([-1, 0, 18446744073709551615, 22.0, 1e2])");
  ASSERT_TRUE(parsed.value) << parsed.error;
  const auto& items = parsed.value->items;
  EXPECT_EQ(items[0].kind, JsonValue::Kind::Signed);
  EXPECT_EQ(items[1].kind, JsonValue::Kind::Unsigned);
  EXPECT_EQ(items[2].unsigned_value, 18446744073709551615ull);
  EXPECT_EQ(items[3].kind, JsonValue::Kind::Float);
  EXPECT_EQ(items[3].text, "22.0");
  EXPECT_EQ(items[4].kind, JsonValue::Kind::Float);
}

// The limit itself is still accepted and one level more is refused. With 129 opening brackets in a
// row, the one at column 129 is the first too many.
TEST(JsonParse, NestingLimit) {
  EXPECT_TRUE(parse_json(nested_arrays(kMaxJsonDepth)).value);
  JsonParseResult deep = parse_json(nested_arrays(kMaxJsonDepth + 1));
  EXPECT_FALSE(deep.value);
  EXPECT_EQ(deep.kind, JsonError::TooDeep);
  EXPECT_EQ(deep.error, "parse error at line 1, column 129: JSON nesting deeper than 128 levels");
  // The place is that of the first bracket too many, counted as for any other failure.
  std::string lines;
  for (std::size_t i = 0; i < kMaxJsonDepth; ++i) lines += i % 2 == 0 ? "[\n" : "{\"k\":\n";
  EXPECT_EQ(parse_json(lines + "  [1]").error,
            "parse error at line 129, column 3: JSON nesting deeper than 128 levels");
  // A syntax message that happens to begin with the same words is still a syntax error.
  JsonParseResult lookalike = parse_json("[" + nested_arrays(kMaxJsonDepth - 1) + "x");
  // The text reaches exactly 128 levels, which is allowed, and then has an x where a comma or
  // closing bracket is due. Callers can therefore rely on the kind and need not search the
  // message.
  EXPECT_EQ(lookalike.kind, JsonError::Syntax);
  // Far deeper input is refused the same way, without exhausting the stack, and at once: a
  // reader that went over the text again for each level would take minutes.
  const std::string deeper = nested_arrays(1'000'000);
  // A second brace can never follow the first, because a key is due there, so only the refusal is
  // checked and not its kind.
  const std::string objects(500'000, '{');
  // One clock covers both parses. The bound is loose enough for a slow machine but far below what
  // quadratic work on a text of two million bytes would take.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(parse_json(deeper).value);
  EXPECT_FALSE(parse_json(objects).value);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(JsonParse, SizeLimit) {
  // The second argument lowers the limit to 8 bytes. The size counts the raw text with its quotes:
  // ten digits and two quotes make 12.
  JsonParseResult parsed = parse_json(R"("0123456789")", 8);
  EXPECT_FALSE(parsed.value);
  EXPECT_EQ(parsed.kind, JsonError::TooLong);
  EXPECT_EQ(parsed.error, "JSON text of 12 bytes exceeds the limit of 8 bytes");
}

// Text placed so that it ends where an unreadable page begins: any read past its end faults.
class GuardedText {
 public:
  // Maps two neighbouring pages and takes away access to the second. Protection works on whole
  // pages, so the page size is asked from the system instead of being assumed.
  GuardedText() {
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* map =
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) throw std::runtime_error("mmap failed");
    base_ = static_cast<char*>(map);
    if (mprotect(base_ + page_, page_, PROT_NONE) != 0) throw std::runtime_error("mprotect failed");
  }
  // Both pages came from one mapping and are released together, whatever their protection.
  ~GuardedText() { munmap(base_, 2 * page_); }
  // A copy would hold the same address and unmap it a second time.
  GuardedText(const GuardedText&) = delete;
  GuardedText& operator=(const GuardedText&) = delete;

  // Copies the text so that its last byte is the last byte of the readable page: with a page of
  // 4096 bytes, a text of 10 starts at offset 4086. No terminator follows it. The returned view is
  // good until the next call, which reuses the same page, or until this object is destroyed.
  std::string_view place(const std::string& text) {
    // A longer text would start before the mapping.
    if (text.size() > page_) throw std::length_error("text longer than a page");
    char* start = base_ + page_ - text.size();
    std::memcpy(start, text.data(), text.size());
    return {start, text.size()};
  }

 private:
  std::size_t page_ = 0;
  // Start of the mapping, owned by this object; the unreadable page begins at base_ + page_.
  char* base_ = nullptr;
};

// A string that ends the text in a backslash: the sizing scan steps over the escaped byte,
// which lies past the end, at every length around the 64-byte fast path and block bounds.
TEST(JsonParse, UnterminatedStringEndingInABackslash) {
  GuardedText guarded;
  for (std::size_t length = 0; length < 200; ++length) {
    // The first tail leaves an escape without its second byte. The second is a complete escaped
    // backslash with no closing quote after it, and the third an escaped quote that must not be
    // taken for the closing one. All three have to end in the same message.
    for (const std::string& tail : {std::string("\\"), std::string("\\\\"), std::string("\\\"")}) {
      // At most 8 + 199 + 2 = 209 bytes, so the text fits in one page.
      const std::string text = "{\"cmd\":\"" + std::string(length, 'A') + tail;
      JsonParseResult parsed = parse_json(guarded.place(text));
      EXPECT_FALSE(parsed.value) << length;
      EXPECT_EQ(parsed.kind, JsonError::Syntax) << length;
      EXPECT_NE(parsed.error.find("unexpected end of input in a string"), std::string::npos)
          << length << ": " << parsed.error;
    }
  }
}

// Value records are bounded by the text's size: dense arrays of tiny values are refused once
// they outgrow the budget; the same count of values spread over long strings is read.
TEST(JsonParse, ValueRecordBudget) {
  // The number of records that the allowance for an empty text would cover; the texts below are
  // sized from it, so the test follows a change of the budget or of the record's size.
  const std::size_t budget_values = json_record_budget(0) / sizeof(JsonValue);
  std::string dense = "[";
  // Two bytes per value, a digit and a comma, which is close to the densest JSON there can be.
  for (std::size_t i = 0; i < budget_values * 2; ++i) dense += i == 0 ? "0" : ",0";
  dense += "]";
  // Checks the premise of the test: for n values the text is 2n + 1 bytes long, so size / 2 is n,
  // and the budget must be smaller than n records for a refusal to be due.
  ASSERT_LT(json_record_budget(dense.size()), dense.size() / 2 * sizeof(JsonValue));
  JsonParseResult refused = parse_json(dense);
  EXPECT_FALSE(refused.value);
  EXPECT_EQ(refused.kind, JsonError::TooManyValues);
  // At the value that no longer fits, as any failure met while reading.
  EXPECT_EQ(refused.error.rfind("parse error at line 1, column ", 0), 0u) << refused.error;
  EXPECT_NE(refused.error.find(": JSON text of " + std::to_string(dense.size()) +
                               " bytes holds more values than its size allows (records above " +
                               std::to_string(json_record_budget(dense.size())) + " bytes)"),
            std::string::npos)
      << refused.error;

  // Objects count their members too.
  std::string members = "{";
  // The same key is used throughout, so repeated members must each count against the budget as
  // well.
  for (std::size_t i = 0; i < budget_values * 2; ++i) members += i == 0 ? "\"\":0" : ",\"\":0";
  members += "}";
  EXPECT_EQ(parse_json(members).kind, JsonError::TooManyValues);

  std::string spread = "[";
  // About 103 bytes of text per value against 2 in the dense array, so the budget grows much
  // faster than the records do.
  for (std::size_t i = 0; i < 20'000; ++i)
    spread += (i == 0 ? "\"" : ",\"") + std::string(100, 'x') + "\"";
  spread += "]";
  JsonParseResult read = parse_json(spread);
  ASSERT_TRUE(read.value) << read.error;
  EXPECT_EQ(read.kind, JsonError::None);
  EXPECT_EQ(read.value->items.size(), 20'000u);
  // Closed containers hold their elements in vectors of exact size.
  EXPECT_EQ(read.value->items.capacity(), 20'000u);
}

// A text that must be refused and a fragment its message must contain. The label also becomes part
// of the test's name.
struct BadJsonCase {
  const char* label;
  std::string text;
  const char* error_part;
};

class JsonParseRefuses : public ::testing::TestWithParam<BadJsonCase> {};

TEST_P(JsonParseRefuses, WithAMessage) {
  const BadJsonCase& c = GetParam();
  JsonParseResult parsed = parse_json(c.text);
  EXPECT_FALSE(parsed.value) << c.label;
  EXPECT_NE(parsed.error.find(c.error_part), std::string::npos) << c.label << ": " << parsed.error;
  EXPECT_EQ(parsed.error.rfind("parse error at line 1, column ", 0), 0u) << parsed.error;
}

// Some cases fail in a less obvious place. In [01] the zero is already a whole number, so the
// error is the missing comma before the 1. A sequence cut off at the end of the text is reported
// as ill-formed UTF-8 and not as an unterminated string. A number too large for a double is
// refused, while one too small, like 1e-400 further down, is read as zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonParseRefuses,
    ::testing::Values(
        BadJsonCase{"lone high surrogate", R"(["\uD800"])", "surrogate"},
        BadJsonCase{"lone low surrogate", R"(["\uDC00"])", "surrogate"},
        BadJsonCase{"high surrogate then letter", R"(["\uD83Dx"])", "surrogate"},
        BadJsonCase{"invalid UTF-8 byte", std::string("[\"a\xFF\"]"), "UTF-8"},
        BadJsonCase{"overlong UTF-8", std::string("[\"\xC0\xAF\"]"), "UTF-8"},
        BadJsonCase{"raw control character", std::string("[\"a\x01\"]"), "control character"},
        BadJsonCase{"trailing content", "{} {}", "unexpected content after the JSON value"},
        BadJsonCase{"empty text", "", "unexpected end of input"},
        BadJsonCase{"comment", "{/* x */}", "expected a string key"},
        BadJsonCase{"number overflow", "[1e400]", "number out of range"},
        BadJsonCase{"single quotes", "{'a':1}", "expected a string key"},
        BadJsonCase{"leading zero", "[01]", "expected ',' or ']'"},
        BadJsonCase{"bare minus", "[-]", "invalid number"},
        BadJsonCase{"fraction without digits", "[1.]", "invalid number"},
        BadJsonCase{"exponent without digits", "[1e+]", "invalid number"},
        BadJsonCase{"bad escape", R"(["\x"])", "invalid escape"},
        BadJsonCase{"short unicode escape", R"(["\u12"])", "4 hex digits"},
        BadJsonCase{"truncated literal", "[tru]", "invalid literal"},
        BadJsonCase{"missing colon", R"({"a" 1})", "expected ':'"},
        BadJsonCase{"trailing comma", "[1,]", "expected a value"},
        BadJsonCase{"unterminated string", R"(["abc)", "unexpected end of input in a string"},
        BadJsonCase{"truncated UTF-8 at end", std::string("[\"\xE4\xB8"), "ill-formed UTF-8"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "bare minus" becomes
      // bare_minus. Labels must stay different from one another after this replacement.
      std::string name;
      for (char c : std::string(info.param.label))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Error messages may end up in logs or on screen, so they must not carry the text being parsed.
// The three inputs fail at a bad escape, at a bad byte, and after the string has been read
// completely.
TEST(JsonParse, MessagesDoNotQuoteTheInput) {
  JsonParseResult parsed = parse_json(R"({"apiKey":"sk-secret-value\uD800"})");
  ASSERT_FALSE(parsed.value);
  EXPECT_EQ(parsed.error.find("sk-secret"), std::string::npos) << parsed.error;
  parsed = parse_json(std::string("{\"apiKey\":\"sk-secret\xFF\"}"));
  ASSERT_FALSE(parsed.value);
  EXPECT_EQ(parsed.error.find("sk-secret"), std::string::npos) << parsed.error;
  parsed = parse_json(R"({"apiKey":"sk-secret")");
  ASSERT_FALSE(parsed.value);
  EXPECT_EQ(parsed.error.find("sk-secret"), std::string::npos) << parsed.error;
  EXPECT_NE(parsed.error.find("; expected"), std::string::npos) << parsed.error;
}

// Covers the edges of each number kind and every short escape.
TEST(JsonParse, ReadsEscapesAndNumbersExactly) {
  JsonParseResult parsed = parse_json(
      R"(["\"\\\/\b\f\n\r\t\u00e9\u4e2d", -0, -9223372036854775808, 99999999999999999999, 1e-400, 0.5E+1])");
  ASSERT_TRUE(parsed.value) << parsed.error;
  const auto& items = parsed.value->items;
  EXPECT_EQ(items[0].text, "\"\\/\b\f\n\r\t\xC3\xA9\xE4\xB8\xAD");
  // Minus zero is stored as Unsigned 0, so a minus sign alone does not make a number Signed.
  EXPECT_EQ(items[1].kind, JsonValue::Kind::Unsigned);
  EXPECT_EQ(items[1].unsigned_value, 0u);
  EXPECT_EQ(items[2].kind, JsonValue::Kind::Signed);
  // The smallest 64-bit integer has no positive counterpart, so a reader that parsed the digits
  // first and negated them afterwards could overflow here.
  EXPECT_EQ(items[2].signed_value, INT64_MIN);
  EXPECT_EQ(items[3].kind, JsonValue::Kind::Float);
  // Twenty nines do not fit in 64 unsigned bits; the number falls back to a double, and the
  // nearest one is 1e20.
  EXPECT_EQ(items[3].float_value, 1e20);
  EXPECT_EQ(items[4].float_value, 0.0);
  EXPECT_EQ(items[5].float_value, 5.0);
  // The source spelling is kept, including the capital E and the plus sign.
  EXPECT_EQ(items[5].text, "0.5E+1");
}

TEST(JsonParse, ReportsLineAndColumn) {
  JsonParseResult parsed = parse_json("{\n  \"a\": tru\n}");
  ASSERT_FALSE(parsed.value);
  // The column is where the literal starts, not where it goes wrong: two spaces, the quoted key,
  // the colon and a space fill columns 1 to 7.
  EXPECT_EQ(parsed.error, "parse error at line 2, column 8: invalid literal");
}

TEST(JsonParse, LongStringsWithEveryKindOfByte) {
  // Runs longer than the 16-byte fast path, with specials at every offset.
  for (std::size_t offset = 0; offset < 40; ++offset) {
    for (const std::string& special :
         {std::string("\\\""), std::string("\xE4\xB8\xAD"), std::string("\\n")}) {
      // The filler on both sides adds up to 39 bytes, so the special piece moves through the
      // string while the text stays longer than two 16-byte blocks.
      std::string body = std::string(offset, 'a') + special + std::string(39 - offset, 'b');
      JsonParseResult parsed = parse_json("\"" + body + "\"");
      ASSERT_TRUE(parsed.value) << offset << parsed.error;
      // Holds because these pieces are already spelled the way the writer would spell them.
      EXPECT_EQ(json_string(parsed.value->text), "\"" + body + "\"");
    }
    // The quote in the middle closes the string early, leaving at least one more quote as trailing
    // content.
    std::string raw_quote =
        "\"" + std::string(offset, 'a') + "\"" + std::string(39 - offset, 'b') + "\"";
    EXPECT_FALSE(parse_json(raw_quote).value);
    // 0x1F is the highest control character that must be escaped; a fast path with its limit off
    // by one would let it through.
    std::string control =
        "\"" + std::string(offset, 'a') + "\x1F" + std::string(39 - offset, 'b') + "\"";
    EXPECT_FALSE(parse_json(control).value) << offset;
    std::string bad =
        "\"" + std::string(offset, 'a') + "\xFF" + std::string(39 - offset, 'b') + "\"";
    EXPECT_FALSE(parse_json(bad).value) << offset;
    EXPECT_EQ(json_string(std::string(offset, 'a') + "\x01" + std::string(39 - offset, 'b')),
              "\"" + std::string(offset, 'a') + "\\u0001" + std::string(39 - offset, 'b') + "\"");
  }
}

TEST(JsonWrite, InPlaceFormEqualsTheCopyingForm) {
  // Long plain pieces in some rounds, so that escapes come both close together and far apart.
  const std::string pieces[] = {"\"",
                                "\\",
                                "\n",
                                "\x01",
                                "\x1F",
                                "中",
                                "\xF0\x9F\x98\x80",
                                "a",
                                "\t",
                                "/",
                                std::string(37, 'x') + "中"};
  // A fixed start value makes the sequence the same on each run.
  std::uint32_t seed = 12345;
  for (int round = 0; round < 800; ++round) {
    std::string text;
    // Lengths run from 0 to 96 pieces, with 200 more in every third round; round 97 gives an empty
    // text.
    const int length = round % 97 + (round % 3 == 0 ? 200 : 0);
    // Even rounds leave out the last piece, the one with the long plain run.
    const std::size_t kinds = round % 2 == 0 ? 10 : 11;
    for (int k = 0; k < length; ++k) {
      seed = seed * 1103515245u + 12345u;
      // The low bits of this kind of generator repeat after short periods, so the upper half is
      // used.
      text += pieces[(seed >> 16) % kinds];
    }
    const bool ill_formed = round % 50 == 49;
    if (ill_formed) text += "\xFF";  // repaired on every path
    const std::string expected = "{\"k\":" + json_string(text) + ",\"n\":1}";
    // A buffer without room is copied once; one with room is rewritten where it is.
    for (const bool room : {false, true}) {
      for (const bool known_well_formed : {false, true}) {
        // The variant for known well-formed text skips the check, so ill-formed text would break
        // its precondition.
        if (known_well_formed && ill_formed) continue;
        std::string in_place = text;
        if (room) in_place.reserve(expected.size());
        // Taken after reserve, which may itself move the text to a new buffer.
        const char* buffer = in_place.data();
        if (known_well_formed) {
          well_formed_json_string_in_place(in_place, "{\"k\":", ",\"n\":1}");
        } else {
          json_string_in_place(in_place, "{\"k\":", ",\"n\":1}");
        }
        EXPECT_EQ(in_place, expected) << round << " room " << room;
        // Repair replaces the bad byte with a three-byte character, so staying in the same buffer
        // is only required for well-formed text.
        if (room && !ill_formed) {
          EXPECT_EQ(in_place.data(), buffer) << round;
        }
        JsonParseResult back = parse_json(in_place);
        ASSERT_TRUE(back.value) << round;
        if (!ill_formed) {
          // Comparing with the original text catches an error that both writers might share.
          EXPECT_EQ(back.value->members[0].value.text, text);
        }
      }
    }
  }
}

TEST(Utf8Scan, AgreesWithAByteByByteCheckAtEveryBlockOffset) {
  // Steps over ASCII bytes singly and lets utf8_sequence_length judge the rest, where 0 stands for
  // an ill-formed sequence. Having no block size, it cannot make a boundary mistake.
  const auto reference = [](std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
      if (static_cast<unsigned char>(s[i]) < 0x80) {
        ++i;
        continue;
      }
      const std::size_t len = utf8_sequence_length(s, i);
      if (len == 0) return false;
      i += len;
    }
    return true;
  };
  // Three valid characters of three, four and two bytes come first. Then follow a stray
  // continuation byte, a cut sequence, an encoded surrogate, a value above U+10FFFF, an overlong
  // form, a byte that never occurs in UTF-8 and a cut four-byte sequence.
  const std::string pieces[] = {"\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xC3\xA9", "\x80", "\xE4\xB8",
                                "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF", "\xFF", "\xF0\x9F"};
  for (std::size_t offset = 0; offset < 40; ++offset) {
    for (const std::string& piece : pieces) {
      // With nothing after it, the piece ends the text, so a cut sequence must be noticed at the
      // end as well as before an ordinary letter.
      for (std::size_t after : {0, 1, 3, 17}) {
        const std::string text = std::string(offset, 'a') + piece + std::string(after, 'b');
        EXPECT_EQ(is_well_formed_utf8(text), reference(text)) << offset << " " << after;
        // Puts valid multi-byte characters on both sides, so the piece is also met in the middle
        // of a non-ASCII run.
        std::string doubled = std::string(offset, 'a') + "\xE4\xB8\xAD" + piece + "\xC3\xA9" +
                              std::string(after, 'b');
        EXPECT_EQ(is_well_formed_utf8(doubled), reference(doubled)) << offset;
      }
    }
  }
}

// Mutated and truncated JSON: every input is either read or refused with a message, and what
// is read writes back to text that reads the same.
TEST(JsonParse, MutatedInputNeverBreaksTheReader) {
  const std::string seed =
      R"({"args":{"markdown":"# 标题\n\u4e2d\ud83d\ude00","toc":true,"n":[1,-2,3.5e2,null],)"
      R"("o":{"a":{"b":[[],{}]}},"s":"\"\\\/\b\f\n\r\t"}})";
  std::uint32_t state = 7;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    // Drops the low eight bits, which vary least in this generator.
    return state >> 8;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string text = seed;
    const int edits = 1 + static_cast<int>(next() % 4);
    // Edits can empty the text, and the loop must stop then, because the position is taken modulo
    // its size.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = next() % text.size();
      switch (next() % 4) {
        case 0: text[at] = static_cast<char>(next() & 0xFF); break;
        case 1: text.erase(at, 1 + next() % 3); break;
        // The literal has ten characters, and index 10 picks its terminating zero, so a NUL byte
        // is inserted at times too.
        case 2: text.insert(at, 1, "{}[]\",:\\u0"[next() % 11]); break;
        default: text.resize(at); break;
      }
    }
    JsonParseResult parsed = parse_json(text);
    if (!parsed.value) {
      EXPECT_FALSE(parsed.error.empty());
      continue;
    }
    // The first writing may differ from the input in spacing and escapes, so the comparison is
    // between the first and the second writing, which must agree.
    std::string written;
    append_json_value(written, *parsed.value);
    JsonParseResult again = parse_json(written);
    ASSERT_TRUE(again.value) << written;
    std::string rewritten;
    append_json_value(rewritten, *again.value);
    EXPECT_EQ(rewritten, written);
  }
}

// The vectorised validator against the sequence-by-sequence one.
TEST(Utf8Validate, AgreesWithTheScalarCheck) {
  // Reports agreement, not validity: two refusals count as a pass just as two acceptances do.
  const auto both = [](const std::string& text) {
    return is_well_formed_utf8_text(text) == is_well_formed_utf8_scalar(text);
  };
  // Around a 16-byte block, offset 14 puts a pair in the last two bytes, 15 splits it across the
  // boundary, and 16 starts it in the next block. Offset 30 ends it exactly at byte 32.
  for (const std::size_t offset : {0u, 13u, 14u, 15u, 16u, 30u}) {
    const std::string pad(offset, 'a');
    for (int b0 = 0x80; b0 < 0x100; ++b0) {
      for (int b1 = 0; b1 < 0x100; ++b1) {
        const std::string pair{static_cast<char>(b0), static_cast<char>(b1)};
        ASSERT_TRUE(both(pad + pair)) << offset << " " << b0 << " " << b1;
        // The added letter separates a sequence broken by a following byte from one broken by the
        // end of the text.
        ASSERT_TRUE(both(pad + pair + "z")) << offset << " " << b0 << " " << b1;
        // Bytes below 0xE0 never start a sequence of three or more, so longer combinations are
        // tried only from here on, which keeps the loops affordable.
        if (b0 >= 0xE0) {
          // An ASCII letter, the lowest and highest continuation bytes, and the first value above
          // them.
          for (const int b2 : {0x41, 0x80, 0xBF, 0xC0}) {
            const std::string triple = pair + static_cast<char>(b2);
            ASSERT_TRUE(both(pad + triple + "z")) << b0 << " " << b1 << " " << b2;
            ASSERT_TRUE(both(pad + triple)) << b0 << " " << b1 << " " << b2;
            if (b0 >= 0xF0) {
              for (const int b3 : {0x41, 0x80, 0xBF}) {
                ASSERT_TRUE(both(pad + triple + static_cast<char>(b3)));
                ASSERT_TRUE(both(pad + triple + static_cast<char>(b3) + "z"));
              }
            }
          }
        }
      }
    }
  }
  const std::string pieces[] = {"a",        "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xC3\xA9",
                                "\x80",     "\xE4",         "\xED\xA0\x80",     "\xF4\x90\x80\x80",
                                "\xC0\xAF", "\xFF",         "\xF0\x9F",         "\n"};
  std::uint32_t seed = 99;
  for (int round = 0; round < 50000; ++round) {
    std::string text;
    const int length = round % 60;
    for (int k = 0; k < length; ++k) {
      seed = seed * 1103515245u + 12345u;
      const std::uint32_t pick = (seed >> 16) % 40;
      // Of 40 picks, 12 choose from the list, 18 give a valid three-byte character and 10 a plain
      // letter. With mostly valid text, errors turn up after long good stretches and not just at
      // the start.
      text += pick < 12 ? pieces[pick] : pick < 30 ? std::string("\xE4\xB8\xAD") : std::string("b");
    }
    ASSERT_TRUE(both(text)) << round;
  }
}

TEST(JsonParse, AcceptsPairedSurrogateEscape) {
  // The two halves combine to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is one four-byte
  // sequence and not two separate characters.
  JsonParseResult parsed = parse_json(R"(["\uD83D\uDE00"])");
  ASSERT_TRUE(parsed.value) << parsed.error;
  EXPECT_EQ(parsed.value->items[0].text, "\xF0\x9F\x98\x80");
}

TEST(JsonWrite, EscapesAndRepairsStrings) {
  EXPECT_EQ(json_string("a\"b\\c\n\t\x01"), R"("a\"b\\c\n\t\u0001")");
  EXPECT_EQ(json_string("中文 \xF0\x9F\x98\x80"), "\"中文 \xF0\x9F\x98\x80\"");
  // Ill-formed UTF-8 becomes U+FFFD, so the output always parses.
  EXPECT_EQ(json_string("a\xFFz\xED\xA0\x80"),
            "\"a\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
  // A lead byte at the very end has no continuation to read and must be repaired too.
  EXPECT_TRUE(parse_json(json_string("\xC3")).value);
}

TEST(JsonWrite, RoundTripsAValueWithDuplicates) {
  // Already compact, so exact equality can be asked for. The 2.50 keeps its last zero only if the
  // writer uses the number's source text, and both members named "a" must come out in order.
  const std::string text = R"({"a":[1,-2,2.50,"x",null,true],"a":{"b":false}})";
  JsonParseResult parsed = parse_json(text);
  ASSERT_TRUE(parsed.value);
  std::string out;
  append_json_value(out, *parsed.value);
  EXPECT_EQ(out, text);
}

}  // namespace
}  // namespace quorvel::commands
