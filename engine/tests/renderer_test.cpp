/*
 * Pins the HTML that render_gzh builds from Markdown, and checks the punctuation, blank-stripping
 * and keyword helpers on their own. The render cases start from options(), change what they need
 * and then compare either the whole string or a telling fragment of it. Expected markup is put
 * together from outer(), leaf() and closing(), so a changed wrapper, text run or closing section
 * is updated in one place. The last case runs validate_gzh_html again on the finished HTML and
 * expects the errors, warnings and leaf count that the result already carries.
 */
#include <gtest/gtest.h>

#include <string>

#include "gzh/auto_keywords.h"
#include "gzh/fullwidth_punct.h"
#include "gzh/renderer.h"
#include "gzh/validator.h"
#include "theme/theme.h"

namespace quorvel::gzh {
namespace {

// The font names use single quotes because the stack is written inside a double-quoted style
// attribute. It must match the renderer byte for byte.
const std::string kSans = "-apple-system,'PingFang SC','Microsoft YaHei',sans-serif";
// Expected for styles 8, 9, 14 and 15 in the table of OuterSectionByStyleVariant; the other themes
// listed there use kSans.
const std::string kSerif = "Georgia,'Songti SC','SimSun',serif";

// Body is inserted as it stands, so callers pass finished markup. With kGreenClosing as the body
// this is the complete output for an empty article.
std::string outer(const std::string& font, const std::string& bg, const std::string& padding,
                  const std::string& body) {
  return "<section style=\"font-family:" + font + ";background:" + bg + ";padding:" + padding +
         ";\">" + body + "</section>";
}

// Does no escaping, so the text passed in must already look the way the renderer writes it.
std::string leaf(const std::string& s) { return "<span leaf=\"\">" + s + "</span>"; }

// The closing section with the colours of a theme and the default author line.
std::string closing(const std::string& rule, const std::string& title, const std::string& primary,
                    const std::string& body,
                    const std::string& author_line = "我是 {作者名}，{一句话简介}") {
  // The coloured run in the middle is spelled out because it carries a style next to its leaf
  // attribute, which leaf() cannot produce. The default author line keeps both placeholders, as
  // the renderer does when neither author nor bio is set.
  return "<section style=\"margin:36px 0 0;padding-top:20px;border-top:1px solid " + rule +
         ";\"><p style=\"margin:0 0 8px;font-size:14px;font-weight:700;color:" + title +
         ";line-height:1.8;\">" + leaf("如果你觉得今天这篇有收获，欢迎") +
         "<span leaf=\"\" style=\"color:" + primary +
         ";font-weight:700;\">点赞、在看、转发</span>" + leaf("三连，我们下篇见") +
         "</p><p style=\"margin:0;font-size:13px;color:" + body + ";line-height:1.8;\">" +
         leaf(author_line) + "</p></section>";
}

// Arguments are the rule, title, primary and body colours of ruvo-green, the theme that an empty
// theme id falls back to.
const std::string kGreenClosing = closing("#A7F3D0", "#065F46", "#059669", "#374151");

// Keywords are off because an active keyword list gives plain runs an empty style attribute, and
// comparisons with leaf() would then fail.
RenderOptions options(const std::string& theme_id = "") {
  RenderOptions o;
  o.theme_id = theme_id;
  o.keyword_mode = KeywordMode::Off;
  return o;
}

// The closing section does not depend on the content, so even empty input gives a complete, valid
// document without errors or warnings.
TEST(RenderGzh, EmptyTextRendersOnlyTheClosingSection) {
  const GzhRenderResult r = render_gzh("", options());
  EXPECT_EQ(r.html, outer(kSans, "transparent", "0", kGreenClosing));
  EXPECT_TRUE(r.errors.empty());
  EXPECT_TRUE(r.warnings.empty());
  // Three runs in the first closing paragraph (plain, coloured, plain) and one for the author line
  // make 4.
  EXPECT_EQ(r.leaf_count, 4u);
}

// One article that passes through title, contents, lead box, both heading levels, paragraph, quote
// and rule. The quote directly after the title becomes the lead box, while the later one becomes
// an ordinary quote box.
TEST(RenderGzh, WholeArticleInDefaultTheme) {
  RenderOptions o = options("ruvo-green");
  o.toc = true;
  o.auto_number = true;
  // Only the author is set, so the closing line must fill that placeholder and leave the one for
  // the bio as literal text.
  o.author = "小明";
  const std::string md =
      "# 标题\n"
      "> 导读\n"
      "## 背景\n"
      "### 细节\n"
      "正文\n"
      "> 引用\n"
      "---\n"
      "## 总结\n";
  // Start of both contents entries. The bullet span has no leaf attribute, so it does not add to
  // the leaf count.
  const std::string toc_entry_bg =
      "<p style=\"margin:0 0 8px;font-size:14px;color:#374151;line-height:1.8;\">"
      "<span style=\"color:#059669;font-weight:700;margin-right:8px;\">·</span>";
  // Blocks follow the source order except for the contents box, which is built from the level-two
  // headings further down but placed between title and lead box. The first heading gets 01, and
  // the summary heading gets ∞ instead of 02.
  const std::string body =
      "<section style=\"margin:0 0 8px;\"><p "
      "style=\"margin:0;font-size:22px;font-weight:800;color:#065F46;"
      "line-height:1.4;letter-spacing:0.5px;\">" +
      leaf("标题") + "</p></section>" +
      "<section style=\"margin:0 0 28px;background:#ECFDF5;border-radius:12px;padding:18px 22px;\">"
      "<p style=\"margin:0 0 "
      "12px;font-size:13px;font-weight:800;color:#059669;letter-spacing:2px;\">" +
      leaf("目录 / 导读") + "</p>" + toc_entry_bg + leaf("背景") + "</p>" + toc_entry_bg +
      leaf("总结") + "</p></section>" +
      "<section style=\"margin:0 0 28px;background:#ECFDF5;border-left:4px solid #059669;"
      "border-radius:0 10px 10px 0;padding:18px 22px;\"><p "
      "style=\"margin:0;font-size:16px;font-weight:700;"
      "color:#065F46;line-height:1.9;\">" +
      leaf("导读") + "</p></section>" +
      "<section style=\"margin:34px 0 16px;display:flex;align-items:baseline;\"><span "
      "style=\"font-size:13px;"
      "font-weight:800;color:#fff;background:#059669;border-radius:5px;padding:2px "
      "9px;margin-right:12px;"
      "letter-spacing:1px;\">01</span><span style=\"font-size:11px;font-weight:700;color:#059669;"
      "letter-spacing:2px;margin-right:10px;text-transform:uppercase;\">BACKGROUND</span><span "
      "style=\""
      "font-size:19px;font-weight:800;color:#065F46;line-height:1.4;\">" +
      leaf("背景") + "</span></section>" +
      "<p style=\"margin:24px 0 12px;font-size:16px;font-weight:800;color:#065F46;line-height:1.5;"
      "border-left:4px solid #059669;padding-left:12px;\">" +
      leaf("细节") + "</p>" +
      "<p style=\"margin:0 0 18px;font-size:15px;line-height:1.9;color:#374151;\">" + leaf("正文") +
      "</p>" +
      "<section style=\"margin:0 0 24px;background:#ECFDF5;border-left:4px solid #059669;"
      "border-radius:0 10px 10px 0;padding:16px 20px;\"><p "
      "style=\"margin:0;font-size:16px;font-weight:800;"
      "color:#065F46;line-height:1.8;\">" +
      leaf("引用") + "</p></section>" +
      "<section style=\"margin:28px 0;text-align:center;\"><span "
      "style=\"display:inline-block;width:40px;"
      "height:3px;border-radius:2px;background:#059669;opacity:0.5;\"></span></section>" +
      "<section style=\"margin:34px 0 16px;display:flex;align-items:baseline;\"><span "
      "style=\"font-size:13px;"
      "font-weight:800;color:#fff;background:#059669;border-radius:5px;padding:2px "
      "9px;margin-right:12px;"
      "letter-spacing:1px;\">∞</span><span style=\"font-size:11px;font-weight:700;color:#059669;"
      "letter-spacing:2px;margin-right:10px;text-transform:uppercase;\">SUMMARY</span><span "
      "style=\""
      "font-size:19px;font-weight:800;color:#065F46;line-height:1.4;\">" +
      leaf("总结") + "</span></section>" +
      closing("#A7F3D0", "#065F46", "#059669", "#374151", "我是 小明，{一句话简介}");
  const GzhRenderResult r = render_gzh(md, o);
  EXPECT_EQ(r.html, outer(kSans, "transparent", "0", body));
  EXPECT_TRUE(r.errors.empty());
  EXPECT_TRUE(r.warnings.empty());
  EXPECT_EQ(r.leaf_count, validate_gzh_html(r.html).leaf_count);
  // Title 1, contents heading 1 and entries 2, lead 1, the two numbered headings 2, the small
  // heading 1, paragraph 1, quote 1 and closing 4 add up to 14. Badges and the rule have no leaf.
  EXPECT_EQ(r.leaf_count, 14u);
}

// The style variant picks the font and decides whether the page background is painted. Only the
// opening tag is compared, so the colours of the closing section do not matter here.
TEST(RenderGzh, OuterSectionByStyleVariant) {
  struct Case {
    std::string theme, font, bg, padding;
  };
  const Case cases[] = {
      {"tavin-fluorite", kSans, "#151515", "24px 18px"},    // style 10: page background
      {"tavin-apricot-paper", kSerif, "transparent", "0"},  // 8
      {"tavin-plain-paper", kSerif, "transparent", "0"},    // 9
      {"tavin-gold-foil", kSerif, "transparent", "0"},      // 14
      {"tavin-bamboo-slip", kSerif, "transparent", "0"},    // 15
      {"tavin-green-letter", kSans, "transparent", "0"},    // 16
      {"red-white", kSans, "transparent", "0"},
  };
  for (const auto& c : cases) {
    const std::string html = render_gzh("", options(c.theme)).html;
    const std::string head = "<section style=\"font-family:" + c.font + ";background:" + c.bg +
                             ";padding:" + c.padding + ";\">";
    // Comparing a prefix of equal length shows both tags in the failure message.
    EXPECT_EQ(html.substr(0, head.size()), head) << c.theme;
  }
  // Padding depends on the background as well as on the variant: style 10 with a transparent
  // background loses its 24px 18px and gets 0 like the other styles.
  RenderOptions o = options("tavin-fluorite");
  o.theme_override = theme::find_theme("tavin-fluorite")->meta;
  // The override has to be assigned first, because reaching through an empty optional is
  // undefined.
  o.theme_override->light_bg = "transparent";
  EXPECT_TRUE(render_gzh("", o).html.starts_with("<section style=\"font-family:" + kSans +
                                                 ";background:transparent;padding:0;\">"));
}

// Ids are compared exactly, so a different case or a leading blank counts as unknown and gives the
// first theme instead of an error.
TEST(RenderGzh, UnknownOrEmptyThemeFallsBackToTheFirst) {
  const std::string expected = render_gzh("正文", options("ruvo-green")).html;
  for (const char* id : {"", "no-such-theme", "Ruvo-Green", " ruvo-green"}) {
    EXPECT_EQ(render_gzh("正文", options(id)).html, expected) << id;
  }
}

// The variant comes from theme_id and the colours come from the override. Taking the values of a
// style 11 theme must therefore still give the heading template of ruvo-green.
TEST(RenderGzh, OverrideReplacesStylesButKeepsTheVariant) {
  RenderOptions o = options("ruvo-green");
  theme::ThemeMeta override_meta = theme::find_theme("tavin-neon")->meta;  // style 11 elsewhere
  // An id that names no theme must not send the renderer to another theme or variant.
  override_meta.id = "ignored";
  override_meta.primary = "#FF0000";
  o.theme_override = override_meta;
  const std::string html = render_gzh("## 标题\n**粗**", o).html;
  EXPECT_NE(html.find("background:#FF0000;border-radius:5px"),
            std::string::npos);  // default h2 template
  EXPECT_NE(html.find("<span leaf=\"\" style=\"color:#FF0000;font-weight:700;\">粗</span>"),
            std::string::npos);
  // The old primary colour may not remain anywhere, and that includes the closing section.
  EXPECT_EQ(html.find("#059669"), std::string::npos);
  EXPECT_TRUE(html.starts_with("<section style=\"font-family:" + kSans +
                               ";background:transparent;padding:0;\">"));
}

// Override strings end up inside style attributes, so quotes, angle brackets and ampersands in
// them have to be escaped there.
TEST(RenderGzh, HostileOverrideStaysInsideItsAttribute) {
  RenderOptions o = options("tavin-fluorite");
  theme::ThemeMeta m = theme::find_theme("tavin-fluorite")->meta;
  m.primary = "red\"><script>alert(1)</script>";
  // Written raw, the first quote would end the style attribute and the rest would be read as a new
  // attribute.
  m.light_bg = "x\" onload=\"y";
  m.underline_css = "a&b<c>";
  o.theme_override = m;
  const GzhRenderResult r = render_gzh("## 标题\n++下划线++", o);
  EXPECT_EQ(r.html.find("<script"), std::string::npos);
  EXPECT_EQ(r.html.find("\" onload"), std::string::npos);
  // The searches for raw markup would also pass if the values were dropped. These checks prove
  // that the text is still there in escaped form.
  EXPECT_NE(r.html.find("red&quot;&gt;&lt;script&gt;"), std::string::npos);
  EXPECT_NE(r.html.find("style=\"a&amp;b&lt;c&gt;\""), std::string::npos);
  // The odd background is not "transparent", so style 10 keeps its page padding.
  EXPECT_NE(r.html.find("background:x&quot; onload=&quot;y;padding:24px 18px;"), std::string::npos);
}

// Collects the badge text of every level-two heading in order, each followed by "|", so one string
// shows numbers, labels and their sequence. With numbering off the number is empty and a badge
// begins with the blank, as in " START|".
std::string h2_badges(const std::string& md, bool auto_number) {
  RenderOptions o = options("tavin-red-annotation");  // style 7: "{number} {label}" in one span
  o.auto_number = auto_number;
  const std::string html = render_gzh(md, o).html;
  // Ends with the closing quote and bracket of the tag, so the badge text begins right behind it
  // and runs to the next '<'.
  const std::string marker = "letter-spacing:2px;margin-right:10px;\">";
  std::string out;
  for (std::size_t pos = html.find(marker); pos != std::string::npos;
       pos = html.find(marker, pos + 1)) {
    const std::size_t start = pos + marker.size();
    out += html.substr(start, html.find('<', start) - start) + "|";
  }
  return out;
}

// Closing headings get ∞ and do not use up a number: after 01, 02 and ∞ the next heading is 03.
// The ∞ and the label are decided separately, which is why some closing headings are still
// labelled SECTION.
TEST(RenderGzh, LevelTwoNumbersAndLabels) {
  struct Case {
    std::string md;
    bool auto_number;
    std::string badges;
  };
  const Case cases[] = {
      {"## 背景\n## 步骤\n## 总结\n## 案例", true, "01 BACKGROUND|02 STEPS|∞ SUMMARY|03 CASE|"},
      {"## 对比实测", true, "01 TEST|"},  // table order decides, not position
      {"## 总 结", true, "∞ SUMMARY|"},   // blanks removed before the test
      {"## 最后的话\n## 收尾\n## 结语", true, "∞ SECTION|∞ SECTION|∞ SECTION|"},
      {"## 入门\n## 其他", false, " START| SECTION|"},
      {"## 结论", true, "∞ CONCLUSION|"},
  };
  for (const auto& c : cases) EXPECT_EQ(h2_badges(c.md, c.auto_number), c.badges) << c.md;
  std::string many;
  // A hundred equal headings show that numbers are padded to two digits (09, 10) and simply grow
  // to three at 100.
  for (int i = 0; i < 100; ++i) many += "## 节\n";
  const std::string badges = h2_badges(many, true);
  EXPECT_NE(badges.find("|09 SECTION|10 SECTION|"), std::string::npos);
  EXPECT_TRUE(badges.ends_with("|99 SECTION|100 SECTION|"));
}

// The number span is written even when it has nothing to show, and the label beside it does not
// depend on numbering.
TEST(RenderGzh, DefaultHeadingBadgeIsEmptyWithoutNumbering) {
  const std::string html = render_gzh("## 指南", options()).html;
  EXPECT_NE(
      html.find(
          "letter-spacing:1px;\"></span><span style=\"font-size:11px;font-weight:700;color:#059669;"
          "letter-spacing:2px;margin-right:10px;text-transform:uppercase;\">GUIDE</span>"),
      std::string::npos);
}

// The option alone is not enough: without a level-two heading no contents box is written, and at
// most three headings are listed.
TEST(RenderGzh, TableOfContentsNeedsALevelTwoHeading) {
  RenderOptions o = options();
  o.toc = true;
  EXPECT_EQ(render_gzh("### 三级\n正文", o).html.find("目录 / 导读"), std::string::npos);
  const std::string html = render_gzh("## 一\n## 二\n## 三\n## 四\n## 五\n## 六\n## 七", o).html;
  // The contents box holds only paragraphs, so the first closing section tag after its heading
  // ends it. The cut is needed because the fourth heading does appear later in the body. Were the
  // box absent, the cut would keep the whole page and the check for the fourth entry would fail.
  const std::size_t toc_end = html.find("</section>", html.find("目录 / 导读"));
  const std::string toc = html.substr(0, toc_end);
  EXPECT_NE(toc.find(leaf("三")), std::string::npos);
  EXPECT_EQ(toc.find(leaf("四")), std::string::npos);
  o.toc = false;
  EXPECT_EQ(render_gzh("## 一", o).html.find("目录 / 导读"), std::string::npos);
}

// The comma between a and b stays because neither neighbour is an ideograph, while the quote after
// 中 changes. Both lines of the lead end up in one run joined by a line feed, and the paragraph
// keeps its half-width comma.
TEST(RenderGzh, FullWidthPunctuationTouchesTitlesHeadingsAndQuotesOnly) {
  RenderOptions o = options();
  o.fullwidth_punct = true;
  const std::string html =
      render_gzh("# 标题,测试\n## a,b 中\"\n> 导读!\n> x\n\n> 引用?\n\n正文,内容", o).html;
  EXPECT_NE(html.find(leaf("标题，测试")), std::string::npos);
  EXPECT_NE(html.find(leaf("a,b 中“")), std::string::npos);
  EXPECT_NE(html.find(leaf("导读！\nx")), std::string::npos);
  EXPECT_NE(html.find(leaf("引用？")), std::string::npos);
  EXPECT_NE(html.find(leaf("正文,内容")), std::string::npos);
  o.fullwidth_punct = false;
  EXPECT_NE(render_gzh("# 标题,测试", o).html.find(leaf("标题,测试")), std::string::npos);
}

// A mark is converted when the character directly before or after it is an ideograph; one side is
// enough. In "中:;?" only the colon touches one, so the other two marks stay.
TEST(FullWidthPunct, NeighboursInTheUnconvertedText) {
  struct Case {
    std::string in, out;
  };
  // The limits are part of the cases: U+3400 and U+9FFF count as ideographs, but U+4DC0, which
  // lies between the two ranges, and U+20000 do not. A truncated two-byte sequence becomes a
  // single U+FFFD.
  const Case cases[] = {
      {"中,文", "中，文"},
      {"a,b", "a,b"},
      {"中.", "中。"},
      {"!中", "！中"},
      {"中\"", "中“"},
      {"\"中\"", "“中“"},
      {"中'", "中’"},
      {"中:;?", "中：;?"},
      {"中,,文", "中，，文"},
      {"", ""},
      {"中,\u3000", "中，\u3000"},
      // Neighbours of other lengths, and characters of three bytes that are not ideographs.
      {"\u3400,", "\u3400，"},
      {"\u9FFF,\u4DC0", "\u9FFF，\u4DC0"},
      {"\u3002,\u4DC0", "\u3002,\u4DC0"},
      {"\u00E9,\u00E9", "\u00E9,\u00E9"},
      {"\U0001F600,\U00020000", "\U0001F600,\U00020000"},
      {"\U0001F600,中", "\U0001F600，中"},
      // Ill-formed bytes are written as U+FFFD.
      {"\xFF,中", "\xEF\xBF\xBD，中"},
      {"中,\xE4\xB8", "中，\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_fullwidth_punct(c.in, true), c.out) << c.in;
  // With the flag off the text comes back unchanged.
  EXPECT_EQ(to_fullwidth_punct("中,文", false), "中,文");
}

// Removes U+0020 and U+3000 and nothing else, so tabs and no-break spaces survive.
TEST(StripSpaces, AsciiAndIdeographicSpacesOnly) {
  struct Case {
    std::string in, out;
  };
  // In the case with two E3 bytes the first is stray and the next three bytes form a real U+3000,
  // so exactly one E3 is left. A stray lead byte must not swallow the character behind it.
  const Case cases[] = {
      {"", ""},
      {" a  b ", "ab"},
      {"中\u3000文\u3000", "中文"},
      {"\u3001\u00A0\t", "\u3001\u00A0\t"},  // other spaces and punctuation stay
      // Ill-formed bytes stay as they are; a truncated U+3000 is not one.
      {"\xE3\x80 x", "\xE3\x80x"},
      {"\xE3\xE3\x80\x80", "\xE3"},
      {"\xF0\xE3\x80\x80 \xFF", "\xF0\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_spaces(c.in), c.out) << c.in;
}

// Ideographs are cut into runs of at most five, and a leftover single one is dropped: twelve give
// 5, 5 and 2, six give only the first five. Ranking goes by count, so a word seen three times
// comes before a longer one seen twice, even if that one appeared first. Common words such as 我们
// give nothing.
TEST(AutoKeywords, RunsOfFiveCountedAndRanked) {
  struct Case {
    std::string text;
    std::vector<std::string> keywords;
  };
  const Case cases[] = {
      {"方法 其他 排版 写作 写作 排版 写作 我们 字", {"写作", "排版", "方法"}},
      {"a 中 b 文 c", {}},
      {"我们 可以 因为", {}},
      {"一二三四五六七八九十十一", {"一二三四五", "六七八九十", "十一"}},
      {"一二三四五六", {"一二三四五"}},
      {"**甲乙**甲乙", {"甲乙"}},
      {"甲乙丙 甲乙丙 丁戊 丁戊 丁戊", {"丁戊", "甲乙丙"}},
  };
  for (const auto& c : cases) EXPECT_EQ(auto_keywords(c.text), c.keywords) << c.text;
}

// Walks through the three modes with the same options object, so settings made for one step are
// still present in the next.
TEST(RenderGzh, KeywordModes) {
  const std::string k =
      "<span leaf=\"\" style=\"border-bottom:2px solid #A7F3D0;font-weight:600;\">";
  // The form of an unemphasised run while a keyword list is active.
  const std::string p = "<span leaf=\"\" style=\"\">";
  RenderOptions o = options();
  o.keyword_mode = KeywordMode::Auto;
  // Text between keywords, even a single blank, becomes a run of its own, and all three
  // occurrences of 写作 are emphasised.
  std::string html = render_gzh("方法 其他 排版 写作 写作 排版 写作 我们 字", o).html;
  EXPECT_NE(
      html.find(k + "方法</span>" + p + " 其他 </span>" + k + "排版</span>" + p + " </span>" + k +
                "写作</span>" + p + " </span>" + k + "写作</span>" + p + " </span>" + k +
                "排版</span>" + p + " </span>" + k + "写作</span>" + p + " 我们 字</span></p>"),
      std::string::npos);
  // Only single ideographs: no keyword, no empty style attribute.
  html = render_gzh("a 中 b 文 c", o).html;
  EXPECT_EQ(html.find("style=\"\""), std::string::npos);

  o.keyword_mode = KeywordMode::Ai;
  // A keyword that never occurs in the text still switches plain runs to the form with the empty
  // style.
  o.ai_keywords = {"无关"};
  html = render_gzh("正文 **排版**", o).html;
  EXPECT_NE(
      html.find(p +
                "正文 </span><span leaf=\"\" style=\"color:#059669;font-weight:700;\">排版</span>"),
      std::string::npos);
  // The single letter x is too short to be emphasised and stays in the plain run. The bold 排版
  // keeps its bold style instead of taking the keyword style.
  o.ai_keywords = {"排版", "x"};
  html =
      render_gzh("排版x **排版**\n<!-- quorvel-tags:start -->\n排版\n<!-- quorvel-tags:end -->", o)
          .html;
  EXPECT_NE(html.find(k + "排版</span>" + p + "x </span><span leaf=\"\" style=\"color:#059669;"),
            std::string::npos);
  EXPECT_NE(
      html.find("<p style=\"margin:0 0 18px;font-size:15px;line-height:1.9;color:#374151;\">" +
                leaf("排版") + "</p>"),
      std::string::npos);  // the tags block is never emphasised

  // The keyword list from the previous step is still set; switching the mode off must be enough to
  // ignore it.
  o.keyword_mode = KeywordMode::Off;
  html = render_gzh("排版 排版 排版", o).html;
  EXPECT_NE(html.find(leaf("排版 排版 排版")), std::string::npos);
}

// The inputs cover an empty text, a half-width comma, inline code, an image with a table, and
// ill-formed bytes. Comparing with a second validation catches a result whose report was taken
// from other HTML than the one returned.
TEST(RenderGzh, ResultCarriesTheValidationOfItsHtml) {
  RenderOptions o = options();
  o.keyword_mode = KeywordMode::Auto;
  for (const char* md : {"", "正文, 含有半角逗号", "`代码 中文`",
                         "![图](a.gif)\n| 表 | 头 |\n| 甲 | 乙 |", "\xFF\xFE 坏字节 \xC3"}) {
    const GzhRenderResult r = render_gzh(md, o);
    const ValidationReport v = validate_gzh_html(r.html);
    EXPECT_EQ(r.errors, v.errors) << md;
    EXPECT_EQ(r.warnings, v.warnings) << md;
    EXPECT_EQ(r.leaf_count, v.leaf_count) << md;
  }
  // Guards against a comparison of empty lists: this text must really produce one warning.
  EXPECT_EQ(render_gzh("正文, 含有半角逗号", options()).warnings.size(), 1u);
  // Ill-formed bytes reach the output as U+FFFD, so the HTML stays valid UTF-8 at that place.
  EXPECT_NE(render_gzh("\xFF 字", o).html.find("\xEF\xBF\xBD 字"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::gzh
