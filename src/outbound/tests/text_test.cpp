// Reply text: the stream decoder against the whole decode, charsets, status messages, and the
// canonical JSON written for a relayed body.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "commands/json_value.h"
#include "outbound/http_status.h"
#include "outbound/json_canonical.h"
#include "outbound/text_decode.h"
#include "outbound/utf8_decode.h"

namespace quorvel::outbound {
namespace {

std::string decode_in_pieces(std::string_view bytes, const std::vector<std::size_t>& cuts) {
  Utf8StreamDecoder decoder;
  std::string out;
  std::size_t start = 0;
  for (std::size_t cut : cuts) {
    decoder.decode(bytes.substr(start, cut - start), out);
    start = cut;
  }
  decoder.decode(bytes.substr(start), out);
  decoder.finish(out);
  return out;
}

TEST(Utf8Stream, ACharacterSplitOverPiecesArrivesWhole) {
  const std::string zhong = "\xE4\xB8\xAD";  // 中
  Utf8StreamDecoder decoder;
  std::string first;
  std::string second;
  decoder.decode("a\xE4\xB8", first);
  EXPECT_EQ(first, "a");
  EXPECT_EQ(decoder.held_bytes(), 2u);
  decoder.decode(
      "\xAD"
      "b",
      second);
  EXPECT_EQ(second, zhong + "b");
}

TEST(Utf8Stream, IllFormedSequencesBecomeOneReplacementEach) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"\xFF", fffd},
      {"\xC0\x80", fffd + fffd},
      {"\xED\xA0\x80", fffd + fffd + fffd},  // a surrogate
      {"\xE4\xB8", fffd},                    // cut at the end
      {"\xE4\xB8x", fffd + "x"},
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(utf8_with_replacement(in), expected);
}

// Any split of any byte string decodes to the same text as the whole.
TEST(Utf8Stream, EverySplitEqualsTheWholeDecode) {
  std::mt19937 random(20261216);
  const std::string alphabet[] = {
      "a",        "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xC3\xA9", "\xFF",
      "\xE4\xB8", "\x80",         "\xED\xA0\x80",     "\xF4\x90", "\n"};
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const int parts = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < parts; ++i) bytes += alphabet[random() % std::size(alphabet)];
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
      if (random() % 3 == 0) cuts.push_back(i);
    }
    ASSERT_EQ(decode_in_pieces(bytes, cuts), utf8_with_replacement(bytes)) << round;
  }
}

TEST(BodyText, CharsetLabelBomAndFallback) {
  struct Case {
    std::string body;
    const char* content_type;
    std::string text;
  };
  const Case cases[] = {
      {"\xD6\xD0\xCE\xC4", "text/html; charset=GBK", "中文"},
      {"\xD6\xD0\xCE\xC4", "text/html; charset=\"gb2312\"", "中文"},
      {"\xA4\xA4\xA4\xE5", "text/plain;charset=big5", "中文"},
      {"caf\xE9", "text/plain; charset=ISO-8859-1", "café"},
      {"\x80", "text/plain; charset=windows-1252", "€"},
      {"\xE4\xB8\xAD", "text/plain", "中"},
      {"\xE4\xB8\xAD", "text/plain; charset=no-such-thing", "中"},
      {"\xEF\xBB\xBF\xE4\xB8\xAD", "text/plain; charset=GBK", "中"},
      {std::string("\xFF\xFE\x2D\x4E", 4), "text/plain; charset=GBK", "中"},
      {std::string("\xFE\xFF\x4E\x2D", 4), "", "中"},
      {std::string("\x2D\x4E", 2), "text/plain; charset=utf-16le", "中"},
      {"\xFF", "text/plain; charset=gbk", "\xEF\xBF\xBD"},
      {"a\xFF", "", "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decode_body_text(c.body, c.content_type), c.text) << c.content_type;
}

TEST(StatusMessage, ReasonPhraseAndExcerptInCharacters) {
  EXPECT_EQ(status_message(301, "moved", 500), "HTTP 301 Moved Permanently: moved");
  EXPECT_EQ(status_message(500, "", 300), "HTTP 500 Internal Server Error: ");
  EXPECT_EQ(status_message(599, "x", 300), "HTTP 599 <unknown status code>: x");
  std::string long_text;
  for (int i = 0; i < 400; ++i) long_text += "中";
  const std::string message = status_message(429, long_text, 300);
  EXPECT_EQ(message.size(), std::string("HTTP 429 Too Many Requests: ").size() + 300 * 3);
}

TEST(CanonicalJson, SortedKeysLastDuplicateCompactNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"model":"m","stream":true,"messages":[{"role":"user","content":"中"}]})",
       R"({"messages":[{"content":"中","role":"user"}],"model":"m","stream":true})"},
      {R"({ "b" : 1 , "a" : 2, "b": 3 })", R"({"a":2,"b":3})"},
      {R"({"Z":1,"a":2,"_":3})", R"({"Z":1,"_":3,"a":2})"},
      {"null", "null"},
      {"42", "42"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"18446744073709551615", "18446744073709551615"},
      {"1.0", "1.0"},
      {"0.1", "0.1"},
      {"1.5e300", "1.5e+300"},
      {"100000000000000000000000", "1e+23"},
      {R"(["a\u0000\"\\/\n"])", R"(["a\u0000\"\\/\n"])"},
  };
  for (const auto& [in, out] : cases) {
    commands::JsonParseResult parsed = commands::parse_json(in);
    ASSERT_TRUE(parsed.value) << in;
    EXPECT_EQ(canonical_json(*parsed.value), out) << in;
  }
}

}  // namespace
}  // namespace quorvel::outbound
