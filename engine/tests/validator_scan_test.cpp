// The validator's fast scan against a plain reading of the same rules: lower-case the whole
// HTML, search each needle, walk tag by tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "gzh/validator.h"
#include "gzh/validator_blocks.h"
#include "gzh/validator_fold.h"
#include "gzh/validator_needles.h"
#include "text/text.h"

namespace quorvel::gzh {
namespace {

// --- Reference: the rules read literally. -----------------------------------------------------

struct RefTag {
  // Kept exactly as spelled in the HTML. Closing tags are matched against it byte for byte, so
  // "</SPAN>" does not close "<span>"; only the leaf test folds the case, on a separate copy.
  std::string name;
  bool leaf = false;
  bool code = false;
};

// The counts cover every offending run, while the example lists stop growing at five: twelve
// unwrapped runs give unwrapped = 12 and five examples.
struct RefScan {
  std::uint64_t leaf_count = 0;
  std::size_t unwrapped = 0;
  std::size_t punctuation = 0;
  std::vector<std::string> unwrapped_examples;
  std::vector<std::string> punctuation_examples;
};

bool contains(std::string_view s, std::string_view n) {
  return s.find(n) != std::string_view::npos;
}

// Takes the leading letters, digits and underscores, so a tag that starts with a blank has an
// empty name. The cast matters because std::isalnum is undefined for negative values, which UTF-8
// bytes have where char is signed.
std::string_view ref_tag_name(std::string_view rest) {
  std::size_t end = 0;
  while (end < rest.size() &&
         (std::isalnum(static_cast<unsigned char>(rest[end])) || rest[end] == '_'))
    ++end;
  return rest.substr(0, end);
}

// Closes the nearest open tag of this name together with the tags opened after it, which is how
// void tags such as <img> leave the stack. A name that is not open changes nothing.
void ref_pop(std::vector<RefTag>& stack, std::string_view name) {
  auto it =
      std::find_if(stack.rbegin(), stack.rend(), [&](const RefTag& t) { return t.name == name; });
  if (it == stack.rend()) return;
  // base() points one element past the one found. With [span, p, b] and the name "p" it points at
  // b, so std::prev steps back to p, and both p and b are erased.
  stack.erase(std::prev(it.base()), stack.end());
}

void ref_text(std::string_view run, const std::vector<RefTag>& stack, RefScan& out) {
  const std::string_view trimmed = text::trim(run);
  if (trimmed.empty() || !text::contains_cjk(trimmed)) return;
  // Only the innermost open tag can exempt a run: in "<title><b>" the text is still judged,
  // because the top is b. Names are compared as spelled, so TITLE exempts nothing.
  if (!stack.empty()) {
    const std::string& top = stack.back().name;
    if (top == "head" || top == "script" || top == "style" || top == "title") return;
  }
  // Unlike the names above, these two are inherited: one such tag anywhere on the stack is enough.
  const bool leaf = std::any_of(stack.begin(), stack.end(), [](const RefTag& t) { return t.leaf; });
  const bool code = std::any_of(stack.begin(), stack.end(), [](const RefTag& t) { return t.code; });
  // Copies the trimmed run as written, without decoding character references. The comparison can
  // afford that because no entry of kPieces contains "&".
  const std::string sample(text::first_chars(trimmed, 24));
  if (!leaf) {
    ++out.unwrapped;
    if (out.unwrapped_examples.size() < 5) out.unwrapped_examples.push_back(sample);
  }
  // A run counts once however many marks it has, so "甲,乙,丙?" adds one. The whole run is searched,
  // not just the sample.
  if (!code && trimmed.find_first_of("!\"',;?") != std::string_view::npos) {
    ++out.punctuation;
    if (out.punctuation_examples.size() < 5) out.punctuation_examples.push_back(sample);
  }
}

// Alternates between a text run, which ref_text judges against the current stack, and the tag
// after it, which changes the stack. The run comes first, so text in front of "</span>" still
// counts as wrapped.
RefScan ref_scan(std::string_view html) {
  RefScan out;
  std::vector<RefTag> stack;
  std::size_t run_start = 0;
  while (run_start < html.size()) {
    const std::size_t lt = html.find('<', run_start);
    if (lt == std::string_view::npos) break;
    ref_text(html.substr(run_start, lt - run_start), stack, out);
    const std::size_t gt = html.find('>', lt + 1);
    // An unterminated tag extends to the end of the HTML. When "<" is the last character, lt + 1
    // equals the size, which substr accepts, and the tag is empty.
    const std::size_t end = gt == std::string_view::npos ? html.size() : gt;
    const std::string_view tag = html.substr(lt + 1, end - lt - 1);
    // An empty tag, as from "<>", takes the other branch and is pushed with an empty name; a later
    // "</>" closes it.
    if (!tag.empty() && tag[0] == '/') {
      ref_pop(stack, ref_tag_name(tag.substr(1)));
    } else {
      RefTag t{std::string(ref_tag_name(tag))};
      const std::string lower = text::to_lower(tag);
      std::string lower_name = t.name;
      std::transform(lower_name.begin(), lower_name.end(), lower_name.begin(),
                     [](char c) { return ascii_lower(c); });
      t.leaf = lower_name == "span" && contains(lower, "leaf");
      if (t.leaf) ++out.leaf_count;
      t.code = contains(lower, "monospace") || contains(lower, "white-space:pre") ||
               contains(lower, "consolas") || contains(lower, "courier");
      // The name is needed again after the move below, which leaves t.name unspecified.
      const std::string name = t.name;
      stack.push_back(std::move(t));
      // A self-closing tag is pushed and popped at once: "<span leaf/>" raises leaf_count but does
      // not wrap the text that follows.
      if (text::ends_with(text::trim_end(tag), "/")) ref_pop(stack, name);
    }
    run_start = gt == std::string_view::npos ? html.size() : gt + 1;
  }
  ref_text(html.substr(run_start), stack, out);
  return out;
}

// Gives the messages in the order of kForbidden, one per matching needle however often it occurs,
// and the font message last. Text and attribute values are searched as well as tag names.
std::vector<std::string> ref_needle_errors(std::string_view html) {
  const std::string lower = text::to_lower(html);
  std::vector<std::string> errors;
  for (const ForbiddenNeedle& n : kForbidden) {
    if (contains(lower, n.needle)) errors.emplace_back(n.message);
  }
  // The two parts need no connection: "url(" in one place and ".otf" much later are enough.
  // Several font endings still give one message.
  if (contains(lower, "url(") && (contains(lower, ".woff") || contains(lower, ".ttf") ||
                                  contains(lower, ".otf") || contains(lower, ".eot"))) {
    errors.emplace_back("外部字体不被支持");
  }
  return errors;
}

// --- Random HTML made of the pieces the scan cares about. -------------------------------------

const std::vector<std::string> kPieces = {"<",
                                          ">",
                                          "</",
                                          "/>",
                                          "/",
                                          " ",
                                          "\u3000",
                                          "\n",
                                          "x",
                                          "Ab",
                                          "中",
                                          "文字",
                                          "\u4DC0",
                                          "\u33FF",
                                          "\u3400",
                                          ",",
                                          "!",
                                          "\"",
                                          "'",
                                          ";",
                                          "?",
                                          "。",
                                          "<span",
                                          "<SPAN",
                                          "<Span leaf",
                                          " leaf",
                                          "LEAF",
                                          "le",
                                          "af",
                                          "<section",
                                          "</section>",
                                          "</span>",
                                          "</SPAN>",
                                          "<p",
                                          "</p>",
                                          "<head>",
                                          "</head>",
                                          "<title>",
                                          "<style",
                                          "<STYLE",
                                          "<st",
                                          "yle",
                                          "<script",
                                          "<sc",
                                          "<div",
                                          "<DIV",
                                          "<link",
                                          "<lin\u212A",
                                          "<LIN\u212A",
                                          "\u212A",
                                          "\u0130",
                                          " class=",
                                          " CLASS=",
                                          " id=",
                                          " \u0130d=",
                                          " i",
                                          "d=",
                                          "position: fixed",
                                          "POSITION: STICKY",
                                          "position: absolute",
                                          "position:",
                                          ": ",
                                          "float:",
                                          "FLOAT:",
                                          "at:",
                                          "@media",
                                          "@\u212Aeyframes",
                                          "@keyframes",
                                          "@import",
                                          "@",
                                          "display:grid",
                                          "DISPLAY:GRID",
                                          ":g",
                                          "var(--",
                                          "var(",
                                          "(-",
                                          "url(",
                                          "URL(",
                                          "l(",
                                          ".woff",
                                          ".TTF",
                                          ".otf",
                                          ".eot",
                                          ".",
                                          "monospace",
                                          "MONOSPACE",
                                          "white-space:pre",
                                          "white-space:",
                                          "consolas",
                                          "Consolas",
                                          "courier",
                                          "COURIER",
                                          "osp",
                                          "nso",
                                          "rie",
                                          "e:p",
                                          "eaf",
                                          "_a1",
                                          "<_a1",
                                          "</_a1>",
                                          "\xF0\x9F\x98\x80",
                                          "\xC3\xA9"};

// Draws the pieces independently and with repetition, so fragments can join into a whole match:
// "<st" followed by "yle" makes "<style", and "le" followed by "af" makes "leaf".
std::string random_html(std::mt19937& rng, std::size_t pieces) {
  std::string s;
  std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
  for (std::size_t i = 0; i < pieces; ++i) s += kPieces[pick(rng)];
  return s;
}

// The fixed seed makes a failure come back on the next run. A failed ASSERT ends the test at the
// first HTML that differs and prints it.
TEST(ValidatorScan, MatchesThePlainReadingOnRandomHtml) {
  std::mt19937 rng(7);
  for (int round = 0; round < 4000; ++round) {
    const std::string html = random_html(rng, 1 + round % 90);
    const ValidationReport report = validate_gzh_html(html);
    const RefScan ref = ref_scan(html);
    std::vector<std::string> errors = ref_needle_errors(html);
    // Looks at the whole HTML, attribute values included. When it holds, the report must have one
    // error more than the needles give, and no unwrapped warning.
    const bool no_leaf = ref.leaf_count == 0 && text::contains_cjk(html);
    ASSERT_EQ(report.leaf_count, ref.leaf_count) << html;
    // The size first: the prefix below is only defined when the report has enough errors.
    ASSERT_EQ(report.errors.size(), errors.size() + (no_leaf ? 1 : 0)) << html;
    ASSERT_EQ(
        std::vector<std::string>(report.errors.begin(), report.errors.begin() + errors.size()),
        errors)
        << html;
    // Index of the next warning due. It moves on only when one was expected, so the punctuation
    // warning is looked for at 1 after an unwrapped warning and at 0 otherwise.
    std::size_t w = 0;
    if (!no_leaf && ref.unwrapped > 0) {
      ASSERT_GT(report.warnings.size(), w) << html;
      // The blank after the number keeps a count of 1 from matching a warning that starts with
      // "12".
      EXPECT_TRUE(report.warnings[w].starts_with(std::to_string(ref.unwrapped) + " ")) << html;
      for (const std::string& e : ref.unwrapped_examples)
        EXPECT_TRUE(contains(report.warnings[w], e)) << html;
      ++w;
    }
    if (ref.punctuation > 0) {
      ASSERT_GT(report.warnings.size(), w) << html;
      EXPECT_TRUE(report.warnings[w].starts_with(std::to_string(ref.punctuation) + " ")) << html;
      for (const std::string& e : ref.punctuation_examples)
        EXPECT_TRUE(contains(report.warnings[w], e)) << html;
      ++w;
    }
    ASSERT_EQ(report.warnings.size(), w) << html;
  }
}

// Matches that straddle the 64-byte blocks of the scan, at every offset.
TEST(ValidatorScan, NeedlesAndMarkersAcrossBlockBoundaries) {
  // 140 offsets cover two whole blocks and 12 bytes more, so a match starts at each position of a
  // 64-byte block at least twice.
  for (std::size_t pad = 0; pad < 140; ++pad) {
    const std::string filler(pad, 'x');
    EXPECT_EQ(validate_gzh_html(filler + "@keyframes").errors,
              std::vector<std::string>{"@keyframes 动画不被支持"})
        << pad;
    EXPECT_EQ(validate_gzh_html(filler + "DISPLAY:GRID").errors,
              std::vector<std::string>{"display:grid 不被支持，请用 flex"})
        << pad;
    EXPECT_EQ(validate_gzh_html(filler + "<lin\u212A").errors,
              std::vector<std::string>{"外部 <link>（CSS/字体）会被过滤"})
        << pad;
    // The filler stands before the tag and inside it, so "LEAF" starts at byte 2 * pad + 6. For
    // pad = 29 that is 64, the first byte of the second block.
    const ValidationReport leaf = validate_gzh_html(filler + "<span " + filler + "LEAF>中</span>");
    EXPECT_EQ(leaf.leaf_count, 1u) << pad;
    EXPECT_TRUE(leaf.warnings.empty()) << pad;
    // The half-width comma after 中 would give a punctuation warning if the Courier marker were
    // missed. The outer leaf span rules out the unwrapped warning, so the result depends on the
    // marker alone.
    const ValidationReport code = validate_gzh_html("<span leaf><p " + filler +
                                                    "style=\"font-family:Courier\">中,</p></span>");
    EXPECT_TRUE(code.warnings.empty()) << pad;
  }
}

TEST(ValidatorBlocks, VectorAndPortableMasksAgree) {
  // This machine should have at least the SSSE3 form, or the test compares nothing.
  ASSERT_TRUE(ssse3_block_classifier() != nullptr);
  std::mt19937 rng(99);
  static constexpr char kAlphabet[] = "<>:=@(-. sdatlgcoepnrifSDATLGCOEPNRIF!\"',;?\x00\xC4\xE2";
  // The alphabet holds a zero byte, so the length must come from sizeof; a string built from the
  // pointer alone would end there. The - 1 drops the terminator.
  const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
  // The lookahead bytes are filled at random too, so a mask that depends on them is compared under
  // varied input.
  std::vector<char> block(kBlockSize + kBlockLookahead);
  for (int round = 0; round < 20000; ++round) {
    for (char& c : block)
      c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
    const BlockMasks b = classify_block_portable(block.data());
    for (const BlockClassifier classify : {ssse3_block_classifier(), avx2_block_classifier()}) {
      if (classify == nullptr) continue;
      BlockMasks a;
      classify(block.data(), 1, &a);
      ASSERT_EQ(a.lt, b.lt);
      ASSERT_EQ(a.gt, b.gt);
      ASSERT_EQ(a.needle, b.needle);
      ASSERT_EQ(a.marker, b.marker);
      ASSERT_EQ(a.punct, b.punct);
    }
  }
}

// Every needle, in any case, flags its own anchor.
TEST(ValidatorBlocks, EveryNeedleFlagsItsAnchor) {
  for (const ForbiddenNeedle& n : kForbidden) {
    for (const bool upper : {false, true}) {
      std::string block(kBlockSize + kBlockLookahead, 'x');
      for (std::size_t i = 0; i < n.needle.size(); ++i) {
        const char c = n.needle[i];
        block[10 + i] = upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      }
      // The needle starts at byte 10 and the anchor is an index into it, so an anchor of 2 must
      // set bit 12. Other bits are not checked.
      EXPECT_NE(
          classify_block_portable(block.data()).needle & (std::uint64_t{1} << (10 + n.anchor)), 0u)
          << n.needle;
    }
  }
}

TEST(FoldedMatch, KelvinSignAndCapitalIWithDot) {
  EXPECT_TRUE(folded_match("<LIN\u212A", 0, "<link", 0));
  EXPECT_TRUE(folded_match("@\u212AEYFRAMES", 0, "@keyframes", 0));
  // Lines up byte 6 of the text, the ":", with index 2 of the needle. What comes before must match
  // as well, with the three bytes of U+212A standing for the one "k".
  EXPECT_TRUE(folded_match("xx\u212Ay:", 6, "ky:", 2));
  EXPECT_FALSE(folded_match("<l\u0130nk", 0, "<link", 0));  // "i" then U+0307 before "n"
  EXPECT_TRUE(folded_match("ab\u0130", 0, "abi", 0));       // a final "i" may come from U+0130
  EXPECT_FALSE(folded_match("<lin", 0, "<link", 0));
  EXPECT_TRUE(folded_contains("a.WOFF", ".woff"));
  EXPECT_FALSE(folded_contains("a.wof", ".woff"));
}

}  // namespace
}  // namespace quorvel::gzh
