/*
 * Checks the commands that work without stored credentials: rendering, validating and previewing
 * articles, listing themes and planning cards. Most tests send JSON through call() and compare the
 * answer with what the engine function and its writer give for the same input, so they catch
 * arguments lost or altered on the way. Literal expectations stand beside several of these
 * comparisons, because a mistake shared by both sides would otherwise go unnoticed. Answers are
 * often compared as text, which makes the order of JSON members part of what is tested.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/local_commands.h"
#include "commands/tests/test_support.h"
#include "gzh/validator.h"
#include "lumaro/planner.h"
#include "theme/theme.h"

namespace quorvel::commands {
namespace {

using nlohmann::ordered_json;
using testing::call;

class LocalCommands : public ::testing::Test {
 protected:
  testing::MemoryContext ctx;

  // gzh_render expects its arguments nested under "args", while gzh_validate and gzh_wrap_preview
  // take theirs at the top level.
  Answer render(const ordered_json& args) {
    return call(ctx.context, "gzh_render", ordered_json{{"args", args}}.dump());
  }
};

// Returns a new object on each call, so a test can change one field without affecting others. The
// values must stay in step with the RenderOptions that the tests below fill in by hand.
ordered_json render_args(const std::string& markdown) {
  return ordered_json{{"markdown", markdown},
                      {"theme_id", "red-white"},
                      {"keyword_mode", "ai"},
                      {"author", "作者"},
                      {"bio", "简介"},
                      {"fullwidth_punct", true},
                      {"auto_number", true},
                      {"toc", true},
                      {"ai_keywords", {"排版", "工具"}}};
}

// Two second-level headings feed the numbering and the table of contents. The paragraph opens with
// both keywords side by side and has a half-width comma and question mark, which the warning below
// quotes.
const char* kArticle =
    "# 标题\n\n## 第一节\n\n排版工具让写作更轻松, 真的吗?\n\n## 第二节\n\n- 一\n- 二\n";

// The answer of gzh_render skips the writer's UTF-8 check, relying on the renderer: whatever
// bytes it is given, its HTML must come out well-formed and the answer as the checked writer's.
TEST(RenderedResult, WritesAsTheCheckedWriterWhateverTheBytesGiven) {
  // Strings together different kinds of malformed UTF-8: a byte that never occurs, an overlong
  // form, an encoded surrogate, a code point above U+10FFFF and a three-byte character cut short.
  // Ending on the cut one matters, because the text that follows must not be swallowed as its
  // missing byte.
  const std::string bad = "\xFF\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xE4\xB8";
  // Between them the documents put the bad bytes in headings, body text, a code fence and its info
  // string, a quote, a list, table cells and both parts of an image.
  const std::string markdowns[] = {
      "# " + bad + "\n\n## " + bad + "\n\n" + bad + " 正文 \"x\"\n",
      "```" + bad + "\n" + bad + "\n```\n\n> " + bad + "\n\n- " + bad + "\n",
      "| " + bad + " | b |\n|---|---|\n| " + bad + " | c |\n\n![" + bad + "](" + bad + ")\n",
  };
  for (const std::string& markdown : markdowns) {
    for (const gzh::KeywordMode mode :
         {gzh::KeywordMode::Auto, gzh::KeywordMode::Ai, gzh::KeywordMode::Off}) {
      gzh::RenderOptions options;
      options.author = bad;
      options.bio = bad;
      options.ai_keywords = {bad, "正文"};
      options.keyword_mode = mode;
      options.fullwidth_punct = options.toc = true;
      // Assigning meta makes a copy, so the bad colour set on the next line does not reach the
      // built-in theme.
      options.theme_override = theme::find_theme("ruvo-green")->meta;
      options.theme_override->primary = bad;
      const std::string written = write_rendered_gzh_result(gzh::render_gzh(markdown, options));
      // The article is rendered separately for each side, so this also relies on equal input
      // giving equal output.
      EXPECT_EQ(written, write_gzh_render_result(gzh::render_gzh(markdown, options))) << markdown;
      // Equality alone could hold for two broken texts, so the answer must also parse as JSON.
      EXPECT_TRUE(parse_json(written).value) << markdown;
    }
  }
}

// Only the exact lower-case words select Ai and Off. Anything else falls back to Auto, so "OFF"
// does not turn keywords off.
TEST(KeywordMode, ComparedExactly) {
  EXPECT_EQ(keyword_mode_from_text("ai"), gzh::KeywordMode::Ai);
  EXPECT_EQ(keyword_mode_from_text("off"), gzh::KeywordMode::Off);
  for (const char* text : {"", "AI", "Ai", "Off", "OFF", "heuristic", "auto", " ai"}) {
    EXPECT_EQ(keyword_mode_from_text(text), gzh::KeywordMode::Auto) << text;
  }
}

TEST_F(LocalCommands, RenderAnswersTheEngineResult) {
  Answer answer = render(render_args(kArticle));
  ASSERT_TRUE(answer.ok) << answer.text;
  gzh::RenderOptions options;
  options.theme_id = "red-white";
  options.author = "作者";
  options.bio = "简介";
  options.ai_keywords = {"排版", "工具"};
  options.fullwidth_punct = options.auto_number = options.toc = true;
  options.keyword_mode = gzh::KeywordMode::Ai;
  // These options repeat render_args field by field. An argument that the command dropped would
  // make the two texts differ.
  EXPECT_EQ(answer.text, write_gzh_render_result(gzh::render_gzh(kArticle, options)));
  const auto parsed = ordered_json::parse(answer.text);
  std::vector<std::string> keys;
  // ordered_json keeps the members as they were written, so this checks their order as well as
  // their names.
  for (const auto& item : parsed.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"html", "errors", "warnings", "leaf_count"}));

  // The same answer read literally: title, two table-of-contents lines, two numbered
  // headings, the two keywords, the paragraph, two list items and three closing lines.
  EXPECT_EQ(parsed["leaf_count"], 15);
  EXPECT_EQ(parsed["errors"], ordered_json::array());
  EXPECT_EQ(parsed["warnings"],
            ordered_json::array({"1 处正文疑似半角标点/英文引号，应改中文全角（代码块内不计）。例："
                                 "让写作更轻松, 真的吗?"}));
  const std::string html = parsed["html"];
  // The middle piece joins three spans in a row: adjacent keywords get a styled span each, and the
  // rest of the sentence follows in a plain one. Any text between them would break the match.
  for (const char* piece :
       {R"(<span leaf="">目录 / 导读</span>)", R"(letter-spacing:1px;">01</span>)",
        R"(letter-spacing:1px;">02</span>)",
        R"(<span leaf="" style="border-bottom:2px solid #FECACA;font-weight:600;">排版</span>)"
        R"(<span leaf="" style="border-bottom:2px solid #FECACA;font-weight:600;">工具</span>)"
        R"(<span leaf="" style="">让写作更轻松, 真的吗?</span>)",
        R"(<span leaf="">我是 作者，简介</span>)"}) {
    EXPECT_NE(html.find(piece), std::string::npos) << piece;
  }
}

TEST_F(LocalCommands, KeywordModesReachTheRenderer) {
  // Returns the text of the whole answer, so comparisons cover the errors, warnings and leaf count
  // along with the HTML.
  auto html_for = [&](const char* mode, ordered_json keywords) {
    ordered_json args = render_args(kArticle);
    args["keyword_mode"] = mode;
    args["ai_keywords"] = std::move(keywords);
    return render(args).text;
  };
  // "AI" and "heuristic" are both Auto; "ai" with no keywords is Ai mode with nothing to mark.
  EXPECT_EQ(html_for("AI", ordered_json::array()), html_for("heuristic", ordered_json::array()));
  gzh::RenderOptions ai_none;
  ai_none.theme_id = "red-white";
  ai_none.author = "作者";
  ai_none.bio = "简介";
  ai_none.fullwidth_punct = ai_none.auto_number = ai_none.toc = true;
  ai_none.keyword_mode = gzh::KeywordMode::Ai;
  EXPECT_EQ(html_for("ai", ordered_json::array()),
            write_gzh_render_result(gzh::render_gzh(kArticle, ai_none)));
}

// The override is sent twice, first with its own id and name and then with those of the theme in
// theme_id. Equal answers show that the id and name inside an override do not affect the result.
TEST_F(LocalCommands, OverrideKeepsTheThemeNamedByThemeId) {
  // A copy, so changing primary leaves the built-in theme as it is.
  theme::ThemeMeta override_meta = theme::find_theme("tavin-white-porcelain")->meta;
  override_meta.primary = "#123456";
  ordered_json args = render_args(kArticle);
  args["theme_override"] = ordered_json::parse(write_theme_meta(override_meta));
  const Answer with_foreign_id = render(args);
  args["theme_override"]["id"] = "red-white";
  args["theme_override"]["name"] = theme::find_theme("red-white")->meta.name;
  const Answer with_own_id = render(args);
  ASSERT_TRUE(with_foreign_id.ok);
  EXPECT_EQ(with_foreign_id, with_own_id);
  // Without this, the test would also pass if the override were ignored altogether.
  EXPECT_NE(with_foreign_id.text.find("#123456"), std::string::npos);
}

TEST_F(LocalCommands, ValidateAnswersTheReportWithoutTheHtml) {
  struct Case {
    std::string html;
    const char* answer;
  };
  // Empty input gives an empty report, although text without any leaf span is an error in the
  // third case. That case has no warning about unwrapped text, while the fourth, which has one
  // leaf span, does.
  const Case cases[] = {
      {"", R"({"html":"","errors":[],"warnings":[],"leaf_count":0})"},
      {R"(<p><span leaf="">x</span></p><script>)",
       R"({"html":"","errors":["<script> 标签会被过滤"],"warnings":[],"leaf_count":1})"},
      {"<p>中文</p>",
       R"({"html":"","errors":["全文没有任何 <span leaf=\"\"> 包裹——粘贴到公众号后样式会大面积丢失"],)"
       R"("warnings":[],"leaf_count":0})"},
      {R"(<section><span leaf="">标题</span><p>你好, 世界?</p></section>)",
       R"({"html":"","errors":[],"warnings":["1 处中文文本未被 <span leaf> 包裹，样式可能丢失。例：你好, 世界?",)"
       R"("1 处正文疑似半角标点/英文引号，应改中文全角（代码块内不计）。例：你好, 世界?"],"leaf_count":1})"},
  };
  for (const Case& c : cases) {
    Answer answer = call(ctx.context, "gzh_validate", ordered_json{{"html", c.html}}.dump());
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, c.answer) << c.html;
    gzh::ValidationReport report = gzh::validate_gzh_html(c.html);
    // html keeps its default here, matching the empty html member in every expected answer.
    gzh::GzhRenderResult expected;
    expected.errors = report.errors;
    expected.warnings = report.warnings;
    expected.leaf_count = report.leaf_count;
    EXPECT_EQ(answer.text, write_gzh_render_result(expected)) << c.html;
  }
}

TEST_F(LocalCommands, PreviewTemplate) {
  // With an empty title the separator and the space before it remain, which is why the expected
  // title element starts with a blank.
  Answer empty = call(ctx.context, "gzh_wrap_preview", R"({"html":"","title":""})");
  ASSERT_TRUE(empty.ok);
  const std::string expected =
      "<!DOCTYPE html>\n"
      "<html lang=\"zh-CN\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title> \xC2\xB7 预览</title>\n"
      "<style>\n"
      "  body{font-family:-apple-system,'PingFang SC','Microsoft "
      "YaHei',sans-serif;background:#f3f4f6;margin:0;padding:24px;}\n"
      "    #content{max-width:680px;margin:0 auto "
      "24px;background:#fff;padding:28px;border-radius:14px;box-shadow:0 8px 30px -12px "
      "rgba(0,0,0,.18);}\n"
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "  <div id=\"content\"></div>\n"
      "</body>\n"
      "</html>";
  // The document travels as a JSON string, so it has to be parsed before it can be compared with
  // the raw text.
  EXPECT_EQ(ordered_json::parse(empty.text).get<std::string>(), expected);

  const std::string doc = wrap_preview_document("<p>正文</p>", "<b>&amp;</b>");
  EXPECT_NE(doc.find("<title><b>&amp;</b> · 预览</title>\n"), std::string::npos);
  EXPECT_NE(doc.find("  <div id=\"content\"><p>正文</p></div>\n</body>"), std::string::npos);
  EXPECT_EQ(doc.back(), '>');
  // Fifteen lines joined by 14 newlines, with none after the closing tag. The count holds because
  // neither argument contains a newline.
  EXPECT_EQ(std::count(doc.begin(), doc.end(), '\n'), 14);
}

TEST_F(LocalCommands, ListThemes) {
  Answer answer = call(ctx.context, "list_themes", "{}");
  ASSERT_TRUE(answer.ok);
  const auto list = ordered_json::parse(answer.text);
  const auto themes = theme::builtin_themes();
  // Both sizes are asserted before the loop, which uses one index for the two lists. Adding or
  // removing a theme means updating both numbers.
  ASSERT_EQ(list.size(), 22u);
  ASSERT_EQ(themes.size(), 22u);
  EXPECT_EQ(list[0]["id"], "ruvo-green");
  for (std::size_t i = 0; i < themes.size(); ++i) {
    // Comparing dumps fixes the member order and rules out extra fields in a list entry.
    EXPECT_EQ(list[i].dump(), ordered_json({{"id", themes[i].meta.id},
                                            {"name", themes[i].meta.name},
                                            {"primary", themes[i].meta.primary}})
                                  .dump());
  }
}

// The full metadata is answered for one id at a time, where the list gives only id, name and
// primary.
TEST_F(LocalCommands, ThemeDetail) {
  for (const theme::Theme& t : theme::builtin_themes()) {
    Answer answer =
        call(ctx.context, "get_theme_detail", ordered_json{{"themeId", t.meta.id}}.dump());
    EXPECT_EQ(answer, Answer::value(write_theme_meta(t.meta))) << t.meta.id;
  }
}

TEST_F(LocalCommands, LumaroPlan) {
  struct Case {
    const char* category;
    double density;
    bool prefer_swiss;
    const char* recipe_id;
    const char* recipe_label;
    const char* family;
  };
  // The rows vary category, density and style preference. Preferring swiss is a wish, not a
  // guarantee: tech at density 0.3 still gets M01. The unknown category still gets a recipe
  // instead of an error.
  const Case cases[] = {
      {"lifestyle", 0.2, false, "M01", "风格 1·单图大标题", "editorial"},
      {"lifestyle", 0.2, true, "S01", "风格 2·极简居中", "swiss"},
      {"tech", 0.9, true, "S05", "风格 2·网格分区", "swiss"},
      {"finance", 0.5, true, "S05", "风格 2·网格分区", "swiss"},
      {"finance", 0.8, false, "M09", "风格 1·高密度清单", "editorial"},
      {"未知", 0.0, false, "M01", "风格 1·单图大标题", "editorial"},
      {"quote", 1.0, true, "S09", "风格 2·强对比排版", "swiss"},
      {"tech", 0.3, true, "M01", "风格 1·单图大标题", "editorial"},
      {"comparison", 0.1, true, "S01", "风格 2·极简居中", "swiss"},
  };
  int editorial_despite_swiss = 0;
  const std::string title = "如何在三十天内学会写作？";
  for (const Case& c : cases) {
    Answer answer = call(ctx.context, "lumaro_plan",
                         ordered_json{{"args",
                                       {{"category", c.category},
                                        {"density", c.density},
                                        {"prefer_swiss", c.prefer_swiss},
                                        {"title", title}}}}
                             .dump());
    ASSERT_TRUE(answer.ok) << answer.text;
    // The same title is used throughout, and its short form drops the opening 如何 and the final
    // question mark.
    EXPECT_EQ(answer.text, ordered_json({{"recipe_id", c.recipe_id},
                                         {"recipe_label", c.recipe_label},
                                         {"family", c.family},
                                         {"short_title", "在三十天内学会写作"}})
                               .dump())
        << c.category << " " << c.density;
    // Density is narrowed to float before planning. That can matter near a cutoff, since 0.3 as a
    // float is slightly larger than 0.3 as a double.
    const lumaro::CardRecipe recipe = lumaro::plan_lumaro_recipe(
        lumaro::parse_card_category(c.category), static_cast<float>(c.density), c.prefer_swiss);
    // The family comes from the chosen recipe, not from the preference that was sent.
    const LumaroPlanResult expected{recipe.id, recipe.label, recipe.swiss ? "swiss" : "editorial",
                                    lumaro::derive_short_title(title)};
    EXPECT_EQ(answer.text, write_lumaro_plan_result(expected)) << c.category;
    if (c.prefer_swiss && !recipe.swiss) {
      EXPECT_NE(answer.text.find(R"("family":"editorial")"), std::string::npos);
      ++editorial_despite_swiss;
    }
  }
  // Keeps the branch above from going untested. Only the tech row at 0.3 reaches it, so removing
  // that row would fail here.
  EXPECT_GT(editorial_despite_swiss, 0);
}

}  // namespace
}  // namespace quorvel::commands
