/*
 * Checks how a whole Markdown document becomes a title and a list of blocks. Each table case runs
 * twice, once as written with LF line ends and once converted to CRLF, against the same expected
 * result. Documents are first compared as text built by the describe overloads, which shows
 * differences legibly, and then by the blocks' and title's own equality. Two separate tests cover
 * line-end rules that the table cannot express or would hide.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "markdown/parser.h"

namespace quorvel::markdown {
namespace {

// Carriage returns are made visible as well, so one left behind by the CRLF runs shows in the
// failure message.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '"' || c == '\\')
      out += std::string("\\") + c;
    else
      out += c;
  }
  return out + "\"";
}

std::string describe(const std::vector<Inline>& spans) {
  // The position in this array is the numeric value of the kind, so both must keep the same order.
  static const char* const kNames[] = {"Text", "Bold", "Code", "Highlight", "Underline", "Mark"};
  std::string out = "[";
  for (const Inline& span : spans) {
    if (out.size() > 1) out += ' ';
    out += kNames[static_cast<int>(span.kind)] + quoted(span.text);
  }
  return out + "]";
}

std::string describe(const std::vector<std::string>& cells) {
  std::string out = "[";
  // A length above 1 means that something follows the opening bracket, so the comma is left out
  // before the first cell. An empty cell still shows as a pair of quotes.
  for (const std::string& cell : cells) out += (out.size() > 1 ? "," : "") + quoted(cell);
  return out + "]";
}

// Dispatches on the block type at compile time. The final branch depends on T, so it fails the
// build only if the variant holds a type without a branch: adding a block kind forces an addition
// here.
std::string describe(const Block& block) {
  return std::visit(
      [](const auto& b) -> std::string {
        using T = std::decay_t<decltype(b)>;
        if constexpr (std::is_same_v<T, Lead>)
          return "Lead" + quoted(b.text);
        else if constexpr (std::is_same_v<T, Heading>)
          return "H" + std::to_string(b.level) + quoted(b.text);
        else if constexpr (std::is_same_v<T, Paragraph>)
          return "P" + describe(b.spans);
        else if constexpr (std::is_same_v<T, Tags>)
          return "Tags" + describe(b.spans);
        else if constexpr (std::is_same_v<T, Quote>)
          return "Quote" + quoted(b.text);
        else if constexpr (std::is_same_v<T, Code>)
          return "Code(" + quoted(b.lang) + "," + quoted(b.code) + ")";
        else if constexpr (std::is_same_v<T, Image>)
          return "Image(" + quoted(b.alt) + "," + quoted(b.src) + (b.gif ? ",gif)" : ")");
        else if constexpr (std::is_same_v<T, List>)
          return (b.ordered ? "OL" : "UL") + describe(b.items);
        else if constexpr (std::is_same_v<T, Table>) {
          // Header and rows go through the overload for string lists, so a missing cell and an
          // empty one look different: ["3"] against ["3",""].
          std::string out = "Table(" + describe(b.header);
          for (const auto& row : b.rows) out += "," + describe(row);
          return out + ")";
        } else if constexpr (std::is_same_v<T, Rule>)
          return "Rule";
        else
          static_assert(always_false<T>, "describe: block kind without a case");
      },
      block);
}

std::string describe(const std::vector<Block>& blocks, const std::optional<std::string>& title) {
  // A missing title and an empty one are different results and must print differently.
  std::string out = title ? "title=" + quoted(*title) : "no title";
  for (const Block& block : blocks) out += "\n" + describe(block);
  return out;
}

// Builds a paragraph with one Text span; cases with bold text spell out their spans instead.
Paragraph para(std::string s) { return Paragraph{{Inline{InlineKind::Text, std::move(s)}}}; }
// Rows keep the cells they were written with: "|3|" under a two-column header gives one cell, with
// no padding. Separator rows such as "|---|:-:|" appear nowhere in the result.
Table table(std::vector<std::string> header, std::vector<std::vector<std::string>> rows = {}) {
  return Table{std::move(header), std::move(rows)};
}

struct DocumentCase {
  const char* name;
  std::string input;
  // An empty title counts as a title: after "title:" in the front matter, a later "# T" stays a
  // paragraph, just as a second title line does.
  std::optional<std::string> title;
  std::vector<Block> blocks;
};

// The input is passed apart from the case, so the CRLF run can reuse the expected blocks
// unchanged.
void expect_document(const DocumentCase& c, std::string_view input) {
  const ParsedDocument doc = parse_markdown(input);
  // Comes first because its message shows the differing blocks; the two checks below compare the
  // values themselves.
  EXPECT_EQ(describe(doc.blocks, doc.title), describe(c.blocks, c.title));
  EXPECT_TRUE(doc.blocks == c.blocks);
  EXPECT_EQ(doc.title, c.title);
}

// Expects input without carriage returns, which holds for the whole table. A last line without a
// line feed gets no carriage return either.
std::string with_crlf(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class ParseMarkdown : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(ParseMarkdown, GivesExactBlocks) { expect_document(GetParam(), GetParam().input); }

// CRLF line ends parse exactly like LF line ends, for every case.
TEST_P(ParseMarkdown, CrlfParsesLikeLf) {
  // The expected blocks hold no carriage returns, so a stray one would fail even in fenced code,
  // where blanks at line ends are kept.
  expect_document(GetParam(), with_crlf(GetParam().input));
}

// These two strings must be defined above the table: it is built from them at start-up, and within
// one source file such objects are initialised in order of definition.
const std::string kTagsStart = "<!-- quorvel-tags:start -->";
const std::string kTagsEnd = "<!-- quorvel-tags:end -->";

// Several results depend on position. The first quote in a document is the Lead wherever it
// stands; later ones are Quotes. An opening "---" with no closing one is a Rule, yet its title is
// still taken and its line also stays as a paragraph. A list's first marker fixes its kind, so "1.
// first" followed by "- second" is one ordered list. A lone "|" cannot open a table but does not
// end one. An unclosed fence or tags block runs to the end of the text.
const DocumentCase kCases[] = {
    // Empty input.
    {"Empty", "", std::nullopt, {}},
    {"BlankLinesOnly", "\n  \n\t\n\xE3\x80\x80\n", std::nullopt, {}},

    // Front matter.
    {"FrontMatterTitleThenHashLine",
     "---\ntitle: Front\n---\n# Hash line",
     "Front",
     {para("# Hash line")}},
    {"FrontMatterUnclosed", "---\ntitle: Kept", "Kept", {Rule{}, para("title: Kept")}},
    {"FrontMatterLastTitleWinsAndQuotesGo",
     "  ---  \n  title:  \"\"A\"  \nauthor: x\ntitle: \"B \"\n---\nbody",
     "B ",
     {para("body")}},
    {"FrontMatterEmptyTitleBlocksTitleLine", "---\ntitle:\n---\n# T", "", {para("# T")}},
    {"FrontMatterTitleKeyIsCaseSensitive", "---\nTitle: X\n---\n# T", "T", {}},
    {"FrontMatterWithoutTitle", "---\nauthor: x\n---\ntext", std::nullopt, {para("text")}},
    {"RuleLaterIsNoFrontMatter",
     "a\n---\ntitle: x\n---",
     std::nullopt,
     {para("a"), Rule{}, para("title: x"), Rule{}}},

    // Title lines and headings.
    {"TitleLine", "#   The Title  \ntext", "The Title", {para("text")}},
    {"SecondTitleLineIsParagraph", "# One\n# Two", "One", {para("# Two")}},
    {"Headings",
     "##   Two  \n### Three\n#### Four\n##NoBlank\n#x",
     std::nullopt,
     {Heading{2, "Two"}, Heading{3, "Three"}, para("#### Four\n##NoBlank\n#x")}},
    {"HeadingEndsParagraph", "a\n## H\nb", std::nullopt, {para("a"), Heading{2, "H"}, para("b")}},
    {"UnicodeWhiteSpaceTrimmed",
     "\xE3\x80\x80## \xE6\xA0\x87\xE9\xA2\x98\xE3\x80\x80",
     std::nullopt,
     {Heading{2, "\xE6\xA0\x87\xE9\xA2\x98"}}},

    // Paragraphs.
    {"ParagraphLinesJoinedAndRightTrimmed",
     "  first  \n   second \t\n\nthird",
     std::nullopt,
     {para("first\n   second"), para("third")}},
    {"ParagraphInlineParsed",
     "a **b**",
     std::nullopt,
     {Paragraph{{Inline{InlineKind::Text, "a "}, Inline{InlineKind::Bold, "b"}}}}},
    {"IllFormedUtf8", "\xFF", std::nullopt, {para("\xEF\xBF\xBD")}},

    // Comments and tags.
    {"CommentEndsParagraphAndIsSkipped",
     "a\n<!-- note -->\nb\n" + kTagsEnd,
     std::nullopt,
     {para("a"), para("b")}},
    {"TagsBlock",
     "para\n" + kTagsStart + "\n  #one  \n\n**two**\n" + kTagsEnd + "\nafter",
     std::nullopt,
     {para("para"), Tags{{Inline{InlineKind::Text, "#one\n"}, Inline{InlineKind::Bold, "two"}}},
      para("after")}},
    {"TagsBlockOfBlankLinesGivesNothing",
     kTagsStart + "\n \n\n" + kTagsEnd + "\nx",
     std::nullopt,
     {para("x")}},
    {"TagsBlockRunsToEndOfText",
     kTagsStart + "\n#a\n## not a heading",
     std::nullopt,
     {Tags{{Inline{InlineKind::Text, "#a\n## not a heading"}}}}},

    // Rules.
    {"Rules",
     "text\n---\n  ***  \n___\n----",
     std::nullopt,
     {para("text"), Rule{}, Rule{}, Rule{}, para("----")}},

    // Fenced code.
    {"FencedCode",
     "```  js  \n  a = 1;  \n\n# not a title\n ``` \nafter",
     std::nullopt,
     {Code{"js", "  a = 1;  \n\n# not a title"}, para("after")}},
    {"EmptyFence", "```\n```", std::nullopt, {Code{"", ""}}},
    {"UnclosedFenceTakesTheRest",
     "x\n```py\na\n````\n\n> b",
     std::nullopt,
     {para("x"), Code{"py", "a\n````\n\n> b"}}},

    // Quotes.
    {"FirstQuoteIsLead",
     "> one\n>\n>  three\n\ntext\n\n>last",
     std::nullopt,
     {Lead{"one\n\n three"}, para("text"), Quote{"last"}}},
    {"LeadWhereverItStands",
     "para\n> q1\n> q2\n\n> q3",
     std::nullopt,
     {para("para"), Lead{"q1\nq2"}, Quote{"q3"}}},
    {"EmptyQuotesAreKept", ">\n\n> ", std::nullopt, {Lead{""}, Quote{""}}},
    {"QuoteEndsAtOtherLine", "> q\n## H", std::nullopt, {Lead{"q"}, Heading{2, "H"}}},

    // Images.
    {"Image", "![A cat](cat.png)", std::nullopt, {Image{"A cat", "cat.png", false}}},
    {"GifInCapitals", "![ a ](Anim.GIF)", std::nullopt, {Image{" a ", "Anim.GIF", true}}},
    {"TextAfterParenStaysInSrc",
     "![a](b.png) caption",
     std::nullopt,
     {Image{"a", "b.png) caption", false}}},
    {"EveryTrailingParenGoes", "![a](b.gif)))", std::nullopt, {Image{"a", "b.gif", true}}},
    {"ImageWithoutLinkGivesNothing",
     "text\n![no link\nmore",
     std::nullopt,
     {para("text"), para("more")}},
    {"FirstBracketParenSplits", "![a](b](c)", std::nullopt, {Image{"a", "b](c", false}}},

    // Lists.
    {"UnorderedMixedMarkers",
     "- a\n* b\n+  c\nafter",
     std::nullopt,
     {List{false, {"a", "b", " c"}}, para("after")}},
    {"OrderedThenDashIsOneOrderedList",
     "1. first\n- second",
     std::nullopt,
     {List{true, {"first", "second"}}}},
    {"DashThenDigitIsUnordered", "- a\n2. b", std::nullopt, {List{false, {"a", "b"}}}},
    {"TwoDigitsIsParagraph", "10. ten", std::nullopt, {para("10. ten")}},
    {"DigitPeriodWithoutBlankIsParagraph", "1.x", std::nullopt, {para("1.x")}},
    {"DigitPeriodAloneIsParagraph", "1.\n-", std::nullopt, {para("1.\n-")}},
    {"ListEndsParagraph", "p\n- i\np2", std::nullopt, {para("p"), List{false, {"i"}}, para("p2")}},
    {"ItemsArePlainText", "- **b**", std::nullopt, {List{false, {"**b**"}}}},

    // Tables.
    {"Table",
     "| a | b |\n|---|:-:|\n| 1 |  2 |\n|3|\nafter",
     std::nullopt,
     {table({"a", "b"}, {{"1", "2"}, {"3"}}), para("after")}},
    {"EmptyCellsKept", "||a||b||\n|a| |", std::nullopt, {table({"a", "", "b"}, {{"a", ""}})}},
    {"OnlySeparatorRowsGiveNothing", "|---|:--|\n| - : |\n||", std::nullopt, {}},
    {"SingleLineTwoPipes", "|a|", std::nullopt, {table({"a"})}},
    {"LonePipeOpensNoTableButEndsNone",
     "|\n|a|\n|\n|b|",
     std::nullopt,
     {para("|"), table({"a"}, {{"b"}})}},
    {"SeparatorRowBeforeHeaderRemoved", "|--|\n|h|\n|r|", std::nullopt, {table({"h"}, {{"r"}})}},
    {"UnclosedRowIsParagraph", "| a\n|b|c", std::nullopt, {para("| a\n|b|c")}},
};

// Both parameterised tests, LF and CRLF, run for each case under the case's own name.
INSTANTIATE_TEST_SUITE_P(Cases, ParseMarkdown, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseMarkdownLines, LoneCarriageReturnIsNoLineEnd) {
  // A carriage return is dropped only before a line feed: the one between a and b stays in the
  // code, the one after b goes.
  const ParsedDocument doc = parse_markdown("```\na\rb\r\n```");
  // Stops the test if the count is wrong, since the next line indexes the first block.
  ASSERT_EQ(doc.blocks.size(), 1u);
  EXPECT_TRUE(doc.blocks[0] == Block(Code{"", "a\rb"}));
}

TEST(ParseMarkdownLines, FinalLineFeedOpensNoLine) {
  // An unclosed fence would take a trailing empty line into its code.
  const ParsedDocument doc = parse_markdown("```\na\n");
  ASSERT_EQ(doc.blocks.size(), 1u);
  // Counting an empty line after the final line feed would make the code "a\n" instead of "a".
  EXPECT_TRUE(doc.blocks[0] == Block(Code{"", "a"}));
}

}  // namespace
}  // namespace quorvel::markdown
