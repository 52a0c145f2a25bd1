// Which bytes each clipboard target answers for the copied article.
#include "shell/clipboard_items.h"

#include <gtest/gtest.h>

namespace quorvel::shell {
namespace {

TEST(ClipboardItems, EveryUtf8TargetAnswersTheExactBytes) {
  // Colours, transparent values and non-ASCII text are what a rewriting copy changes.
  const ArticleClipboard items{
      "<section style=\"color:#3f3f3f;background:transparent\"><span "
      "leaf=\"\">周一</span></section>",
      "周一"};
  struct Case {
    const char* target;
    std::optional<std::string_view> bytes;
  };
  const Case cases[] = {
      {"text/html", items.html},   {"text/plain;charset=utf-8", items.text},
      {"UTF8_STRING", items.text}, {"text/plain", items.text},
      {"STRING", std::nullopt},    {"COMPOUND_TEXT", std::nullopt},
      {"TEXT/HTML", std::nullopt}, {"image/png", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(clipboard_bytes(items, c.target), c.bytes) << c.target;
}

}  // namespace
}  // namespace quorvel::shell
