/*
 * Turns theme values and article text into HTML fragments with inline styles. The markup is held
 * as constant templates that are split during compilation, either into literal parts with numbered
 * arguments or into the text around a slot that is filled piece by piece. At run time
 * theme_strings prepares the theme values, and the append functions combine them with the text and
 * write straight into the caller's buffer. The render functions run the same templates into a
 * string of their own, reserved by an estimated size. Theme strings are already escaped when they
 * reach a template, while article text is escaped as it is written, so a value must be passed in
 * the form that fits it.
 */
#include <algorithm>
#include <string>

#include "theme/template_parts.h"
#include "theme/templates.h"

namespace quorvel::theme {
namespace {

// The number in a placeholder is an index into the argument list of the append function that uses
// the template. Renumbering here means reordering that list too, because nothing checks that a
// colour lands in a colour position.
constexpr std::string_view kTitle =
    R"html(<section style="margin:0 0 8px;"><p style="margin:0;font-size:{0}px;font-weight:{1};color:{2};line-height:1.4;letter-spacing:0.5px;">{3}</p></section>)html";
constexpr std::string_view kTocEntry =
    R"html(<p style="margin:0 0 8px;font-size:14px;color:{0};line-height:1.8;"><span style="color:{1};font-weight:700;margin-right:8px;">·</span>{2}</p>)html";
// {3} is a slot rather than an argument: the template is cut there so that the entries can be
// written one after another between the two halves.
constexpr std::string_view kToc =
    R"html(<section style="margin:0 0 28px;background:{0};border-radius:12px;padding:18px 22px;"><p style="margin:0 0 12px;font-size:13px;font-weight:800;color:{1};letter-spacing:2px;">{2}</p>{3}</section>)html";
constexpr std::string_view kH2Underlined =
    R"html(<section style="margin:34px 0 16px;padding-bottom:8px;border-bottom:1px solid {0};"><span style="font-size:{1}px;font-weight:{2};color:{3};line-height:1.4;">{4}</span></section>)html";
constexpr std::string_view kH2LeftBar =
    R"html(<section style="margin:36px 0 17px;border-left:2px solid {0};padding-left:14px;"><span style="font-size:{1}px;font-weight:{2};color:{3};line-height:1.45;">{4}</span></section>)html";
// {0} occurs twice and takes the same argument both times, so the rule and the small number line
// share one colour.
constexpr std::string_view kH2TopRule =
    R"html(<section style="margin:34px 0 16px;padding-top:10px;border-top:3px solid {0};"><span style="font-size:11px;font-weight:800;color:{0};letter-spacing:2px;margin-right:10px;">{1} {2}</span><span style="font-size:{3}px;font-weight:{4};color:{5};line-height:1.4;">{6}</span></section>)html";
constexpr std::string_view kH2Badge =
    R"html(<section style="margin:34px 0 16px;display:flex;align-items:baseline;"><span style="font-size:13px;font-weight:800;color:#fff;background:{0};border-radius:5px;padding:2px 9px;margin-right:12px;letter-spacing:1px;">{1}</span><span style="font-size:11px;font-weight:700;color:{0};letter-spacing:2px;margin-right:10px;text-transform:uppercase;">{2}</span><span style="font-size:{3}px;font-weight:{4};color:{5};line-height:1.4;">{6}</span></section>)html";
constexpr std::string_view kH3 =
    R"html(<p style="margin:24px 0 12px;font-size:{0}px;font-weight:{1};color:{2};line-height:1.5;border-left:4px solid {3};padding-left:12px;">{4}</p>)html";
// {1} receives a width with its unit, such as 4px, unlike the font sizes, where the template
// supplies the px.
constexpr std::string_view kLeadBox =
    R"html(<section style="margin:0 0 28px;background:{0};border-left:{1} solid {2};border-radius:0 10px 10px 0;padding:18px 22px;"><p style="margin:0;font-size:16px;font-weight:700;color:{3};line-height:1.9;">{4}</p></section>)html";
constexpr std::string_view kQuoteCentered =
    R"html(<section style="margin:28px 0;padding:22px 18px 16px;border-top:3px solid {0};background:transparent;text-align:center;"><p style="margin:0;font-size:{1}px;font-weight:800;color:{2};line-height:1.6;">{3}</p></section>)html";
constexpr std::string_view kQuoteLeftBar =
    R"html(<section style="margin:30px 0;padding:0 0 0 18px;border-left:2px solid {0};background:transparent;"><p style="margin:0;font-size:{1}px;font-weight:700;color:{2};line-height:1.6;">{3}</p></section>)html";
constexpr std::string_view kQuoteBox =
    R"html(<section style="margin:0 0 24px;background:{0};border-left:{1} solid {2};border-radius:0 10px 10px 0;padding:16px 20px;"><p style="margin:0;font-size:{3}px;font-weight:800;color:{4};line-height:1.8;">{5}</p></section>)html";
constexpr std::string_view kCodeLine =
    R"html(<p style="margin:0;font-family:'SF Mono',Consolas,Monaco,monospace;font-size:13px;line-height:1.6;color:#E2E8F0;">{0}</p>)html";
constexpr std::string_view kCodeLang =
    R"html(<span style="margin-left:12px;font-size:12px;color:#64748B;font-family:Consolas,Monaco,monospace;letter-spacing:1px;">{0}</span>)html";
// {0} is the slot for the optional language label and {1} the slot for the code lines. The three
// window buttons contain a dot at font size 0, so the spans are not empty but show only their
// coloured circle.
constexpr std::string_view kCodeWindow =
    R"html(<section style="margin:0 0 20px;border-radius:8px;overflow:hidden;background:#1E293B;box-shadow:0 4px 16px -8px rgba(15,23,42,0.4);"><section style="display:flex;align-items:center;padding:9px 14px;background:#0F172A;"><span style="display:inline-block;width:10px;height:10px;border-radius:50%;background:#FF5F56;margin-right:7px;font-size:0;line-height:0;overflow:hidden;">.</span><span style="display:inline-block;width:10px;height:10px;border-radius:50%;background:#FFBD2E;margin-right:7px;font-size:0;line-height:0;overflow:hidden;">.</span><span style="display:inline-block;width:10px;height:10px;border-radius:50%;background:#27C93F;font-size:0;line-height:0;overflow:hidden;">.</span>{0}</section><section style="padding:11px 14px;">{1}</section></section>)html";
// The image brings its own leaf span, so its address is filled in escaped and not as a leaf run,
// which would put a tag inside the src attribute.
constexpr std::string_view kImage =
    R"html(<span leaf=""><img src="{0}" style="max-width:100%;height:auto;display:block;margin:0 auto;"></span>)html";
constexpr std::string_view kImageFrame =
    R"html(<section style="background:#FFF;border-radius:12px;padding:6px;border:1px solid #E5E7EB;box-shadow:0 4px 12px -2px rgba(0,0,0,0.08);margin-bottom:8px;"><section style="margin:0;border-radius:8px;overflow:hidden;">{0}</section></section>)html";
constexpr std::string_view kGifCaption =
    R"html(<p style="text-align:center;margin:0 0 24px;"><span style="display:inline-block;background:{0};color:{1};font-size:11px;font-weight:700;padding:1px 8px;border-radius:4px;margin-right:6px;">{2}</span><span style="font-size:12px;color:#9CA3AF;">{3}</span></p>)html";
constexpr std::string_view kImageCaption =
    R"html(<p style="font-size:12px;color:#9CA3AF;text-align:center;margin:0 0 24px;">{0}</p>)html";
// The padding of 18px and the indent of -18px cancel out on the first line, so the marker starts
// at 0 and wrapped lines start at 18px.
constexpr std::string_view kListItem =
    R"html(<p style="margin:0 0 10px;font-size:{0}px;line-height:1.9;color:{1};padding-left:18px;text-indent:-18px;"><span style="color:{2};font-weight:700;">{3}</span>{4}</p>)html";
constexpr std::string_view kList = R"html(<section style="margin:0 0 8px;">{0}</section>)html";
constexpr std::string_view kTableHeaderCell =
    R"html(<span style="display:inline-block;min-width:90px;font-weight:800;color:#fff;background:{0};padding:6px 10px;margin:0 4px 4px 0;border-radius:6px;">{1}</span>)html";
constexpr std::string_view kTableBodyCell =
    R"html(<span style="display:inline-block;min-width:90px;color:{0};background:{1};padding:6px 10px;margin:0 4px 4px 0;border-radius:6px;">{2}</span>)html";
constexpr std::string_view kTableRow = R"html(<p style="margin:0 0 6px;">{0}</p>)html";
constexpr std::string_view kTable =
    R"html(<section style="margin:0 0 24px;"><p style="margin:0 0 10px;">{0}</p>{1}</section>)html";
constexpr std::string_view kRule =
    R"html(<section style="margin:28px 0;text-align:center;"><span style="display:inline-block;width:40px;height:3px;border-radius:2px;background:{0};opacity:0.5;"></span></section>)html";
// Only {2} already sits inside a leaf span. The texts for {0} and {3} have to bring their own, so
// they are passed in leaf form.
constexpr std::string_view kCallToAction =
    R"html({0}<span leaf="" style="color:{1};font-weight:700;">{2}</span>{3})html";
// {2} is a slot for the call to action, which is markup written by its own template. The later
// placeholders keep their numbers 3 and 4 after the cut.
constexpr std::string_view kClosing =
    R"html(<section style="margin:36px 0 0;padding-top:20px;border-top:1px solid {0};"><p style="margin:0 0 8px;font-size:14px;font-weight:700;color:{1};line-height:1.8;">{2}</p><p style="margin:0;font-size:13px;color:{3};line-height:1.8;">{4}</p></section>)html";

constexpr std::string_view kTocLabel = "目录 / 导读";
constexpr std::string_view kGifChip = "GIF 动图";
constexpr std::string_view kCallToActionBefore = "如果你觉得今天这篇有收获，欢迎";
constexpr std::string_view kCallToActionStrong = "点赞、在看、转发";
constexpr std::string_view kCallToActionAfter = "三连，我们下篇见";
// Stands in for an empty author. It is inserted as a value and never scanned as a template, so its
// braces appear in the output as they are.
constexpr std::string_view kAuthorPlaceholder = "{作者名}";
constexpr std::string_view kBioPlaceholder = "{一句话简介}";

// The second argument must exceed the highest placeholder number. With 4, this template becomes
// five parts: four literals followed by arguments 0 to 3, then the closing tags with arg -1. With
// 3, the text {3} would stay in the output. A template needing more than 12 parts fails to
// compile, because the throw is reached during constant evaluation.
constexpr auto kTitleT = compile_template(kTitle, 4);
constexpr auto kTocEntryT = compile_template(kTocEntry, 3);
// Compiles only the text before the slot, which uses arguments 0 to 2. The text after it has no
// placeholders and is appended as a plain view.
constexpr auto kTocOpen = compile_template(slot_prefix(kToc, "{3}"), 3);
constexpr std::string_view kTocClose = slot_suffix(kToc, "{3}");
constexpr auto kH2UnderlinedT = compile_template(kH2Underlined, 5);
constexpr auto kH2LeftBarT = compile_template(kH2LeftBar, 5);
constexpr auto kH2TopRuleT = compile_template(kH2TopRule, 7);
constexpr auto kH2BadgeT = compile_template(kH2Badge, 7);
constexpr auto kH3T = compile_template(kH3, 5);
constexpr auto kLeadBoxT = compile_template(kLeadBox, 5);
constexpr auto kQuoteCenteredT = compile_template(kQuoteCentered, 4);
constexpr auto kQuoteLeftBarT = compile_template(kQuoteLeftBar, 4);
constexpr auto kQuoteBoxT = compile_template(kQuoteBox, 6);
// Code lines have a single placeholder, so two plain appends around the text do the job. The slot
// must be present in the template: for a missing one the prefix would be the whole template.
constexpr std::string_view kCodeLineOpen = slot_prefix(kCodeLine, "{0}");
constexpr std::string_view kCodeLineClose = slot_suffix(kCodeLine, "{0}");
constexpr auto kCodeLangT = compile_template(kCodeLang, 1);
constexpr std::string_view kCodeWindowOpen = slot_prefix(kCodeWindow, "{0}");
// The text between the two slots: first everything up to {0} is dropped, then everything from {1}
// on. What remains closes the title bar and opens the code area.
constexpr std::string_view kCodeWindowMiddle = slot_prefix(slot_suffix(kCodeWindow, "{0}"), "{1}");
constexpr std::string_view kCodeWindowClose = slot_suffix(kCodeWindow, "{1}");
constexpr auto kImageT = compile_template(kImage, 1);
constexpr std::string_view kImageFrameOpen = slot_prefix(kImageFrame, "{0}");
constexpr std::string_view kImageFrameClose = slot_suffix(kImageFrame, "{0}");
constexpr auto kGifCaptionT = compile_template(kGifCaption, 4);
constexpr auto kImageCaptionT = compile_template(kImageCaption, 1);
constexpr auto kListItemT = compile_template(kListItem, 5);
constexpr std::string_view kListOpen = slot_prefix(kList, "{0}");
constexpr std::string_view kListClose = slot_suffix(kList, "{0}");
constexpr auto kTableHeaderCellT = compile_template(kTableHeaderCell, 2);
constexpr auto kTableBodyCellT = compile_template(kTableBodyCell, 3);
constexpr std::string_view kTableRowOpen = slot_prefix(kTableRow, "{0}");
constexpr std::string_view kTableRowClose = slot_suffix(kTableRow, "{0}");
constexpr std::string_view kTableOpen = slot_prefix(kTable, "{0}");
constexpr std::string_view kTableMiddle = slot_prefix(slot_suffix(kTable, "{0}"), "{1}");
constexpr std::string_view kTableClose = slot_suffix(kTable, "{1}");
constexpr auto kRuleT = compile_template(kRule, 1);
// Four parts and no tail: the first literal is empty because the template starts with {0}, and
// nothing follows {3}.
constexpr auto kCallToActionT = compile_template(kCallToAction, 4);
constexpr auto kClosingOpen = compile_template(slot_prefix(kClosing, "{2}"), 2);
// Compiled with 5 although only {3} and {4} remain, since the numbers were not shifted by the cut.
// Its argument list therefore needs three unused entries in front.
constexpr auto kClosingRest = compile_template(slot_suffix(kClosing, "{2}"), 5);

// Theme strings come from user overrides: they go into style attributes escaped.
std::string attr(std::string_view theme_value) { return escape_html(theme_value); }

// Gives decimal digits only, so the result can go into an attribute without escaping. Serves both
// theme sizes and list numbers.
std::string num(std::uint64_t value) { return std::to_string(value); }

// Holds views only. The background may point into the ThemeStrings it was made from, so a BoxLook
// must not outlive them.
struct BoxLook {
  std::string_view background;
  std::string_view border_width;
};

// Lead box and default quote: transparent with a thinner border for minimal themes.
BoxLook box_look(const ThemeStrings& t) {
  // Both values are literals here, so the minimal look does not depend on the theme's light
  // background at all.
  if (t.minimal) return {"transparent", "3px"};
  return {t.light_bg, "4px"};
}

// Lines of a code block: split at line feeds, CR before LF dropped, no line after a final LF.
template <typename Fn>
void for_each_code_line(std::string_view code, Fn&& fn) {
  // For "a\r\n\nb\n" the calls are "a", "" and "b": the inner blank line is kept and the final
  // feed adds nothing. Empty code gives no call.
  std::size_t start = 0;
  while (start < code.size()) {
    std::size_t end = code.find('\n', start);
    const bool has_feed = end != std::string_view::npos;
    if (!has_feed) end = code.size();
    std::string_view line = code.substr(start, end - start);
    // The carriage return goes only when a feed follows it. One at the very end of the code,
    // without a feed, stays in the line.
    if (has_feed && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    fn(line);
    // After a final feed, start equals the size and the loop ends, which is why no extra empty
    // line is reported.
    start = has_feed ? end + 1 : code.size();
  }
}

// Shared frame of the themed render functions: fn receives the output and the prepared strings.
// The strings live until fn has returned, so the views that fn passes on as arguments stay valid.
// The reserve is a size hint; a longer result just makes the string grow.
template <typename Fn>
std::string rendered(const Theme& theme, std::size_t reserve, Fn&& fn) {
  const ThemeStrings strings = theme_strings(theme);
  std::string out;
  out.reserve(reserve);
  fn(out, strings);
  return out;
}

}  // namespace

// The single place where theme values are escaped and numbers formatted. The append functions rely
// on this and pass the results as plain; escaping them again there would turn an &amp; into
// &amp;amp;. A string field added here without attr would reach the style attributes raw.
ThemeStrings theme_strings(const Theme& theme) {
  const ThemeMeta& m = theme.meta;
  ThemeStrings t;
  t.look = variant_look(theme.style_variant);
  t.minimal = m.minimal;
  t.primary = attr(m.primary);
  t.light_bg = attr(m.light_bg);
  t.light_tag = attr(m.light_tag);
  t.dark_text = attr(m.dark_text);
  t.title_color = attr(m.title_color);
  t.body_color = attr(m.body_color);
  t.rule_color = attr(m.rule_color);
  t.underline_css = attr(m.underline_css);
  t.h1_font_size = num(m.h1_font_size);
  t.h1_font_weight = num(m.h1_font_weight);
  t.h2_font_size = num(m.h2_font_size);
  t.h2_font_weight = num(m.h2_font_weight);
  t.h3_font_size = num(m.h3_font_size);
  t.h3_font_weight = num(m.h3_font_weight);
  t.body_font_size = num(m.body_font_size);
  t.list_font_size = num(m.list_font_size);
  t.quote_font_size = num(m.quote_font_size);
  return t;
}

// The title is the only argument in leaf form. The other values come from ThemeStrings and are
// ready to be written as they are.
void append_title(std::string& out, const ThemeStrings& t, std::string_view title) {
  append_parts(out, kTitleT,
               {plain(t.h1_font_size), plain(t.h1_font_weight), plain(t.title_color), leaf(title)});
}

void append_toc(std::string& out, const ThemeStrings& t, const std::vector<std::string>& headings) {
  append_parts(out, kTocOpen, {plain(t.light_bg), plain(t.primary), leaf(kTocLabel)});
  // At most the first three headings are listed: five headings give three entries, two give two,
  // and none leaves a box with just its label.
  const std::size_t shown = headings.size() < 3 ? headings.size() : 3;
  for (std::size_t i = 0; i < shown; ++i) {
    append_parts(out, kTocEntryT, {plain(t.body_color), plain(t.primary), leaf(headings[i])});
  }
  out.append(kTocClose);
}

// Picks one of four heading designs from the theme's variant. The number and label are written
// unescaped, so callers must pass text that is already valid HTML; the heading text itself is
// escaped.
void append_h2(std::string& out, const ThemeStrings& t, std::string_view number,
               std::string_view label, std::string_view text) {
  switch (t.look.heading) {
    // This look and the left bar have no place for the number and label, so both are ignored here.
    case HeadingLook::Underlined:
      append_parts(out, kH2UnderlinedT,
                   {plain(t.primary), plain(t.h2_font_size), plain(t.h2_font_weight),
                    plain(t.title_color), leaf(text)});
      break;
    case HeadingLook::LeftBar:
      append_parts(out, kH2LeftBarT,
                   {plain(t.primary), plain(t.h2_font_size), plain(t.h2_font_weight),
                    plain(t.title_color), leaf(text)});
      break;
    // Seven arguments fill eight placeholders, because the primary colour is used twice. The badge
    // look below takes the same list in the same order.
    case HeadingLook::TopRule:
      append_parts(out, kH2TopRuleT,
                   {plain(t.primary), plain(number), plain(label), plain(t.h2_font_size),
                    plain(t.h2_font_weight), plain(t.title_color), leaf(text)});
      break;
    case HeadingLook::Badge:
      append_parts(out, kH2BadgeT,
                   {plain(t.primary), plain(number), plain(label), plain(t.h2_font_size),
                    plain(t.h2_font_weight), plain(t.title_color), leaf(text)});
      break;
  }
}

void append_h3(std::string& out, const ThemeStrings& t, std::string_view text) {
  append_parts(out, kH3T,
               {plain(t.h3_font_size), plain(t.h3_font_weight), plain(t.title_color),
                plain(t.primary), leaf(text)});
}

// Uses the same box_look as the boxed quote, so the background and border width of the two change
// together.
void append_lead_box(std::string& out, const ThemeStrings& t, std::string_view text) {
  const BoxLook look = box_look(t);
  append_parts(out, kLeadBoxT,
               {plain(look.background), plain(look.border_width), plain(t.primary),
                plain(t.dark_text), leaf(text)});
}

void append_quote(std::string& out, const ThemeStrings& t, std::string_view text) {
  switch (t.look.quote) {
    case QuoteLook::Centered:
      append_parts(out, kQuoteCenteredT,
                   {plain(t.primary), plain(t.quote_font_size), plain(t.dark_text), leaf(text)});
      break;
    case QuoteLook::LeftBar:
      append_parts(out, kQuoteLeftBarT,
                   {plain(t.primary), plain(t.quote_font_size), plain(t.dark_text), leaf(text)});
      break;
    // Only this look depends on the minimal flag, through box_look. The other two are transparent
    // in any theme.
    case QuoteLook::Box: {
      const BoxLook look = box_look(t);
      append_parts(out, kQuoteBoxT,
                   {plain(look.background), plain(look.border_width), plain(t.primary),
                    plain(t.quote_font_size), plain(t.dark_text), leaf(text)});
      break;
    }
  }
}

// Takes no theme: the colours of the code window are fixed in its templates. The pieces must be
// written in this order, as the opening, middle and closing texts nest into each other.
void append_code_block(std::string& out, std::string_view lang, std::string_view code) {
  out.append(kCodeWindowOpen);
  // Without a language the title bar shows just the three buttons, with no empty label span.
  if (!lang.empty()) append_parts(out, kCodeLangT, {leaf(lang)});
  out.append(kCodeWindowMiddle);
  // A blank code line still gets its own paragraph, so the lines of the output match those of the
  // code. Empty code leaves the code area empty.
  for_each_code_line(code, [&](std::string_view line) {
    out.append(kCodeLineOpen);
    append_leaf_run(out, line);
    out.append(kCodeLineClose);
  });
  out.append(kCodeWindowClose);
}

void append_image(std::string& out, const ThemeStrings& t, std::string_view alt,
                  std::string_view src, bool gif) {
  out.append(kImageFrameOpen);
  // The address goes into a quoted attribute, so it must be escaped, quotes included.
  append_parts(out, kImageT, {escaped(src)});
  out.append(kImageFrameClose);
  // A GIF gets its caption line even when alt is empty, because the chip is shown in any case. A
  // still image without alt gets no caption. The alt text is used only as caption and is not
  // written as an attribute of the img tag.
  if (gif) {
    append_parts(out, kGifCaptionT,
                 {plain(t.light_tag), plain(t.dark_text), leaf(kGifChip), leaf(alt)});
  } else if (!alt.empty()) {
    append_parts(out, kImageCaptionT, {leaf(alt)});
  }
}

void append_list(std::string& out, const ThemeStrings& t, bool ordered,
                 const std::vector<std::string>& items) {
  out.append(kListOpen);
  // Reused for the items to keep its buffer. The argument list holds only a view of it, which is
  // used up before the next clear.
  std::string marker;
  for (std::size_t i = 0; i < items.size(); ++i) {
    marker.clear();
    if (ordered) {
      // Numbering starts at 1, so index 0 gives "1. ". The trailing space separates the marker
      // from the leaf run that follows.
      marker.append(num(i + 1));
      marker.append(". ");
    } else {
      marker.append("• ");
    }
    // The marker is passed as escaped and not as leaf, since it sits in a coloured span of its
    // own.
    append_parts(out, kListItemT,
                 {plain(t.list_font_size), plain(t.body_color), plain(t.primary), escaped(marker),
                  leaf(items[i])});
  }
  out.append(kListClose);
}

// Builds the table from paragraphs of inline-block spans instead of table elements. Rows are not
// compared with the header: a short or long row is written with the cells it has. With no header
// cells the header paragraph is still there, but empty.
void append_table(std::string& out, const ThemeStrings& t, const std::vector<std::string>& header,
                  const std::vector<std::vector<std::string>>& rows) {
  out.append(kTableOpen);
  for (const std::string& cell : header) {
    append_parts(out, kTableHeaderCellT, {plain(t.primary), leaf(cell)});
  }
  // Closes the header paragraph, so it has to come after the header cells and before the first
  // row.
  out.append(kTableMiddle);
  for (const std::vector<std::string>& row : rows) {
    out.append(kTableRowOpen);
    for (const std::string& cell : row) {
      append_parts(out, kTableBodyCellT, {plain(t.body_color), plain(t.light_bg), leaf(cell)});
    }
    out.append(kTableRowClose);
  }
  out.append(kTableClose);
}

void append_rule(std::string& out, const ThemeStrings& t) {
  append_parts(out, kRuleT, {plain(t.primary)});
}

void append_closing(std::string& out, const ThemeStrings& t, std::string_view author,
                    std::string_view bio) {
  // Joined unescaped: the leaf form in the last step escapes the whole line at once, so escaping
  // author or bio here would double it. The string must live until that step, which reads it
  // through a view.
  std::string author_line;
  author_line.reserve(author.size() + bio.size() + 32);
  author_line.append("我是 ");
  // An empty author or bio is replaced separately, so a missing bio does not hide a given author.
  author_line.append(author.empty() ? kAuthorPlaceholder : author);
  author_line.append("，");
  author_line.append(bio.empty() ? kBioPlaceholder : bio);
  // Writes up to the point where {2} stood, leaving the first paragraph open for the call to
  // action.
  append_parts(out, kClosingOpen, {plain(t.rule_color), plain(t.title_color)});
  append_parts(out, kCallToActionT,
               {leaf(kCallToActionBefore), plain(t.primary), escaped(kCallToActionStrong),
                leaf(kCallToActionAfter)});
  // The first three entries only fill positions 0 to 2, which this half of the template never
  // reads. Removing them would shift the body colour and the author line away from indexes 3 and
  // 4.
  append_parts(out, kClosingRest,
               {plain(""), plain(""), plain(""), plain(t.body_color), leaf(author_line)});
}

std::string render_title(const Theme& theme, std::string_view title) {
  return rendered(theme, kTitle.size() + title.size() + 64,
                  [&](std::string& out, const ThemeStrings& t) { append_title(out, t, title); });
}

std::string render_toc(const Theme& theme, const std::vector<std::string>& headings) {
  // Room for the three entries that can appear at most. The headings' own length is not counted,
  // so long ones may make the string grow.
  return rendered(theme, kToc.size() + 3 * kTocEntry.size() + 64,
                  [&](std::string& out, const ThemeStrings& t) { append_toc(out, t, headings); });
}

std::string render_h2(const Theme& theme, std::string_view number, std::string_view label,
                      std::string_view text) {
  // The look is chosen later, inside append_h2, so the reserve assumes the badge template, the
  // longest of the four.
  return rendered(
      theme, kH2Badge.size() + text.size() + 96,
      [&](std::string& out, const ThemeStrings& t) { append_h2(out, t, number, label, text); });
}

std::string render_h3(const Theme& theme, std::string_view text) {
  return rendered(theme, kH3.size() + text.size() + 64,
                  [&](std::string& out, const ThemeStrings& t) { append_h3(out, t, text); });
}

std::string render_lead_box(const Theme& theme, std::string_view text) {
  return rendered(theme, kLeadBox.size() + text.size() + 64,
                  [&](std::string& out, const ThemeStrings& t) { append_lead_box(out, t, text); });
}

std::string render_quote(const Theme& theme, std::string_view text) {
  // The boxed template stands for all three looks here; it is at least as long as the other two.
  return rendered(theme, kQuoteBox.size() + text.size() + 64,
                  [&](std::string& out, const ThemeStrings& t) { append_quote(out, t, text); });
}

std::string render_code_block(const Theme&, std::string_view lang, std::string_view code) {
  // Feeds plus one is an upper bound for the lines written: "a\nb\n" counts as 3 but gives 2
  // paragraphs.
  const auto line_count = static_cast<std::size_t>(std::count(code.begin(), code.end(), '\n')) + 1;
  std::string out;
  // The 24 bytes per line leave room for the leaf span around the text, whose tags take 21.
  // Escaped characters come on top and may make the string grow.
  out.reserve(kCodeWindow.size() + kCodeLang.size() + lang.size() + code.size() +
              line_count * (kCodeLine.size() + 24));
  append_code_block(out, lang, code);
  return out;
}

std::string render_image(const Theme& theme, std::string_view alt, std::string_view src, bool gif) {
  return rendered(
      theme, kImageFrame.size() + kImage.size() + src.size() + kGifCaption.size() + alt.size() + 64,
      [&](std::string& out, const ThemeStrings& t) { append_image(out, t, alt, src, gif); });
}

std::string render_list(const Theme& theme, bool ordered, const std::vector<std::string>& items) {
  // Counts 32 bytes of values and text per item. The items' real lengths are not measured.
  return rendered(
      theme, kList.size() + items.size() * (kListItem.size() + 32),
      [&](std::string& out, const ThemeStrings& t) { append_list(out, t, ordered, items); });
}

// Writes one header cell with the same template and arguments as append_table, but without the
// paragraph around it. A change to the cell arguments has to be made in both places.
std::string render_table_header_cell(const Theme& theme, std::string_view cell) {
  return rendered(theme, kTableHeaderCell.size() + cell.size() + 64,
                  [&](std::string& out, const ThemeStrings& t) {
                    append_parts(out, kTableHeaderCellT, {plain(t.primary), leaf(cell)});
                  });
}

std::string render_table_body_cell(const Theme& theme, std::string_view cell) {
  return rendered(
      theme, kTableBodyCell.size() + cell.size() + 64,
      [&](std::string& out, const ThemeStrings& t) {
        append_parts(out, kTableBodyCellT, {plain(t.body_color), plain(t.light_bg), leaf(cell)});
      });
}

std::string render_table(const Theme& theme, const std::vector<std::string>& header,
                         const std::vector<std::vector<std::string>>& rows) {
  return rendered(
      theme, kTable.size() + (header.size() + rows.size() * 4) * (kTableBodyCell.size() + 32),
      [&](std::string& out, const ThemeStrings& t) { append_table(out, t, header, rows); });
}

std::string render_rule(const Theme& theme) {
  return rendered(theme, kRule.size() + 16,
                  [&](std::string& out, const ThemeStrings& t) { append_rule(out, t); });
}

std::string render_closing(const Theme& theme, std::string_view author, std::string_view bio) {
  // The closing and the call to action are separate templates, so both sizes count. The extra 256
  // bytes are for the fixed texts, the theme values and the leaf spans.
  return rendered(
      theme, kClosing.size() + kCallToAction.size() + author.size() + bio.size() + 256,
      [&](std::string& out, const ThemeStrings& t) { append_closing(out, t, author, bio); });
}

}  // namespace quorvel::theme
