/*
 * Checks the report of validate_gzh_html, its errors, warnings and leaf count, on hand-written
 * HTML. Table-driven tests pair a sample with the exact result it must give, for forbidden
 * content, for the counting of leaf spans and for text runs judged by the tags open around them.
 * Expected warnings are built from a count and the joined samples, so a change of wording in the
 * validator has to be repeated here. Single tests cover how the rules combine, their order and
 * limits, and the running time on deep nesting.
 */
#include "gzh/validator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel::gzh {

// googletest finds this overload by argument-dependent lookup, so it belongs in the namespace of
// ValidationReport and outside the unnamed namespace below. It makes failed comparisons of whole
// reports readable.
void PrintTo(const ValidationReport& r, std::ostream* os) {
  *os << "{errors:[";
  for (const auto& e : r.errors) *os << '"' << e << "\" ";
  *os << "] warnings:[";
  for (const auto& w : r.warnings) *os << '"' << w << "\" ";
  *os << "] leaf_count:" << r.leaf_count << "}";
}

namespace {

const std::string kNoLeaf = "全文没有任何 <span leaf=\"\"> 包裹——粘贴到公众号后样式会大面积丢失";
const std::string kLeaf = "<span leaf=\"\"></span>";  // a leaf span without text

// Builds the complete warning. The caller joins the samples with the full-width "；": two runs 甲
// and 乙 are count 2 and "甲；乙". The count can exceed the number of samples, since at most five are
// quoted.
std::string unwrapped_warning(std::size_t count, const std::string& examples) {
  return std::to_string(count) + " 处中文文本未被 <span leaf> 包裹，样式可能丢失。例：" + examples;
}

std::string punctuation_warning(std::size_t count, const std::string& examples) {
  return std::to_string(count) +
         " 处正文疑似半角标点/英文引号，应改中文全角（代码块内不计）。例：" + examples;
}

struct ForbiddenCase {
  std::string html;
  std::string message;
};

class ForbiddenContent : public testing::TestWithParam<ForbiddenCase> {};

// The errors must equal a list of one, so a second or repeated message fails too. The samples hold
// no Chinese text, which without a leaf span would add an error of its own.
TEST_P(ForbiddenContent, ReportsItsMessageOnly) {
  const ForbiddenCase& c = GetParam();
  const ValidationReport r = validate_gzh_html(c.html);
  EXPECT_EQ(r.errors, std::vector<std::string>{c.message}) << c.html;
  EXPECT_TRUE(r.warnings.empty());
}

// The samples also pin down how loosely the rules match: upper-case spellings count, ".woff2" is
// caught through ".woff", and "url(" and ".otf" need not belong together. A new sample may contain
// only one forbidden item, or the comparison with a single message fails.
INSTANTIATE_TEST_SUITE_P(
    EachNeedle, ForbiddenContent,
    testing::Values(
        ForbiddenCase{"<style>p{}</style>", "<style> 标签会被过滤，样式必须内联"},
        ForbiddenCase{"<script>x()</script>", "<script> 标签会被过滤"},
        ForbiddenCase{"<div>a</div>", "<div> 会被改写，请用 <section>"},
        ForbiddenCase{"<DIV>a</DIV>", "<div> 会被改写，请用 <section>"},
        ForbiddenCase{"<link rel=\"stylesheet\">", "外部 <link>（CSS/字体）会被过滤"},
        // U+212A KELVIN SIGN lower-cases to an ASCII "k".
        ForbiddenCase{"<LIN\u212A rel=x>", "外部 <link>（CSS/字体）会被过滤"},
        ForbiddenCase{"<p class=\"a\">a</p>", "class 属性会被剥离，请用内联 style"},
        ForbiddenCase{"<p ID=\"a\">a</p>", "id 属性会被剥离"},
        ForbiddenCase{"<p style=\"position: fixed\">a</p>", "position fixed 不被支持"},
        ForbiddenCase{"<p style=\"POSITION: ABSOLUTE\">a</p>", "position absolute 不被支持"},
        ForbiddenCase{"<p style=\"position: sticky\">a</p>", "position sticky 不被支持"},
        ForbiddenCase{"<p style=\"float:left\">a</p>", "float 不被支持"},
        ForbiddenCase{"@media screen {}", "@media 媒体查询不被支持"},
        ForbiddenCase{"@keyframes spin {}", "@keyframes 动画不被支持"},
        ForbiddenCase{"@import 'a';", "@import 不被支持"},
        ForbiddenCase{"<p style=\"display:grid\">a</p>", "display:grid 不被支持，请用 flex"},
        ForbiddenCase{"<p style=\"color:var(--c)\">a</p>", "CSS 变量 var(--x) 不被支持，请写死值"},
        ForbiddenCase{"<p style=\"src:url(a.woff2)\">a</p>", "外部字体不被支持"},
        ForbiddenCase{"<p style=\"src:URL(A.TTF)\">a</p>", "外部字体不被支持"},
        ForbiddenCase{"url( x ) and later .otf", "外部字体不被支持"},
        ForbiddenCase{"<p style=\"src:url(f.eot)\">a</p>", "外部字体不被支持"}));

TEST(ForbiddenContent, NearMissesAreNotReported) {
  // These come close to a needle but miss a part of it: "data-id=" has a hyphen where " id=" needs
  // a blank, and the background has "url(" but no font ending.
  for (const std::string html : {
           "<p style=\"position:fixed\">a</p>",  // no blank after the colon
           "<p style=\"display: grid\">a</p>",
           "<p style=\"float :left\">a</p>",
           "<p\tclass=\"a\">a</p>",  // the needle starts with a blank
           "<p data-id=\"a\">a</p>",
           "<p style=\"background:url(a.png)\">a</p>",  // url() but no font file
           "font.woff without a url reference",
       }) {
    EXPECT_TRUE(validate_gzh_html(html).errors.empty()) << html;
  }
}

TEST(ForbiddenContent, PrefixNeedleMatchesLongerTagNames) {
  // The search is a plain substring search.
  EXPECT_EQ(validate_gzh_html("<divider>").errors,
            std::vector<std::string>{"<div> 会被改写，请用 <section>"});
}

TEST(ForbiddenContent, ErrorsFollowTableOrderOncePerNeedle) {
  // The sample has var() first and <style> near its end, yet <style> is expected first: errors
  // follow the needle table, not the HTML. The two <div> tags give one message, and the leaf span
  // keeps the missing-leaf error out.
  const std::string html =
      "<p style=\"var(--a);float:left\" class=\"x\"><div>a</div><div>b</div><style></style>"
      "<span leaf=\"\">中文</span></p><p style=\"src:url(a.woff)\">x</p>";
  const ValidationReport r = validate_gzh_html(html);
  EXPECT_EQ(r.errors, (std::vector<std::string>{
                          "<style> 标签会被过滤，样式必须内联",
                          "<div> 会被改写，请用 <section>",
                          "class 属性会被剥离，请用内联 style",
                          "float 不被支持",
                          "CSS 变量 var(--x) 不被支持，请写死值",
                          "外部字体不被支持",
                      }));
  EXPECT_EQ(r.leaf_count, 1u);
}

TEST(LeafError, EmptyHtmlGivesAnEmptyReport) {
  EXPECT_EQ(validate_gzh_html(""), ValidationReport{});
}

// The text has a comma, an exclamation mark, an apostrophe, quotes and a semicolon, but such marks
// count only in a run with Chinese characters.
TEST(LeafError, LatinTextWithoutLeafSpanIsFine) {
  EXPECT_EQ(validate_gzh_html("<p>Hello, world! It's \"fine\";</p>"), ValidationReport{});
}

// Both paragraphs are unwrapped, but the one error about the whole text replaces the warning that
// would otherwise count 2.
TEST(LeafError, ChineseWithoutLeafSpanIsTheLastErrorAndSuppressesUnwrappedWarning) {
  const ValidationReport r =
      validate_gzh_html("<section class=\"a\"><p>第一段</p><p>第二段</p></section>");
  EXPECT_EQ(r.errors, (std::vector<std::string>{"class 属性会被剥离，请用内联 style", kNoLeaf}));
  EXPECT_TRUE(r.warnings.empty());
  EXPECT_EQ(r.leaf_count, 0u);
}

// The missing-leaf error replaces only the unwrapped warning; the half-width comma is still
// reported on its own.
TEST(LeafError, PunctuationWarningStillComesWithoutLeafSpans) {
  const ValidationReport r = validate_gzh_html("<p>你好,世界</p>");
  EXPECT_EQ(r.errors, std::vector<std::string>{kNoLeaf});
  EXPECT_EQ(r.warnings, std::vector<std::string>{punctuation_warning(1, "你好,世界")});
}

TEST(LeafError, ChineseInsideATagAloneCounts) {
  // The test is on the whole HTML, attribute values included.
  const ValidationReport r = validate_gzh_html("<img alt=\"图片\">");
  // The alt value is not a text run, so it raises the error without giving a warning.
  EXPECT_EQ(r.errors, std::vector<std::string>{kNoLeaf});
  EXPECT_TRUE(r.warnings.empty());
}

struct LeafCountCase {
  std::string html;
  std::uint64_t leaf_count;
};

class LeafCount : public testing::TestWithParam<LeafCountCase> {};

TEST_P(LeafCount, CountsOpeningSpanTagsWithLeaf) {
  EXPECT_EQ(validate_gzh_html(GetParam().html).leaf_count, GetParam().leaf_count)
      << GetParam().html;
}

// A tag counts when its name is span in any case and "leaf" occurs anywhere in it, even in the
// value of another attribute. The name is read as a whole, so spanx fails. Nested leaf spans count
// one by one.
INSTANTIATE_TEST_SUITE_P(
    Tags, LeafCount,
    testing::Values(LeafCountCase{"<span leaf=\"\">a</span>", 1},
                    LeafCountCase{"<SPAN LEAF>a</SPAN>", 1},
                    LeafCountCase{"<Span data-x=\"Leaf\">a</Span>", 1},
                    LeafCountCase{"<span leaf/><span leaf />", 2},
                    LeafCountCase{"<span style=\"x\">a</span>", 0},
                    LeafCountCase{"<spanx leaf>a</spanx>", 0}, LeafCountCase{"<b leaf>a</b>", 0},
                    LeafCountCase{"< span leaf>a", 0},  // blank after "<": empty name
                    LeafCountCase{"</span leaf>", 0},   // closing tags never count
                    LeafCountCase{"<span leaf", 1},     // unterminated tag runs to the end
                    LeafCountCase{"<span leaf=\"\"><span leaf=\"\">a</span></span>", 2}));

struct TextRunCase {
  const char* what;
  std::string html;
  // The complete list in report order, unwrapped before punctuation. An empty list means that no
  // warning is allowed.
  std::vector<std::string> warnings;
};

class TextRuns : public testing::TestWithParam<TextRunCase> {};

TEST_P(TextRuns, GiveTheseWarnings) {
  const TextRunCase& c = GetParam();
  // The prefix supplies one leaf span, so a sample without its own avoids the missing-leaf error,
  // which would also suppress the unwrapped warning under test. It is closed at once and wraps
  // nothing in the sample.
  const ValidationReport r = validate_gzh_html(kLeaf + c.html);
  EXPECT_TRUE(r.errors.empty()) << c.what;
  EXPECT_EQ(r.warnings, c.warnings) << c.what;
}

// Six runs with punctuation give the count 6 but five samples, so 己? is not quoted. In the
// 24-character case "&lt;" becomes one character and the 23 Chinese ones fill the rest, so the
// final "&gt;" is cut off. With nested spans the first "</span>" closes the inner one, 甲 stays
// wrapped, and the second closes the leaf before 乙. Punctuation is looked for before references
// are decoded: the ";" of "&lt;" is enough.
INSTANTIATE_TEST_SUITE_P(
    Samples, TextRuns,
    testing::Values(
        TextRunCase{"wrapped text", "<p><span leaf=\"\">中文正文</span></p>", {}},
        TextRunCase{"unwrapped text", "<p>中文正文</p>", {unwrapped_warning(1, "中文正文")}},
        TextRunCase{"sample is trimmed (ideographic space too)",
                    "<p>\u3000 中文 \n</p>",
                    {unwrapped_warning(1, "中文")}},
        TextRunCase{"white space only", "<p> \u3000 </p>", {}},
        TextRunCase{"Latin text needs no leaf", "<p>plain, text!</p>", {}},
        TextRunCase{"text after the last tag", "<p></p>尾巴", {unwrapped_warning(1, "尾巴")}},
        TextRunCase{"text before the first tag", "开头<p></p>", {unwrapped_warning(1, "开头")}},
        TextRunCase{"stray > is text", "<p>a > 中文</p>", {unwrapped_warning(1, "a > 中文")}},
        TextRunCase{
            "upper-case closing tag leaves the leaf open", "<span leaf=\"\">甲</SPAN>乙", {}},
        TextRunCase{"lower-case closing tag closes it",
                    "<span leaf=\"\">甲</span>乙",
                    {unwrapped_warning(1, "乙")}},
        TextRunCase{"self-closing leaf span is closed at once",
                    "<span leaf=\"\" />中文",
                    {unwrapped_warning(1, "中文")}},
        TextRunCase{"void tag stays open inside the leaf",
                    "<span leaf=\"\"><img src=\"a.png\">中文</span>",
                    {}},
        TextRunCase{"closing the enclosing element removes the void tag too",
                    "<span leaf=\"\"><img src=\"a.png\"></span>中文",
                    {unwrapped_warning(1, "中文")}},
        TextRunCase{"closing a name that is not open does nothing",
                    "<span leaf=\"\"></p></section>中文</span>",
                    {}},
        TextRunCase{"nearest entry of the name is closed",
                    "<span leaf=\"\"><span>x</span>甲</span>乙",
                    {unwrapped_warning(1, "乙")}},
        TextRunCase{"raw-text elements are skipped",
                    "<head><title>标题</title></head><p><span leaf=\"\">正文</span></p>",
                    {}},
        TextRunCase{"only the innermost tag decides",
                    "<title><b>标题</b></title>",
                    {unwrapped_warning(1, "标题")}},
        TextRunCase{"raw-text names are case-sensitive",
                    "<TITLE>标题</TITLE>",
                    {unwrapped_warning(1, "标题")}},
        TextRunCase{"each punctuation character",
                    "<span leaf=\"\">甲!</span>"
                    "<span leaf=\"\">乙\"</span><span leaf=\"\">丙'</span>"
                    "<span leaf=\"\">丁,</span><span leaf=\"\">戊;</span>"
                    "<span leaf=\"\">己?</span>",
                    {punctuation_warning(6, "甲!；乙\"；丙'；丁,；戊;")}},
        TextRunCase{"colons, periods and full-width marks do not count",
                    "<span leaf=\"\">甲:乙.丙，丁！</span>",
                    {}},
        TextRunCase{"one punctuation sample per run",
                    "<span leaf=\"\">甲,乙,丙?</span>",
                    {punctuation_warning(1, "甲,乙,丙?")}},
        TextRunCase{"punctuation needs Chinese", "<span leaf=\"\">a, b?</span>", {}},
        TextRunCase{"escaped quote brings a semicolon, the sample shows the quote typed",
                    "<span leaf=\"\">他说&quot;你好&quot;</span>",
                    {punctuation_warning(1, "他说\"你好\"")}},
        TextRunCase{"samples show character references as the text typed",
                    "<p>海是河流的&lt;归宿&gt;</p><p>甲&amp;乙&#39;丙&#x4E01;&nbsp;</p>",
                    {unwrapped_warning(2, "海是河流的<归宿>；甲&乙'丙丁\u00A0"),
                     punctuation_warning(2, "海是河流的<归宿>；甲&乙'丙丁\u00A0")}},
        TextRunCase{"unknown or broken references stay as they are",
                    "<p>甲&copy;乙&#xZZ;丙&;丁&戊&#0;</p>",
                    {unwrapped_warning(1, "甲&copy;乙&#xZZ;丙&;丁&戊&#0;"),
                     punctuation_warning(1, "甲&copy;乙&#xZZ;丙&;丁&戊&#0;")}},
        TextRunCase{"the sample's 24 characters are counted after the references",
                    "<p>&lt;一二三四五六七八九十一二三四五六七八九十一二三&gt;</p>",
                    {unwrapped_warning(1, "<一二三四五六七八九十一二三四五六七八九十一二三"),
                     punctuation_warning(1, "<一二三四五六七八九十一二三四五六七八九十一二三")}},
        TextRunCase{"inline code is unwrapped but never punctuation",
                    "<p><span leaf=\"\">正文</span><code style=\"font-family: Consolas, "
                    "Monaco, monospace\">代码, 文本;</code></p>",
                    {unwrapped_warning(1, "代码, 文本;")}},
        TextRunCase{"code window lines are neither",
                    "<section style=\"white-space:pre\"><code><span leaf=\"\">代码;</span><br>"
                    "<span leaf=\"\">第二行?</span></code></section>",
                    {}},
        TextRunCase{"code markers in any case",
                    "<code style=\"font-family:COURIER\"><span leaf>代码,</span></code>",
                    {}},
        TextRunCase{"code counter drops when the code tag closes",
                    "<code style=\"font-family:monospace\"></code><span leaf>正文,</span>",
                    {punctuation_warning(1, "正文,")}},
        TextRunCase{"both warnings in order",
                    "<p>你好,世界</p>",
                    {unwrapped_warning(1, "你好,世界"), punctuation_warning(1, "你好,世界")}},
        TextRunCase{"a run of 30 characters is quoted by its first 24",
                    "<p>一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十</p>",
                    {unwrapped_warning(1, "一二三四五六七八九十一二三四五六七八九十一二三四")}},
        TextRunCase{"ill-formed UTF-8 is read as U+FFFD",
                    "<p>\xff中文</p>",
                    {unwrapped_warning(1, "\uFFFD中文")}}));

TEST(TextRuns, TwelveUnwrappedRunsGiveTheCountAndFiveExamples) {
  std::string html = kLeaf;
  // Twelve different characters, so the quoted samples show which runs were kept: the first five
  // in document order, while the count goes on to 12.
  const std::vector<std::string> words = {"甲", "乙", "丙", "丁", "戊", "己",
                                          "庚", "辛", "壬", "癸", "子", "丑"};
  for (const std::string& w : words) html += "<p>" + w + "</p>";
  const ValidationReport r = validate_gzh_html(html);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.warnings, std::vector<std::string>{unwrapped_warning(12, "甲；乙；丙；丁；戊")});
  EXPECT_EQ(r.leaf_count, 1u);
}

