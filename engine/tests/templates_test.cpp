/*
 * Checks the functions that turn a theme and some content into HTML, from escaping through block
 * templates to inline spans. Expected output is written out as whole strings for ruvo-green,
 * because the styles are inline and any changed character changes the article. Tests fetch a
 * built-in theme with theme_by_id() and use with_variant() to reach the other heading and quote
 * templates without touching the colours. Later groups put markup characters into the theme
 * strings themselves, then follow how a keyword list changes the form of the text runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "theme/templates.h"
#include "theme/theme.h"

namespace quorvel::theme {
namespace {

using markdown::Inline;
using markdown::InlineKind;

// EXPECT is used because the ASSERT macros only work in functions that return void. An unknown id
// is reported here, and the default theme returned in its place lets the test go on to failing
// comparisons instead of reading an empty optional.
Theme theme_by_id(std::string_view id) {
  std::optional<Theme> theme = find_theme(id);
  EXPECT_TRUE(theme.has_value()) << id;
  return theme.value_or(Theme{});
}

// Takes the theme by value, so the caller's copy keeps its own variant and can be reused in a
// loop. Only the template choice changes; colours and flags stay.
Theme with_variant(Theme theme, std::uint8_t variant) {
  theme.style_variant = variant;
  return theme;
}

// Expected output, written out in full for `ruvo-green` (and `graphite-minimal` where named).
constexpr std::string_view kTitleGreen =
    R"html(<section style="margin:0 0 8px;"><p style="margin:0;font-size:22px;font-weight:800;color:#065F46;line-height:1.4;letter-spacing:0.5px;"><span leaf="">Hello &lt;World&gt; &amp; &quot;you&quot;</span></p></section>)html";
// Expected for five entries as well as for three, since further entries are left out.
constexpr std::string_view kTocGreen =
    R"html(<section style="margin:0 0 28px;background:#ECFDF5;border-radius:12px;padding:18px 22px;"><p style="margin:0 0 12px;font-size:13px;font-weight:800;color:#059669;letter-spacing:2px;"><span leaf="">目录 / 导读</span></p><p style="margin:0 0 8px;font-size:14px;color:#374151;line-height:1.8;"><span style="color:#059669;font-weight:700;margin-right:8px;">·</span><span leaf="">一</span></p><p style="margin:0 0 8px;font-size:14px;color:#374151;line-height:1.8;"><span style="color:#059669;font-weight:700;margin-right:8px;">·</span><span leaf="">二</span></p><p style="margin:0 0 8px;font-size:14px;color:#374151;line-height:1.8;"><span style="color:#059669;font-weight:700;margin-right:8px;">·</span><span leaf="">三</span></p></section>)html";
// Variants 8, 9 and 14. Neither number nor label is written in this form, so nothing of "01" or
// "GUIDE" appears.
constexpr std::string_view kH2Underlined =
    R"html(<section style="margin:34px 0 16px;padding-bottom:8px;border-bottom:1px solid #059669;"><span style="font-size:19px;font-weight:800;color:#065F46;line-height:1.4;"><span leaf="">A&amp;B 指南</span></span></section>)html";
// Variants 4, 15 and 16, also without number and label. The line height is 1.45 here and 1.4 in
// the other three heading forms.
constexpr std::string_view kH2LeftBar =
    R"html(<section style="margin:36px 0 17px;border-left:2px solid #059669;padding-left:14px;"><span style="font-size:19px;font-weight:800;color:#065F46;line-height:1.45;"><span leaf="">A&amp;B 指南</span></span></section>)html";
// Variants 7 and 13. Number and label share one span with a blank between them, which leaves a
// leading blank when the number is empty.
constexpr std::string_view kH2TopRule =
    R"html(<section style="margin:34px 0 16px;padding-top:10px;border-top:3px solid #059669;"><span style="font-size:11px;font-weight:800;color:#059669;letter-spacing:2px;margin-right:10px;">01 GUIDE</span><span style="font-size:19px;font-weight:800;color:#065F46;line-height:1.4;"><span leaf="">A&amp;B 指南</span></span></section>)html";
// The form of all remaining variants from 0 to 16. Number and label have separate spans without a
// leaf attribute, and only the heading text is a leaf run.
constexpr std::string_view kH2Badge =
    R"html(<section style="margin:34px 0 16px;display:flex;align-items:baseline;"><span style="font-size:13px;font-weight:800;color:#fff;background:#059669;border-radius:5px;padding:2px 9px;margin-right:12px;letter-spacing:1px;">01</span><span style="font-size:11px;font-weight:700;color:#059669;letter-spacing:2px;margin-right:10px;text-transform:uppercase;">GUIDE</span><span style="font-size:19px;font-weight:800;color:#065F46;line-height:1.4;"><span leaf="">A&amp;B 指南</span></span></section>)html";
constexpr std::string_view kH3Green =
    R"html(<p style="margin:24px 0 12px;font-size:16px;font-weight:800;color:#065F46;line-height:1.5;border-left:4px solid #059669;padding-left:12px;"><span leaf="">小节 &lt;3&gt;</span></p>)html";
// Easily confused with the quote box below: the lead has a 28px margin, 18px 22px padding, weight
// 700 and line height 1.9, against 24px, 16px 20px, 800 and 1.8 there.
constexpr std::string_view kLeadGreen =
    R"html(<section style="margin:0 0 28px;background:#ECFDF5;border-left:4px solid #059669;border-radius:0 10px 10px 0;padding:18px 22px;"><p style="margin:0;font-size:16px;font-weight:700;color:#065F46;line-height:1.9;"><span leaf="">导语</span></p></section>)html";
// A minimal theme drops the tinted background and narrows the bar from 4px to 3px. The remaining
// differences are the colours of graphite-minimal.
constexpr std::string_view kLeadMinimal =
    R"html(<section style="margin:0 0 28px;background:transparent;border-left:3px solid #52525B;border-radius:0 10px 10px 0;padding:18px 22px;"><p style="margin:0;font-size:16px;font-weight:700;color:#404040;line-height:1.9;"><span leaf="">导语</span></p></section>)html";
constexpr std::string_view kQuoteBoxGreen =
    R"html(<section style="margin:0 0 24px;background:#ECFDF5;border-left:4px solid #059669;border-radius:0 10px 10px 0;padding:16px 20px;"><p style="margin:0;font-size:16px;font-weight:800;color:#065F46;line-height:1.8;"><span leaf="">引用</span></p></section>)html";
// Changes in the same two ways as the minimal lead box: transparent background and a 3px bar.
constexpr std::string_view kQuoteBoxMinimal =
    R"html(<section style="margin:0 0 24px;background:transparent;border-left:3px solid #52525B;border-radius:0 10px 10px 0;padding:16px 20px;"><p style="margin:0;font-size:16px;font-weight:800;color:#404040;line-height:1.8;"><span leaf="">引用</span></p></section>)html";
// Variants 7 and 13, the same two that put a rule above their headings. The background is
// transparent with or without the minimal flag.
constexpr std::string_view kQuoteCentered =
    R"html(<section style="margin:28px 0;padding:22px 18px 16px;border-top:3px solid #059669;background:transparent;text-align:center;"><p style="margin:0;font-size:16px;font-weight:800;color:#065F46;line-height:1.6;"><span leaf="">引用</span></p></section>)html";
// Variants 9 and 15. This set differs from that of the heading with a left bar, so the two choices
// cannot share one test on the variant.
constexpr std::string_view kQuoteLeftBar =
    R"html(<section style="margin:30px 0;padding:0 0 0 18px;border-left:2px solid #059669;background:transparent;"><p style="margin:0;font-size:16px;font-weight:700;color:#065F46;line-height:1.6;"><span leaf="">引用</span></p></section>)html";
// One paragraph per source line, and the blank second line stays as a paragraph with an empty leaf
// run. Each window dot holds a full stop at font size 0, so its span is not empty although nothing
// shows.
constexpr std::string_view kCodeWindowCpp =
    R"html(<section style="margin:0 0 20px;border-radius:8px;overflow:hidden;background:#1E293B;box-shadow:0 4px 16px -8px rgba(15,23,42,0.4);"><section style="display:flex;align-items:center;padding:9px 14px;background:#0F172A;"><span style="display:inline-block;width:10px;height:10px;border-radius:50%;background:#FF5F56;margin-right:7px;font-size:0;line-height:0;overflow:hidden;">.</span><span style="display:inline-block;width:10px;height:10px;border-radius:50%;background:#FFBD2E;margin-right:7px;font-size:0;line-height:0;overflow:hidden;">.</span><span style="display:inline-block;width:10px;height:10px;border-radius:50%;background:#27C93F;font-size:0;line-height:0;overflow:hidden;">.</span><span style="margin-left:12px;font-size:12px;color:#64748B;font-family:Consolas,Monaco,monospace;letter-spacing:1px;"><span leaf="">cpp</span></span></section><section style="padding:11px 14px;"><p style="margin:0;font-family:'SF Mono',Consolas,Monaco,monospace;font-size:13px;line-height:1.6;color:#E2E8F0;"><span leaf="">int a = 1;</span></p><p style="margin:0;font-family:'SF Mono',Consolas,Monaco,monospace;font-size:13px;line-height:1.6;color:#E2E8F0;"><span leaf=""></span></p><p style="margin:0;font-family:'SF Mono',Consolas,Monaco,monospace;font-size:13px;line-height:1.6;color:#E2E8F0;"><span leaf="">if (a &lt; 2) {}</span></p></section></section>)html";
// Without a language the label span is left out altogether instead of being written empty. The
// title bar with its three dots stays.
constexpr std::string_view kCodeWindowNoLang =
    R"html(<section style="margin:0 0 20px;border-radius:8px;overflow:hidden;background:#1E293B;box-shadow:0 4px 16px -8px rgba(15,23,42,0.4);"><section style="display:flex;align-items:center;padding:9px 14px;background:#0F172A;"><span style="display:inline-block;width:10px;height:10px;border-radius:50%;background:#FF5F56;margin-right:7px;font-size:0;line-height:0;overflow:hidden;">.</span><span style="display:inline-block;width:10px;height:10px;border-radius:50%;background:#FFBD2E;margin-right:7px;font-size:0;line-height:0;overflow:hidden;">.</span><span style="display:inline-block;width:10px;height:10px;border-radius:50%;background:#27C93F;font-size:0;line-height:0;overflow:hidden;">.</span></section><section style="padding:11px 14px;"><p style="margin:0;font-family:'SF Mono',Consolas,Monaco,monospace;font-size:13px;line-height:1.6;color:#E2E8F0;"><span leaf="">x</span></p></section></section>)html";
// Empty code still draws the full window, but the inner section has no paragraph at all.
constexpr std::string_view kCodeWindowEmpty =
    R"html(<section style="margin:0 0 20px;border-radius:8px;overflow:hidden;background:#1E293B;box-shadow:0 4px 16px -8px rgba(15,23,42,0.4);"><section style="display:flex;align-items:center;padding:9px 14px;background:#0F172A;"><span style="display:inline-block;width:10px;height:10px;border-radius:50%;background:#FF5F56;margin-right:7px;font-size:0;line-height:0;overflow:hidden;">.</span><span style="display:inline-block;width:10px;height:10px;border-radius:50%;background:#FFBD2E;margin-right:7px;font-size:0;line-height:0;overflow:hidden;">.</span><span style="display:inline-block;width:10px;height:10px;border-radius:50%;background:#27C93F;font-size:0;line-height:0;overflow:hidden;">.</span></section><section style="padding:11px 14px;"></section></section>)html";
// The source address is escaped like text: & becomes &amp; and the quotes become &quot;, so it
// stays within the src attribute. This string is also the first part of every captioned case.
constexpr std::string_view kImageFrame =
    R"html(<section style="background:#FFF;border-radius:12px;padding:6px;border:1px solid #E5E7EB;box-shadow:0 4px 12px -2px rgba(0,0,0,0.08);margin-bottom:8px;"><section style="margin:0;border-radius:8px;overflow:hidden;"><span leaf=""><img src="a.gif?x=1&amp;y=&quot;2&quot;" style="max-width:100%;height:auto;display:block;margin:0 auto;"></span></section></section>)html";
// An animated image gets a badge in front of its description, each in its own leaf run.
constexpr std::string_view kGifCaption =
    R"html(<p style="text-align:center;margin:0 0 24px;"><span style="display:inline-block;background:#A7F3D0;color:#065F46;font-size:11px;font-weight:700;padding:1px 8px;border-radius:4px;margin-right:6px;"><span leaf="">GIF 动图</span></span><span style="font-size:12px;color:#9CA3AF;"><span leaf="">动图说明</span></span></p>)html";
// An animated image keeps its caption line for the badge even without a description, which leaves
// an empty leaf run. A still image without one gets no caption.
constexpr std::string_view kGifNoAltCaption =
    R"html(<p style="text-align:center;margin:0 0 24px;"><span style="display:inline-block;background:#A7F3D0;color:#065F46;font-size:11px;font-weight:700;padding:1px 8px;border-radius:4px;margin-right:6px;"><span leaf="">GIF 动图</span></span><span style="font-size:12px;color:#9CA3AF;"><span leaf=""></span></span></p>)html";
// Here the font size and colour sit on the paragraph itself, because there is no badge beside the
// text that needs a style of its own.
constexpr std::string_view kImageCaption =
    R"html(<p style="font-size:12px;color:#9CA3AF;text-align:center;margin:0 0 24px;"><span leaf="">图 1</span></p>)html";
// The padding of 18px and the indent of -18px cancel out on the first line. The bullet therefore
// starts at the left edge and wrapped lines begin 18px in. The bullet is outside the leaf run.
constexpr std::string_view kListUnordered =
    R"html(<section style="margin:0 0 8px;"><p style="margin:0 0 10px;font-size:15px;line-height:1.9;color:#374151;padding-left:18px;text-indent:-18px;"><span style="color:#059669;font-weight:700;">• </span><span leaf="">甲</span></p><p style="margin:0 0 10px;font-size:15px;line-height:1.9;color:#374151;padding-left:18px;text-indent:-18px;"><span style="color:#059669;font-weight:700;">• </span><span leaf="">a&lt;b</span></p></section>)html";
// Twelve items take the numbering past 9, which shows that two-digit numbers are written in full
// and that one-digit numbers are not padded.
constexpr std::string_view kListOrdered12 =
    R"html(<section style="margin:0 0 8px;"><p style="margin:0 0 10px;font-size:15px;line-height:1.9;color:#374151;padding-left:18px;text-indent:-18px;"><span style="color:#059669;font-weight:700;">1. </span><span leaf="">item 1</span></p><p style="margin:0 0 10px;font-size:15px;line-height:1.9;color:#374151;padding-left:18px;text-indent:-18px;"><span style="color:#059669;font-weight:700;">2. </span><span leaf="">item 2</span></p><p style="margin:0 0 10px;font-size:15px;line-height:1.9;color:#374151;padding-left:18px;text-indent:-18px;"><span style="color:#059669;font-weight:700;">3. </span><span leaf="">item 3</span></p><p style="margin:0 0 10px;font-size:15px;line-height:1.9;color:#374151;padding-left:18px;text-indent:-18px;"><span style="color:#059669;font-weight:700;">4. </span><span leaf="">item 4</span></p><p style="margin:0 0 10px;font-size:15px;line-height:1.9;color:#374151;padding-left:18px;text-indent:-18px;"><span style="color:#059669;font-weight:700;">5. </span><span leaf="">item 5</span></p><p style="margin:0 0 10px;font-size:15px;line-height:1.9;color:#374151;padding-left:18px;text-indent:-18px;"><span style="color:#059669;font-weight:700;">6. </span><span leaf="">item 6</span></p><p style="margin:0 0 10px;font-size:15px;line-height:1.9;color:#374151;padding-left:18px;text-indent:-18px;"><span style="color:#059669;font-weight:700;">7. </span><span leaf="">item 7</span></p><p style="margin:0 0 10px;font-size:15px;line-height:1.9;color:#374151;padding-left:18px;text-indent:-18px;"><span style="color:#059669;font-weight:700;">8. </span><span leaf="">item 8</span></p><p style="margin:0 0 10px;font-size:15px;line-height:1.9;color:#374151;padding-left:18px;text-indent:-18px;"><span style="color:#059669;font-weight:700;">9. </span><span leaf="">item 9</span></p><p style="margin:0 0 10px;font-size:15px;line-height:1.9;color:#374151;padding-left:18px;text-indent:-18px;"><span style="color:#059669;font-weight:700;">10. </span><span leaf="">item 10</span></p><p style="margin:0 0 10px;font-size:15px;line-height:1.9;color:#374151;padding-left:18px;text-indent:-18px;"><span style="color:#059669;font-weight:700;">11. </span><span leaf="">item 11</span></p><p style="margin:0 0 10px;font-size:15px;line-height:1.9;color:#374151;padding-left:18px;text-indent:-18px;"><span style="color:#059669;font-weight:700;">12. </span><span leaf="">item 12</span></p></section>)html";
// No table elements are used: each row is a paragraph and each cell an inline-block span with a
// minimum width of 90px. Header cells take the primary colour, body cells the light background.
constexpr std::string_view kTableWithRows =
    R"html(<section style="margin:0 0 24px;"><p style="margin:0 0 10px;"><span style="display:inline-block;min-width:90px;font-weight:800;color:#fff;background:#059669;padding:6px 10px;margin:0 4px 4px 0;border-radius:6px;"><span leaf="">名称</span></span><span style="display:inline-block;min-width:90px;font-weight:800;color:#fff;background:#059669;padding:6px 10px;margin:0 4px 4px 0;border-radius:6px;"><span leaf="">值</span></span></p><p style="margin:0 0 6px;"><span style="display:inline-block;min-width:90px;color:#374151;background:#ECFDF5;padding:6px 10px;margin:0 4px 4px 0;border-radius:6px;"><span leaf="">a</span></span><span style="display:inline-block;min-width:90px;color:#374151;background:#ECFDF5;padding:6px 10px;margin:0 4px 4px 0;border-radius:6px;"><span leaf="">1</span></span></p><p style="margin:0 0 6px;"><span style="display:inline-block;min-width:90px;color:#374151;background:#ECFDF5;padding:6px 10px;margin:0 4px 4px 0;border-radius:6px;"><span leaf="">b&amp;c</span></span><span style="display:inline-block;min-width:90px;color:#374151;background:#ECFDF5;padding:6px 10px;margin:0 4px 4px 0;border-radius:6px;"><span leaf="">2</span></span></p></section>)html";
// Without body rows the header row is still written and the section closes directly after it.
constexpr std::string_view kTableNoRows =
    R"html(<section style="margin:0 0 24px;"><p style="margin:0 0 10px;"><span style="display:inline-block;min-width:90px;font-weight:800;color:#fff;background:#059669;padding:6px 10px;margin:0 4px 4px 0;border-radius:6px;"><span leaf="">名称</span></span><span style="display:inline-block;min-width:90px;font-weight:800;color:#fff;background:#059669;padding:6px 10px;margin:0 4px 4px 0;border-radius:6px;"><span leaf="">值</span></span></p></section>)html";
// The line is an empty span with a background colour, so it has no leaf run and adds no text.
constexpr std::string_view kRuleGreen =
    R"html(<section style="margin:28px 0;text-align:center;"><span style="display:inline-block;width:40px;height:3px;border-radius:2px;background:#059669;opacity:0.5;"></span></section>)html";
// With neither value given, both placeholders stay in the text literally, braces included.
constexpr std::string_view kClosingBothEmpty =
    R"html(<section style="margin:36px 0 0;padding-top:20px;border-top:1px solid #A7F3D0;"><p style="margin:0 0 8px;font-size:14px;font-weight:700;color:#065F46;line-height:1.8;"><span leaf="">如果你觉得今天这篇有收获，欢迎</span><span leaf="" style="color:#059669;font-weight:700;">点赞、在看、转发</span><span leaf="">三连，我们下篇见</span></p><p style="margin:0;font-size:13px;color:#374151;line-height:1.8;"><span leaf="">我是 {作者名}，{一句话简介}</span></p></section>)html";
// Each placeholder is replaced on its own, so an author without a bio leaves the second one
// visible.
constexpr std::string_view kClosingBioEmpty =
    R"html(<section style="margin:36px 0 0;padding-top:20px;border-top:1px solid #A7F3D0;"><p style="margin:0 0 8px;font-size:14px;font-weight:700;color:#065F46;line-height:1.8;"><span leaf="">如果你觉得今天这篇有收获，欢迎</span><span leaf="" style="color:#059669;font-weight:700;">点赞、在看、转发</span><span leaf="">三连，我们下篇见</span></p><p style="margin:0;font-size:13px;color:#374151;line-height:1.8;"><span leaf="">我是 小明，{一句话简介}</span></p></section>)html";
// The opposite case: a bio alone must not remove the placeholder for the author.
constexpr std::string_view kClosingAuthorEmpty =
    R"html(<section style="margin:36px 0 0;padding-top:20px;border-top:1px solid #A7F3D0;"><p style="margin:0 0 8px;font-size:14px;font-weight:700;color:#065F46;line-height:1.8;"><span leaf="">如果你觉得今天这篇有收获，欢迎</span><span leaf="" style="color:#059669;font-weight:700;">点赞、在看、转发</span><span leaf="">三连，我们下篇见</span></p><p style="margin:0;font-size:13px;color:#374151;line-height:1.8;"><span leaf="">我是 {作者名}，写字的人</span></p></section>)html";
// Author and bio are content, so markup in them is shown as text: <b> arrives as &lt;b&gt;.
constexpr std::string_view kClosingBoth =
    R"html(<section style="margin:36px 0 0;padding-top:20px;border-top:1px solid #A7F3D0;"><p style="margin:0 0 8px;font-size:14px;font-weight:700;color:#065F46;line-height:1.8;"><span leaf="">如果你觉得今天这篇有收获，欢迎</span><span leaf="" style="color:#059669;font-weight:700;">点赞、在看、转发</span><span leaf="">三连，我们下篇见</span></p><p style="margin:0;font-size:13px;color:#374151;line-height:1.8;"><span leaf="">我是 &lt;b&gt;Li&lt;/b&gt;，写 &quot;代码&quot; &amp; 文字</span></p></section>)html";
// Expected without keywords. Plain text has no style attribute at all, and inline code is the only
// kind here whose span has no leaf attribute, though its text is escaped too.
constexpr std::string_view kAllKindsPlain =
    R"html(<p style="margin:0 0 18px;font-size:15px;line-height:1.9;color:#374151;"><span leaf="">a&lt;b</span><span leaf="" style="color:#059669;font-weight:700;">粗体</span><span style="background:#F1F5F9;color:#059669;padding:1px 6px;border-radius:4px;font-family:'SF Mono',Consolas,Monaco,monospace;font-size:14px;">x&lt;y</span><span leaf="" style="background:linear-gradient(transparent 60%, #A7F3D0 60%);font-weight:600;">高亮</span><span leaf="" style="border-bottom:2px solid #A7F3D0;font-weight:600;">下划</span><span leaf="" style="border-bottom:2px solid #A7F3D0;background:#ECFDF5;">标记</span></p>)html";
// The paragraph splits into plain, keyword, plain, keyword. The plain pieces carry an empty style
// because a keyword list is active.
constexpr std::string_view kLongestWins =
    R"html(<p style="margin:0 0 18px;font-size:15px;line-height:1.9;color:#374151;"><span leaf="" style="">我爱</span><span leaf="" style="border-bottom:2px solid #A7F3D0;font-weight:600;">北京市</span><span leaf="" style="">和</span><span leaf="" style="border-bottom:2px solid #A7F3D0;font-weight:600;">北京</span></p>)html";
// Differs from an ordinary text run only by the empty style attribute, which is how the tests can
// see that a keyword list was given but matched nothing.
constexpr std::string_view kNoMatchActive =
    R"html(<p style="margin:0 0 18px;font-size:15px;line-height:1.9;color:#374151;"><span leaf="" style="">我爱北京</span></p>)html";
// The bold run stays whole in its own style although its text is itself a keyword; the following
// plain text is emphasised as usual.
constexpr std::string_view kBoldNotEmphasised =
    R"html(<p style="margin:0 0 18px;font-size:15px;line-height:1.9;color:#374151;"><span leaf="" style="">在</span><span leaf="" style="color:#059669;font-weight:700;">北京市</span><span leaf="" style="border-bottom:2px solid #A7F3D0;font-weight:600;">北京</span></p>)html";

// Counts matches that do not overlap, because the search resumes behind each match. The needle
// must not be empty: the position would then never advance and the loop would not end.
std::size_t count_of(std::string_view haystack, std::string_view needle) {
  std::size_t count = 0;
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// ---- escaping and leaf runs ----

TEST(EscapeHtml, ReplacesExactlyFourCharacters) {
  struct Case {
    std::string_view input;
    std::string_view expected;
  };
  // An apostrophe stays, since attributes are written with double quotes. Text that is already
  // escaped is escaped again (&amp; becomes &amp;amp;), so the function must be given raw text
  // exactly once. Line endings pass through untouched.
  const Case cases[] = {
      {"", ""},
      {"it's", "it's"},
      {"<a href=\"x\">&</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"},
      {"&amp;", "&amp;amp;"},
      {"line\nnext\r\n", "line\nnext\r\n"},
      {"中文\"引号\"", "中文&quot;引号&quot;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escape_html(c.input), c.expected) << c.input;
    // Starts from a non-empty string to show that the appending form keeps what is already there.
    std::string appended = "x";
    append_escaped(appended, c.input);
    EXPECT_EQ(appended, "x" + std::string(c.expected));
  }
}

// Every length up to three blocks of sixteen, with each of the four characters at every place:
// the blocks, the last bytes taken again from the block that ends the text, and the bytes
// before them.
TEST(EscapeHtml, EveryPlaceInAndAroundTheBlocks) {
  // A simple byte-by-byte reference. It shares no code with the function under test, so an error
  // in handling blocks cannot hide in both results.
  const auto plain_escape = [](std::string_view text) {
    std::string out;
    for (const char c : text) {
      switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
      }
    }
    return out;
  };
  // Lengths below 16 never fill a block, 16, 32 and 48 fill blocks exactly, and those between
  // leave a rest.
  for (std::size_t length = 1; length <= 48; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const char special : {'"', '&', '<', '>'}) {
        std::string text(length, 'x');
        text[at] = special;
        // Puts a second character at the mirrored place, so each text is tested near both ends.
        // With length 3, at 0 and special '<' the text is "<x>", which escapes to "&lt;x&gt;" with
        // 9 bytes. In the middle of an odd length both places coincide, and this later write is
        // the one that counts.
        text[length - 1 - at] = special == '<' ? '>' : '<';
        const std::string expected = plain_escape(text);
        EXPECT_EQ(escape_html(text), expected) << length << " " << at;
        // The size must be exact for every text and not just an upper bound.
        EXPECT_EQ(escaped_size(text), expected.size()) << length << " " << at;
      }
    }
  }
}

// Empty text still gives the pair of tags, which the blank code lines and the caption without a
// description rely on. The appending form must leave the "<p>" before it alone.
TEST(LeafRun, EscapesAndWraps) {
  EXPECT_EQ(leaf_run("a'b<c>"), "<span leaf=\"\">a'b&lt;c&gt;</span>");
  EXPECT_EQ(leaf_run(""), "<span leaf=\"\"></span>");
  std::string out = "<p>";
  append_leaf_run(out, "&");
  EXPECT_EQ(out, "<p><span leaf=\"\">&amp;</span>");
}

TEST(AppendTemplate, FillsRepeatedPlaceholdersAndKeepsOtherBraces) {
  std::string out;
  // The pieces in order: a repeated placeholder, a brace without a number, a lone brace, an index
  // beyond the two arguments, and a placeholder that is never closed.
  append_template(out, "{0}-{1}-{0}|{x}|{|{9}|{12", {"a", "{1}"});
  // Arguments are not scanned again; unknown or malformed placeholders stay literal.
  EXPECT_EQ(out, "a-{1}-a|{x}|{|{9}|{12");
}

// ---- block templates ----

TEST(BlockTemplates, TitleTocH3AndRule) {
  const Theme green = theme_by_id("ruvo-green");
  // The text holds all four characters that need escaping, so this also shows that the title goes
  // through the escaping.
  EXPECT_EQ(render_title(green, "Hello <World> & \"you\""), kTitleGreen);
  EXPECT_EQ(render_toc(green, {"一", "二", "三"}), kTocGreen);
  EXPECT_EQ(render_h3(green, "小节 <3>"), kH3Green);
  EXPECT_EQ(render_rule(green), kRuleGreen);
}

// Five entries must give exactly the string expected for three, so there is no ellipsis or other
// hint that entries were cut.
TEST(BlockTemplates, TocShowsOnlyTheFirstThreeEntries) {
  const Theme green = theme_by_id("ruvo-green");
  EXPECT_EQ(render_toc(green, {"一", "二", "三", "四", "五"}), kTocGreen);
  const std::string two = render_toc(green, {"一", "二"});
  // The pattern includes the end of the bullet's style, so a middle dot in the heading text could
  // not be counted by mistake.
  EXPECT_EQ(count_of(two, "margin-right:8px;\">·</span>"), 2u);
  EXPECT_EQ(count_of(render_toc(green, {}), "·"), 0u);
}

TEST(BlockTemplates, H2TemplateFollowsStyleVariant) {
  const Theme green = theme_by_id("ruvo-green");
  // The index is the variant. Reading it off: 4, 15 and 16 have the left bar, 7 and 13 the top
  // rule, 8, 9 and 14 the underline, and the rest the badge. A new variant needs an entry here as
  // well as a higher loop limit.
  const std::string_view expected_by_variant[17] = {
      kH2Badge, kH2Badge,   kH2Badge,      kH2Badge,      kH2LeftBar, kH2Badge,
      kH2Badge, kH2TopRule, kH2Underlined, kH2Underlined, kH2Badge,   kH2Badge,
      kH2Badge, kH2TopRule, kH2Underlined, kH2LeftBar,    kH2LeftBar,
  };
  for (std::uint8_t v = 0; v <= 16; ++v) {
    // The cast to int is needed because a std::uint8_t is streamed as a character, which would
    // make the message unreadable.
    EXPECT_EQ(render_h2(with_variant(green, v), "01", "GUIDE", "A&B 指南"), expected_by_variant[v])
        << "style_variant " << int(v);
  }
}

// With an empty number the badge form still writes its number span, and the label does not move
// into it. Variant 7 shows the other layout, where both stand in one span.
TEST(BlockTemplates, H2WritesNumberAndLabelUnescapedAndEmptyBadge) {
  const Theme green = theme_by_id("ruvo-green");
  const std::string badge = render_h2(green, "", "SECTION", "t");
  EXPECT_NE(badge.find("letter-spacing:1px;\"></span>"), std::string::npos);
  EXPECT_NE(badge.find("text-transform:uppercase;\">SECTION</span>"), std::string::npos);
  const std::string top = render_h2(with_variant(green, 7), "∞", "SUMMARY", "t");
  EXPECT_NE(top.find("margin-right:10px;\">∞ SUMMARY</span>"), std::string::npos);
}

TEST(BlockTemplates, LeadBoxAndQuoteInNormalAndMinimalThemes) {
  const Theme green = theme_by_id("ruvo-green");
  // A built-in theme whose minimal flag is set, so lead and quote take the transparent form with
  // the narrow bar.
  const Theme minimal = theme_by_id("graphite-minimal");
  EXPECT_EQ(render_lead_box(green, "导语"), kLeadGreen);
  EXPECT_EQ(render_lead_box(minimal, "导语"), kLeadMinimal);
  EXPECT_EQ(render_quote(green, "引用"), kQuoteBoxGreen);
  EXPECT_EQ(render_quote(minimal, "引用"), kQuoteBoxMinimal);
}

TEST(BlockTemplates, QuoteTemplateFollowsStyleVariant) {
  const Theme green = theme_by_id("ruvo-green");
  Theme minimal_green = green;
  // Only the flag changes and the colours stay green, so the expected strings for the special
  // variants can be reused as they are.
  minimal_green.meta.minimal = true;
  for (std::uint8_t v = 0; v <= 16; ++v) {
    // The box is the default and four variants replace it: 7 and 13 are centred, 9 and 15 have the
    // left bar.
    std::string_view expected = kQuoteBoxGreen;
    if (v == 7 || v == 13) expected = kQuoteCentered;
    if (v == 9 || v == 15) expected = kQuoteLeftBar;
    EXPECT_EQ(render_quote(with_variant(green, v), "引用"), expected) << int(v);
    // The special variants ignore `minimal`.
    if (expected != kQuoteBoxGreen) {
      // Runs just for those four variants. In the box form the flag does change the output, so a
      // comparison with the green box would fail there.
      EXPECT_EQ(render_quote(with_variant(minimal_green, v), "引用"), expected) << int(v);
    }
  }
}

// The code is split at line feeds, and a line feed at the very end does not open another line. So
// "a\n\n\nb\n" gives a, two empty lines and b, which makes four paragraphs.
TEST(BlockTemplates, CodeWindowLines) {
  const Theme green = theme_by_id("ruvo-green");
  struct Case {
    std::string_view lang;
    std::string_view code;
    std::string_view expected;
  };
  const Case cases[] = {
      {"cpp", "int a = 1;\n\nif (a < 2) {}", kCodeWindowCpp},
      {"cpp", "int a = 1;\n\nif (a < 2) {}\n", kCodeWindowCpp},        // no empty last line
      {"cpp", "int a = 1;\r\n\r\nif (a < 2) {}\r\n", kCodeWindowCpp},  // CR before LF dropped
      {"", "x", kCodeWindowNoLang},
      {"", "", kCodeWindowEmpty},
  };
  for (const Case& c : cases)
    EXPECT_EQ(render_code_block(green, c.lang, c.code), c.expected) << c.code;

  // One line feed alone is one empty line; a lone CR stays in its line.
  const std::string empty_line = render_code_block(green, "", "\n");
  // Compare with the empty string in the table above, which gives no line at all.
  EXPECT_EQ(count_of(empty_line, "color:#E2E8F0;\"><span leaf=\"\"></span></p>"), 1u);
  // Only a CR directly before a line feed belongs to the line ending; in the middle of a line it
  // is content and must survive.
  EXPECT_NE(render_code_block(green, "", "a\rb").find("<span leaf=\"\">a\rb</span>"),
            std::string::npos);
  // Middle empty lines are kept.
  EXPECT_EQ(count_of(render_code_block(green, "", "a\n\n\nb\n"), "<p style="), 4u);
}

// The last argument marks an animated image. It alone decides whether the badge is written; the
// file extension does not, since the same .gif address is used for both kinds.
TEST(BlockTemplates, ImageFrameAndCaptions) {
  const Theme green = theme_by_id("ruvo-green");
  const std::string src = "a.gif?x=1&y=\"2\"";
  EXPECT_EQ(render_image(green, "", src, false), kImageFrame);
  // The caption follows the frame as a separate block with no wrapper around the two.
  EXPECT_EQ(render_image(green, "图 1", src, false),
            std::string(kImageFrame) + std::string(kImageCaption));
  EXPECT_EQ(render_image(green, "动图说明", src, true),
            std::string(kImageFrame) + std::string(kGifCaption));
  EXPECT_EQ(render_image(green, "", src, true),
            std::string(kImageFrame) + std::string(kGifNoAltCaption));
}

TEST(BlockTemplates, Lists) {
  const Theme green = theme_by_id("ruvo-green");
  EXPECT_EQ(render_list(green, false, {"甲", "a<b"}), kListUnordered);
  std::vector<std::string> twelve;
  // Numbering starts at 1, so the text of each item names the number expected in front of it.
  for (int i = 1; i <= 12; ++i) twelve.push_back("item " + std::to_string(i));
  const std::string ordered = render_list(green, true, twelve);
  EXPECT_EQ(ordered, kListOrdered12);
  EXPECT_NE(ordered.find("font-weight:700;\">12. </span>"), std::string::npos);
  // An empty list is not skipped; the section is written without items.
  EXPECT_EQ(render_list(green, true, {}), "<section style=\"margin:0 0 8px;\"></section>");
}

TEST(BlockTemplates, TableWithAndWithoutRows) {
  const Theme green = theme_by_id("ruvo-green");
  // The cell "b&c" shows that cells are escaped one by one.
  EXPECT_EQ(render_table(green, {"名称", "值"}, {{"a", "1"}, {"b&c", "2"}}), kTableWithRows);
  EXPECT_EQ(render_table(green, {"名称", "值"}, {}), kTableNoRows);
}

// Covers each combination of author and bio being given or empty. Blanks are not trimmed: with "
// 小明 " the line has two blanks before the name, one from the sentence and one from the value, and
// one more before the comma.
TEST(BlockTemplates, ClosingAuthorAndBio) {
  const Theme green = theme_by_id("ruvo-green");
  struct Case {
    std::string_view author;
    std::string_view bio;
    std::string_view expected;
  };
  const Case cases[] = {
      {"", "", kClosingBothEmpty},
      {"小明", "", kClosingBioEmpty},
      {"", "写字的人", kClosingAuthorEmpty},
      {"<b>Li</b>", "写 \"代码\" & 文字", kClosingBoth},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render_closing(green, c.author, c.bio), c.expected) << c.author << "/" << c.bio;
  }
  // Author and bio are used as given, blanks included.
  EXPECT_NE(render_closing(green, " 小明 ", "").find("我是  小明 ，{一句话简介}"),
            std::string::npos);
}

// ---- theme strings are attribute-escaped ----

Theme hostile_theme() {
  Theme theme = theme_by_id("ruvo-green");
  // Written raw, this value would close the style attribute and the tag, add an image element and
  // open another tag.
  const std::string evil = "red\"><img src=x onerror=alert(1)><b a=\"";
  ThemeMeta& m = theme.meta;
  // Fills every colour and style string of the theme that the templates below write, so each
  // output must contain the value at least once.
  m.primary = m.light_bg = m.light_tag = m.dark_text = m.title_color = m.body_color = m.rule_color =
      m.underline_css = evil;
  // Keeps the lead and quote boxes on the tinted form, where the light background is really
  // written; the minimal form would replace it with transparent.
  m.minimal = false;
  return theme;
}

// Goes through all variants, because the heading and quote templates insert the colours at
// different places in each.
TEST(ThemeStringEscaping, HostileOverrideCannotLeaveTheStyleAttribute) {
  // Written by hand instead of calling escape_html, so the expectation does not depend on the
  // function whose effect is being checked.
  const std::string evil_escaped = "red&quot;&gt;&lt;img src=x onerror=alert(1)&gt;&lt;b a=&quot;";
  for (std::uint8_t v = 0; v <= 16; ++v) {
    Theme theme = with_variant(hostile_theme(), v);
    // Each entry has to write at least one theme string, or the last check in the loop below
    // fails. The inline call uses every span kind, and the keyword 关键 inside 关键词 also takes the
    // underline style through the keyword path.
    const std::vector<std::string> outputs = {
        render_title(theme, "t"),
        render_toc(theme, {"a"}),
        render_h2(theme, "01", "GUIDE", "t"),
        render_h3(theme, "t"),
        render_lead_box(theme, "t"),
        render_quote(theme, "t"),
        render_image(theme, "alt", "s.gif", true),
        render_list(theme, true, {"a"}),
        render_table(theme, {"h"}, {{"c"}}),
        render_rule(theme),
        render_closing(theme, "", ""),
        render_inline_spans(theme,
                            {{InlineKind::Text, "关键词"},
                             {InlineKind::Bold, "b"},
                             {InlineKind::Code, "c"},
                             {InlineKind::Highlight, "h"},
                             {InlineKind::Underline, "u"},
                             {InlineKind::Mark, "m"}},
                            std::vector<std::string>{"关键"}),
    };
    for (const std::string& html : outputs) {
      EXPECT_EQ(html.find("<img src=x"), std::string::npos) << html;
      EXPECT_EQ(html.find("<b a="), std::string::npos) << html;
      // Without this check an output that lost the colour altogether would pass the two searches
      // before it.
      EXPECT_NE(html.find(evil_escaped), std::string::npos) << html;
    }
  }
  // Compares one complete result, which is the expected rule with only its colour replaced.
  // Nothing around the value may change.
  EXPECT_EQ(
      render_rule(hostile_theme()),
      "<section style=\"margin:28px 0;text-align:center;\"><span style=\"display:inline-block;"
      "width:40px;height:3px;border-radius:2px;background:" +
          evil_escaped + ";opacity:0.5;\"></span></section>");
}

// The primary colours and underline styles of the built-in themes contain none of the four escaped
// characters, so escaping must leave them as they are. A new theme that breaks this shows up here
// with its id.
TEST(ThemeStringEscaping, BuiltInThemesAreWrittenVerbatim) {
  for (const Theme& theme : builtin_themes()) {
    const ThemeMeta& m = theme.meta;
    EXPECT_NE(render_rule(theme).find("background:" + m.primary + ";opacity"), std::string::npos);
    // The vector type is spelled out to select the overload that takes a keyword list instead of
    // the one that takes a matcher.
    const std::string underline =
        render_inline_spans(theme, {{InlineKind::Underline, "u"}}, std::vector<std::string>{});
    EXPECT_NE(underline.find("<span leaf=\"\" style=\"" + m.underline_css + "\">u</span>"),
              std::string::npos)
        << m.id;
  }
}

// ---- paragraphs and inline spans ----

TEST(InlineSpans, EveryKindWithoutKeywords) {
  const Theme green = theme_by_id("ruvo-green");
  // One span of each kind in the order of the expected string. Text and code contain '<' to show
  // that both are escaped.
  const std::vector<Inline> spans = {
      {InlineKind::Text, "a<b"},       {InlineKind::Bold, "粗体"},      {InlineKind::Code, "x<y"},
      {InlineKind::Highlight, "高亮"}, {InlineKind::Underline, "下划"}, {InlineKind::Mark, "标记"},
  };
  const std::string html = render_inline_spans(green, spans, std::vector<std::string>{});
  EXPECT_EQ(html, kAllKindsPlain);
  // With an empty keyword list no run may carry the empty style attribute.
  EXPECT_EQ(html.find("style=\"\""), std::string::npos);
}

// What counts is whether the list has entries, not whether one of them matches. Even a list that
// holds just an empty string switches the form.
TEST(InlineSpans, KeywordListSwitchesTextRunsToEmptyStyle) {
  const Theme green = theme_by_id("ruvo-green");
  const std::vector<Inline> spans = {{InlineKind::Text, "我爱北京"}};
  struct Case {
    std::vector<std::string> keywords;
    bool empty_style;
  };
  const Case cases[] = {
      {{}, false},    {{"上海"}, true},
      {{"北"}, true},                        // too short to match, still switches the form
      {{""}, true},   {{"北京市区"}, true},  // does not fit before the end of the span
  };
  for (const Case& c : cases) {
    const std::string html = render_inline_spans(green, spans, c.keywords);
    EXPECT_EQ(html.find("style=\"\"") != std::string::npos, c.empty_style);
    if (c.empty_style) {
      // The text must also stay in one piece: a keyword that does not match may not split the run.
      EXPECT_EQ(html, kNoMatchActive);
    }
  }
}

TEST(InlineSpans, LongestKeywordWinsAndEveryOccurrenceIsEmphasised) {
  const Theme green = theme_by_id("ruvo-green");
  const std::vector<Inline> spans = {{InlineKind::Text, "我爱北京市和北京"}};
  // At the first 北 both keywords match, and the longer one is taken. The search goes on after 市,
  // so 和 stays plain and the final 北京 matches the shorter keyword.
  EXPECT_EQ(render_inline_spans(green, spans, std::vector<std::string>{"北京", "北京市"}),
            kLongestWins);
  // The order of the list must not matter, and the one-character 京 may neither be emphasised nor
  // end a match early.
  EXPECT_EQ(render_inline_spans(green, spans, std::vector<std::string>{"北京市", "北京", "京"}),
            kLongestWins);
}

// Both characters do occur in the text, side by side, yet the run stays whole.
TEST(InlineSpans, OneCharacterKeywordIsNeverEmphasised) {
  const Theme green = theme_by_id("ruvo-green");
  const std::string html = render_inline_spans(green, {{InlineKind::Text, "我爱北京"}},
                                               std::vector<std::string>{"北", "京"});
  EXPECT_EQ(html, kNoMatchActive);
}

TEST(InlineSpans, BoldTextIsNotEmphasisedInside) {
  const Theme green = theme_by_id("ruvo-green");
  // The bold span stands between two plain ones, so the test also shows that matching starts
  // afresh after it.
  const std::vector<Inline> spans = {
      {InlineKind::Text, "在"}, {InlineKind::Bold, "北京市"}, {InlineKind::Text, "北京"}};
  EXPECT_EQ(render_inline_spans(green, spans, std::vector<std::string>{"北京市", "北京"}),
            kBoldNotEmphasised);
}

// The two spans would read as the keyword when joined, but each is searched on its own.
TEST(InlineSpans, KeywordsDoNotCrossSpanBoundaries) {
  const Theme green = theme_by_id("ruvo-green");
  const std::vector<Inline> spans = {{InlineKind::Text, "北"}, {InlineKind::Text, "京"}};
  const std::string html = render_inline_spans(green, spans, std::vector<std::string>{"北京"});
  EXPECT_EQ(html.find(green.meta.underline_css), std::string::npos);
  // Two runs are expected, so neighbouring text spans are not merged in the output either.
  EXPECT_EQ(count_of(html, "<span leaf=\"\" style=\"\">"), 2u);
}

// Matching works on the raw text and escaping follows. A search in escaped text would meet
// AT&amp;T and never find the keyword AT&T.
TEST(InlineSpans, KeywordEmphasisIsCaseSensitiveAndEscaped) {
  const Theme green = theme_by_id("ruvo-green");
  const std::string u = green.meta.underline_css;
  const std::string html = render_inline_spans(green, {{InlineKind::Text, "AT&T at&t AT&T"}},
                                               std::vector<std::string>{"AT&T"});
  const std::string kw = "<span leaf=\"\" style=\"" + u + "\">AT&amp;T</span>";
  // Both upper-case occurrences are emphasised, while the lower-case one stays in the plain run
  // together with the blanks on either side.
  EXPECT_NE(html.find(kw + "<span leaf=\"\" style=\"\"> at&amp;t </span>" + kw + "</p>"),
            std::string::npos)
      << html;
}

// A matcher built once can serve many calls in place of the list, so both ways must give identical
// HTML.
TEST(InlineSpans, MatcherOverloadGivesTheSameHtml) {
  const Theme green = theme_by_id("ruvo-green");
  const std::vector<std::string> keywords = {"北京", "北京市", "x"};
  const KeywordMatcher matcher = build_keyword_matcher(keywords);
  // The text makes the matcher take 北京市, then 北京, and leave a single 北 at the end. The marked span
  // contains a keyword as well, so both overloads must also agree on a kind other than plain text.
  const std::vector<Inline> spans = {{InlineKind::Text, "北京市北京北"},
                                     {InlineKind::Mark, "北京"}};
  EXPECT_EQ(render_inline_spans(green, spans, matcher),
            render_inline_spans(green, spans, keywords));
  // A default-constructed matcher means the same as an empty list, so plain runs keep the form
  // without a style attribute.
  EXPECT_EQ(render_inline_spans(green, spans, KeywordMatcher{}),
            render_inline_spans(green, spans, std::vector<std::string>{}));
}

}  // namespace
}  // namespace quorvel::theme
