/*
 * Checks the readers that turn parsed JSON into numbers, strings and records, and the writers that
 * turn records back into JSON text. Most reads go through one helper, which parses the text, hands
 * the value to a reader and returns its error; an empty error means the output was filled. Error
 * messages and written records are mostly compared character by character, so a change of wording,
 * key order or spacing fails here. Records are tried both as objects with named keys and as
 * arrays, where position decides and the length must match.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "commands/json_value.h"
#include "commands/records.h"
#include "theme/theme.h"

namespace quorvel::commands {
namespace {

JsonValue parse(const std::string& text) {
  JsonParseResult parsed = parse_json(text);
  EXPECT_TRUE(parsed.value) << parsed.error;
  // On a parse failure the expectation above has already marked the test as failed; the default
  // value lets it go on without dereferencing an empty optional.
  return parsed.value ? *parsed.value : JsonValue{};
}

// Parses `json` and reads it with `reader`.
template <class T>
ReadError read_from(ReadError (*reader)(JsonValue&, T&), const std::string& json, T& out) {
  // The reader takes a non-const reference, so the parsed value needs a named variable.
  JsonValue value = parse(json);
  return reader(value, out);
}

TEST(ValueReaders, U16Rules) {
  struct Case {
    const char* json;
    std::optional<std::uint16_t> value;
    const char* error;
  };
  // The spelling counts, not just the amount: `22.0` and `2.2e1` equal 22 but are refused as
  // floating point. `100000000000000000000` is beyond 64-bit integers and is reported as floating
  // point too, whereas 65536 is an integer out of range.
  const Case cases[] = {
      {"22", 22, nullptr},
      {"0", 0, nullptr},
      {"65535", 65535, nullptr},
      {"65536", std::nullopt, "invalid value: integer `65536`, expected u16"},
      {"70000", std::nullopt, "invalid value: integer `70000`, expected u16"},
      {"-1", std::nullopt, "invalid value: integer `-1`, expected u16"},
      {"22.0", std::nullopt, "invalid type: floating point, expected u16"},
      {"2.2e1", std::nullopt, "invalid type: floating point, expected u16"},
      {"100000000000000000000", std::nullopt, "invalid type: floating point, expected u16"},
      {"\"22\"", std::nullopt, "invalid type: string, expected u16"},
      {"null", std::nullopt, "invalid type: null, expected u16"},
      {"true", std::nullopt, "invalid type: boolean, expected u16"},
  };
  for (const Case& c : cases) {
    // No case expects 7, so a reader that reports success without storing anything is caught.
    std::uint16_t out = 7;
    ReadError err = read_from(read_u16, c.json, out);
    if (c.value) {
      EXPECT_FALSE(err) << c.json << ": " << *err;
      EXPECT_EQ(out, *c.value) << c.json;
    } else {
      ASSERT_TRUE(err) << c.json;
      EXPECT_EQ(*err, c.error) << c.json;
    }
  }
}

TEST(ValueReaders, DensityIsTheNearestFloat) {
  float out = 0;
  ASSERT_FALSE(read_from(read_f32, "1", out));
  EXPECT_EQ(out, 1.0f);
  ASSERT_FALSE(read_from(read_f32, "0.2", out));
  EXPECT_EQ(out, 0.2f);
  ASSERT_FALSE(read_from(read_f32, "-3", out));
  EXPECT_EQ(out, -3.0f);
  // Just above the midpoint between 1 and the next float: rounding through double would
  // land on the midpoint and round to even (1.0); the nearest float is the upper neighbour.
  ASSERT_FALSE(read_from(read_f32, "1.0000000596046447753906250001", out));
  // The midpoint is 1 + 2^-24, or 1.000000059604644775390625, and the text adds 1e-28 to it. A
  // double near 1 has steps of about 2.2e-16 and loses that addition. The right result is 1 +
  // 2^-23.
  EXPECT_EQ(out, std::nextafter(1.0f, 2.0f));
  ASSERT_FALSE(read_from(read_f32, "1e300", out));
  // A number too large for a float is not an error but becomes infinity with its sign; one too
  // small, such as 1e-300, becomes zero.
  EXPECT_EQ(out, std::numeric_limits<float>::infinity());
  ASSERT_FALSE(read_from(read_f32, "-1e300", out));
  EXPECT_EQ(out, -std::numeric_limits<float>::infinity());
  ASSERT_FALSE(read_from(read_f32, "1e-300", out));
  EXPECT_EQ(out, 0.0f);
  ReadError err = read_from(read_f32, "\"1\"", out);
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, "invalid type: string, expected f32");
}

TEST(ValueReaders, NeverEchoAStringValue) {
  std::string out;
  ReadError err = read_from(read_string, "[\"sk-secret\"]", out);
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, "invalid type: sequence, expected a string");
  std::uint16_t n = 0;
  err = read_from(read_u16, "\"sk-secret\"", n);
  ASSERT_TRUE(err);
  // Checks only that the value is absent, since the string offered may be a key and error texts
  // can be shown or logged.
  EXPECT_EQ(err->find("sk-secret"), std::string::npos);
}

TEST(ThemeMetaRecord, WritesAndReadsBackEveryBuiltInTheme) {
  for (const theme::Theme& t : theme::builtin_themes()) {
    const std::string json = write_theme_meta(t.meta);
    theme::ThemeMeta back;
    ReadError err = read_from(read_theme_meta, json, back);
    ASSERT_FALSE(err) << t.meta.id << ": " << *err;
    EXPECT_EQ(back, t.meta);
    // Writing the record again must give the same text, which also catches a difference that `==`
    // on the record might not compare.
    EXPECT_EQ(write_theme_meta(back), json);
  }
}

TEST(ThemeMetaRecord, WritesKeysInDeclaredOrderCompact) {
  theme::ThemeMeta m;
  m.id = "a";
  m.h1_font_size = 22;
  m.minimal = true;
  // Only three fields are set, yet all 21 keys appear: unset ones are written as empty strings or
  // 0, not left out.
  EXPECT_EQ(write_theme_meta(m),
            R"({"id":"a","name":"","primary":"","light_bg":"","light_tag":"","dark_text":"",)"
            R"("title_color":"","h1_font_size":22,"h1_font_weight":0,"h2_font_size":0,)"
            R"("h2_font_weight":0,"h3_font_size":0,"h3_font_weight":0,"body_font_size":0,)"
            R"("list_font_size":0,"quote_font_size":0,"tip_font_size":0,"body_color":"",)"
            R"("rule_color":"","underline_css":"","minimal":true})");
}

TEST(ThemeMetaRecord, ArrayFormAndLengths) {
  // Seven strings, ten numbers, three strings and a boolean make the 21 elements. The values
  // differ from one another, so a field read from the wrong position shows: `tip_font_size` is the
  // 17th element, 10.
  const std::string elements =
      R"("i","n","p","lb","lt","dt","tc",1,2,3,4,5,6,7,8,9,10,"bc","rc","u",false)";
  theme::ThemeMeta m;
  ASSERT_FALSE(read_from(read_theme_meta, "[" + elements + "]", m));
  EXPECT_EQ(m.id, "i");
  EXPECT_EQ(m.tip_font_size, 10);
  EXPECT_EQ(m.underline_css, "u");
  ReadError err = read_from(read_theme_meta, R"(["i","n"])", m);
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, "invalid length 2, expected struct ThemeMeta with 21 elements");
  err = read_from(read_theme_meta, "[" + elements + ",0]", m);
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, "invalid length 22, expected fewer elements in array");
  err = read_from(read_theme_meta, "5", m);
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, "invalid type: integer, expected struct ThemeMeta");
}

TEST(GzhRenderResultRecord, Writes) {
  gzh::GzhRenderResult r;
  r.html = "<p>\"x\"</p>";
  r.errors = {"e1"};
  // The largest 64-bit unsigned value: passing it through a double would give
  // 18446744073709551616, and through a signed type a negative number.
  r.leaf_count = 18446744073709551615ull;
  EXPECT_EQ(
      write_gzh_render_result(r),
      R"({"html":"<p>\"x\"</p>","errors":["e1"],"warnings":[],"leaf_count":18446744073709551615})");
}

TEST(GzhRenderResultRecord, MovedAndCopiedResultsWriteTheSameText) {
  gzh::GzhRenderResult r;
  // Mixes long plain runs, quotes, multi-byte characters, a newline and a control character, so
  // both ways of writing must handle escaped and unescaped stretches.
  r.html = std::string(40, 'x') + "<p style=\"a:b\">中文\n\x02</p>" + std::string(33, '"');
  r.warnings = {"w\"1", "w2"};
  r.leaf_count = 3;
  // Reads `r` as const and leaves it whole, since the next line still copies it to make the
  // temporary that may be consumed.
  const std::string copied = write_gzh_render_result(static_cast<const gzh::GzhRenderResult&>(r));
  EXPECT_EQ(write_gzh_render_result(gzh::GzhRenderResult(r)), copied);
  EXPECT_TRUE(parse_json(copied).value);
}

TEST(LumaroPlanArgsRecord, ReadsObjectAndArray) {
  LumaroPlanArgs a;
  // The unknown key `extra` is skipped, and the keys may come in any order.
  ASSERT_FALSE(read_from(
      read_lumaro_plan_args,
      R"({"title":"t","prefer_swiss":true,"density":1,"category":"tech","extra":{}})", a));
  EXPECT_EQ(a.category, "tech");
  EXPECT_EQ(a.density, 1.0f);
  EXPECT_TRUE(a.prefer_swiss);
  // Three elements are refused for their length: the array form fills in no default for the
  // missing fourth.
  ReadError err = read_from(read_lumaro_plan_args, R"(["tech",0.5,true])", a);
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, "invalid length 3, expected struct LumaroPlanArgs with 4 elements");
  err = read_from(read_lumaro_plan_args, "null", a);
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, "invalid type: null, expected struct LumaroPlanArgs");
}

}  // namespace
}  // namespace quorvel::commands