TEST(TagScan, DeepNestingClosedByOtherNamesKeepsTheLeafOpen) {
  std::string html = "<span leaf=\"\">";
  for (int i = 0; i < 100000; ++i) html += "<b>";
  // No "</i>" has an open partner. A scan that searched the open tags for each one would make
  // 100000 times 100000, or ten billion, comparisons.
  for (int i = 0; i < 100000; ++i) html += "</i>";
  html += "中文";
  // Started after the long HTML is built, so the limit below measures the two validations and not
  // the building. A steady clock is not moved by changes of the system time.
  const auto start = std::chrono::steady_clock::now();
  const ValidationReport r = validate_gzh_html(html);
  // The leaf span is still open below all the <b> tags, so 中文 counts as wrapped.
  EXPECT_TRUE(r.warnings.empty());
  EXPECT_EQ(r.leaf_count, 1u);
  // One "</span>" closes the leaf and the 100000 <b> tags opened after it, so 尾 stands outside any
  // leaf.
  html += "</span>尾";
  EXPECT_EQ(validate_gzh_html(html).warnings, std::vector<std::string>{unwrapped_warning(1, "尾")});
  // Both scans are linear: milliseconds, even under a sanitizer on a loaded machine. A scan
  // that went over the open tags again for each closing tag would take minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace quorvel::gzh
