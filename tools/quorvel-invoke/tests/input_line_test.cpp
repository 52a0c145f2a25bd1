#include <gtest/gtest.h>

#include "input_line.h"

namespace quorvel::invoke {
namespace {

TEST(InputLine, ReadsCommandAndArguments) {
  InputLineResult r = parse_input_line(R"({"cmd":"llm_get_key","args":{"provider":"openai","x":1,"x":2}})");
  ASSERT_TRUE(r.line) << r.error;
  EXPECT_EQ(r.line->command, "llm_get_key");
  // Passed on as given, duplicates included, so the command layer sees them.
  EXPECT_EQ(r.line->args_json, R"({"provider":"openai","x":1,"x":2})");
  r = parse_input_line(R"({"cmd":"list_themes"})");
  ASSERT_TRUE(r.line);
  EXPECT_EQ(r.line->args_json, "{}");
  r = parse_input_line(R"({"args":null,"cmd":"list_themes"})");
  ASSERT_TRUE(r.line);
  EXPECT_EQ(r.line->args_json, "{}");
}

TEST(InputLine, RefusesBadLines) {
  struct Case {
    std::string line;
    const char* error_prefix;
  };
  const Case cases[] = {
      {"not json", "invalid input line: parse error"},
      {"[1]", "invalid input line: expected a JSON object"},
      {R"({"args":{}})", "invalid input line: `cmd` must be a string"},
      {R"({"cmd":5})", "invalid input line: `cmd` must be a string"},
      {R"({"cmd":"x","args":[1]})", "invalid input line: `args` must be a JSON object"},
      {R"({"cmd":"x","args":"{}"})", "invalid input line: `args` must be a JSON object"},
      {std::string("{\"cmd\":\"\xFF\"}"), "invalid input line: parse error"},
      {std::string(200, '[') + std::string(200, ']'), "invalid input line: JSON nesting deeper"},
  };
  for (const Case& c : cases) {
    InputLineResult r = parse_input_line(c.line);
    EXPECT_FALSE(r.line) << c.line;
    EXPECT_EQ(r.error.rfind(c.error_prefix, 0), 0u) << r.error;
  }
}

TEST(OutputLines, AreCompactJson) {
  EXPECT_EQ(ok_line("null"), R"({"ok":null})");
  EXPECT_EQ(err_line("Command x not found"), R"({"err":"Command x not found"})");
  EXPECT_EQ(event_line("llm-chunk-1", R"("piece")"), R"({"event":"llm-chunk-1","payload":"piece"})");
}

}  // namespace
}  // namespace quorvel::invoke
