/*
 * Checks how one run of Markdown text is split into plain, bold, code, highlight, underline and
 * mark spans. A table gives the exact spans for each input, and a second test slides every opener
 * through a long paragraph. Results are compared as a readable string, and in the table test also
 * with the spans' own equality. Delimiters that do not form a span are expected to stay in the
 * text as written.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "markdown/parser.h"

namespace quorvel::markdown {
namespace {

std::string describe(const std::vector<Inline>& spans) {
  // Indexed by the numeric value of the kind, so the names must keep the order of the InlineKind
  // enumerators.
  static const char* const kNames[] = {"Text", "Bold", "Code", "Highlight", "Underline", "Mark"};
  std::string out;
  for (const Inline& span : spans) {
    if (!out.empty()) out += ' ';
    out += kNames[static_cast<int>(span.kind)];
    out += "(\"";
    // Line feeds, quotes and backslashes are escaped, so that a span whose text contains quotes
    // cannot read like two spans.
    for (const char c : span.text) {
      if (c == '\n')
        out += "\\n";
      else if (c == '"' || c == '\\')
        out += std::string("\\") + c;
      else
        out += c;
    }
    out += "\")";
  }
  return out;
}

Inline text(std::string s) { return {InlineKind::Text, std::move(s)}; }
Inline bold(std::string s) { return {InlineKind::Bold, std::move(s)}; }
Inline code(std::string s) { return {InlineKind::Code, std::move(s)}; }
Inline highlight(std::string s) { return {InlineKind::Highlight, std::move(s)}; }
Inline underline(std::string s) { return {InlineKind::Underline, std::move(s)}; }
Inline mark(std::string s) { return {InlineKind::Mark, std::move(s)}; }

// The name becomes part of the test's name, so it must be unique in the table and made of letters
// and digits.
struct InlineCase {
  const char* name;
  std::string input;
  std::vector<Inline> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const InlineCase& c, std::ostream* os) { *os << c.name; }

class ParseInline : public ::testing::TestWithParam<InlineCase> {};

TEST_P(ParseInline, GivesExactSpans) {
  const InlineCase& c = GetParam();
  const std::vector<Inline> spans = parse_inline(c.input);
  // The string comparison gives a legible failure message; the check below uses the spans' own
  // equality.
  EXPECT_EQ(describe(spans), describe(c.expected));
  EXPECT_TRUE(spans == c.expected);
}

// Text that opens nothing joins its neighbours in one Text span. In "***x**" the first two
// asterisks open and the search for a closer starts at the third, which gives bold "*x"; "***" has
// too few left to close. In "\**x**" the escape uses up the first asterisk, so the one after it is
// single, and the final pair has no closer: all of it stays text. Code and paired spans keep their
// content unparsed, so "**a==b==**" is one bold span.
const InlineCase kCases[] = {
    {"Empty", "", {}},
    {"PlainText", "just words", {text("just words")}},
    {"NoSingleEmphasisLinksOrHtml", "*a* _b_ [l](x) <b>c</b>", {text("*a* _b_ [l](x) <b>c</b>")}},

    // Escapes.
    {"EscapedAsterisks", "\\*not bold\\*", {text("*not bold*")}},
    {"EscapedBackslash", "a\\\\b", {text("a\\b")}},
    {"BackslashBeforeLetterStays", "a\\b", {text("a\\b")}},
    {"BackslashAtEndStays", "end\\", {text("end\\")}},
    {"BackslashBeforeNonAsciiStays", "\\中", {text("\\中")}},
    {"EscapeBreaksOpeningPair", "\\**x**", {text("**x**")}},
    {"EscapedBacktickOpensNothing", "\\`x`", {text("`x`")}},
    {"EveryAsciiPunctuationEscapes", "\\!\\/\\:\\@\\[\\`\\{\\~", {text("!/:@[`{~")}},

    // Code spans.
    {"CodeSpan", "run `make` now", {text("run "), code("make"), text(" now")}},
    {"TwoBackticksGiveEmptyCode", "``", {code("")}},
    {"CodeContentIsNotParsedAgain", "`a **b** \\*`", {code("a **b** \\*")}},
    {"LoneBacktickStays", "`", {text("`")}},
    {"UnclosedBacktickStays", "`a **b**", {text("`a "), bold("b")}},

    // Paired delimiters.
    {"Bold", "a **b** c", {text("a "), bold("b"), text(" c")}},
    {"FourAsterisksGiveEmptyBold", "****", {bold("")}},
    {"UnclosedBoldStays", "**open", {text("**open")}},
    {"ThreeAsterisksStay", "***", {text("***")}},
    {"ClosingSearchStartsAfterOpeningPair", "***x**", {bold("*x")}},
    {"OtherKinds",
     "==h== ++u++ ~~m~~",
     {highlight("h"), text(" "), underline("u"), text(" "), mark("m")}},
    {"SpanContentIsNotParsedAgain", "**a==b==**", {bold("a==b==")}},
    {"PairAfterSpanTooShortToOpen", "**a**==", {bold("a"), text("==")}},
    {"UnmatchedPairThenOtherKind", "**a ==b==", {text("**a "), highlight("b")}},
    {"FirstCloserWins", "**a ** b **", {bold("a "), text(" b **")}},
    {"SingleDelimitersStay", "=a= +b+ ~c~", {text("=a= +b+ ~c~")}},
    {"MixedPairDoesNotClose", "**a~~", {text("**a~~")}},
    {"NonAscii", "**粗体**中文", {bold("粗体"), text("中文")}},

    // Underline tag.
    {"UnderlineTag", "x<u>y</u>z", {text("x"), underline("y"), text("z")}},
    {"EmptyUnderlineTag", "<u></u>", {underline("")}},
    {"UnclosedUnderlineTagStays", "<u>open", {text("<u>open")}},
    {"UpperCaseTagStays", "<U>x</U>", {text("<U>x</U>")}},
    {"CloserMustFollowOpener", "</u><u>x", {text("</u><u>x")}},
    {"UnderlineContentKeepsDelimiters", "<u>**b**</u>", {underline("**b**")}},

    // Ill-formed UTF-8 reads as replacement characters.
    {"IllFormedUtf8", "a\xC3**\xFF**", {text("a\xEF\xBF\xBD"), bold("\xEF\xBF\xBD")}},
};

// Names each test after its case instead of its index in the table.
INSTANTIATE_TEST_SUITE_P(Cases, ParseInline, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The parser passes over plain text many bytes at a time: each opener must be seen wherever it
// falls in a long paragraph.
TEST(ParseInlineInALongParagraph, FindsEveryOpenerAtEveryOffset) {
  struct Opener {
    const char* open;
    const char* close;
    InlineKind kind;
  };
  static constexpr Opener kOpeners[] = {
      {"`", "`", InlineKind::Code},        {"**", "**", InlineKind::Bold},
      {"==", "==", InlineKind::Highlight}, {"++", "++", InlineKind::Underline},
      {"~~", "~~", InlineKind::Mark},      {"<u>", "</u>", InlineKind::Underline},
  };
  // The tail keeps the opener away from the end of the input, where a block-wise scan may take
  // another path.
  const std::string after(40, 'z');
  for (const Opener& opener : kOpeners) {
    // Offsets 0 to 47 cover each position within blocks of 8, 16 or 32 bytes, and openers that
    // straddle a block edge.
    for (std::size_t offset = 0; offset < 48; ++offset) {
      const std::string before(offset, 'a');
      const std::string input = before + opener.open + "x" + opener.close + after;
      std::vector<Inline> expected;
      // At offset 0 nothing precedes the opener, and the parser must not emit an empty Text span.
      if (!before.empty()) expected.push_back(text(before));
      expected.push_back({opener.kind, "x"});
      expected.push_back(text(after));
      ASSERT_EQ(describe(parse_inline(input)), describe(expected)) << input;
    }
  }
  for (std::size_t offset = 0; offset < 48; ++offset) {
    const std::string before(offset, 'a');
    // The escape stops the scan but must not split the text: at offset 2 the expected result is a
    // single span, "aa*" followed by the forty z.
    ASSERT_EQ(describe(parse_inline(before + "\\*" + after)),
              describe({text(before + "*" + after)}))
        << offset;
  }
}

}  // namespace
}  // namespace quorvel::markdown
