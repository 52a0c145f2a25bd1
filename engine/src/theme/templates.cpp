#include <algorithm>
#include <string>

#include "theme/templates.h"

namespace quorvel::theme {
namespace {

constexpr std::string_view kTitle =
    R"html(<section style="margin:0 0 8px;"><p style="margin:0;font-size:{0}px;font-weight:{1};color:{2};line-height:1.4;letter-spacing:0.5px;">{3}</p></section>)html";
constexpr std::string_view kTocEntry =
    R"html(<p style="margin:0 0 8px;font-size:14px;color:{0};line-height:1.8;"><span style="color:{1};font-weight:700;margin-right:8px;">·</span>{2}</p>)html";
constexpr std::string_view kToc =
    R"html(<section style="margin:0 0 28px;background:{0};border-radius:12px;padding:18px 22px;"><p style="margin:0 0 12px;font-size:13px;font-weight:800;color:{1};letter-spacing:2px;">{2}</p>{3}</section>)html";
constexpr std::string_view kH2Underlined =
    R"html(<section style="margin:34px 0 16px;padding-bottom:8px;border-bottom:1px solid {0};"><span style="font-size:{1}px;font-weight:{2};color:{3};line-height:1.4;">{4}</span></section>)html";
constexpr std::string_view kH2LeftBar =
    R"html(<section style="margin:36px 0 17px;border-left:2px solid {0};padding-left:14px;"><span style="font-size:{1}px;font-weight:{2};color:{3};line-height:1.45;">{4}</span></section>)html";
constexpr std::string_view kH2TopRule =
    R"html(<section style="margin:34px 0 16px;padding-top:10px;border-top:3px solid {0};"><span style="font-size:11px;font-weight:800;color:{0};letter-spacing:2px;margin-right:10px;">{1} {2}</span><span style="font-size:{3}px;font-weight:{4};color:{5};line-height:1.4;">{6}</span></section>)html";
constexpr std::string_view kH2Badge =
    R"html(<section style="margin:34px 0 16px;display:flex;align-items:baseline;"><span style="font-size:13px;font-weight:800;color:#fff;background:{0};border-radius:5px;padding:2px 9px;margin-right:12px;letter-spacing:1px;">{1}</span><span style="font-size:11px;font-weight:700;color:{0};letter-spacing:2px;margin-right:10px;text-transform:uppercase;">{2}</span><span style="font-size:{3}px;font-weight:{4};color:{5};line-height:1.4;">{6}</span></section>)html";
constexpr std::string_view kH3 =
    R"html(<p style="margin:24px 0 12px;font-size:{0}px;font-weight:{1};color:{2};line-height:1.5;border-left:4px solid {3};padding-left:12px;">{4}</p>)html";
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
constexpr std::string_view kCodeWindow =
    R"html(<section style="margin:0 0 20px;border-radius:8px;overflow:hidden;background:#1E293B;box-shadow:0 4px 16px -8px rgba(15,23,42,0.4);"><section style="display:flex;align-items:center;padding:9px 14px;background:#0F172A;"><span style="display:inline-block;width:10px;height:10px;border-radius:50%;background:#FF5F56;margin-right:7px;font-size:0;line-height:0;overflow:hidden;">.</span><span style="display:inline-block;width:10px;height:10px;border-radius:50%;background:#FFBD2E;margin-right:7px;font-size:0;line-height:0;overflow:hidden;">.</span><span style="display:inline-block;width:10px;height:10px;border-radius:50%;background:#27C93F;font-size:0;line-height:0;overflow:hidden;">.</span>{0}</section><section style="padding:11px 14px;">{1}</section></section>)html";
constexpr std::string_view kImage =
    R"html(<span leaf=""><img src="{0}" style="max-width:100%;height:auto;display:block;margin:0 auto;"></span>)html";
constexpr std::string_view kImageFrame =
    R"html(<section style="background:#FFF;border-radius:12px;padding:6px;border:1px solid #E5E7EB;box-shadow:0 4px 12px -2px rgba(0,0,0,0.08);margin-bottom:8px;"><section style="margin:0;border-radius:8px;overflow:hidden;">{0}</section></section>)html";
constexpr std::string_view kGifCaption =
    R"html(<p style="text-align:center;margin:0 0 24px;"><span style="display:inline-block;background:{0};color:{1};font-size:11px;font-weight:700;padding:1px 8px;border-radius:4px;margin-right:6px;">{2}</span><span style="font-size:12px;color:#9CA3AF;">{3}</span></p>)html";
constexpr std::string_view kImageCaption =
    R"html(<p style="font-size:12px;color:#9CA3AF;text-align:center;margin:0 0 24px;">{0}</p>)html";
constexpr std::string_view kListItem =
    R"html(<p style="margin:0 0 10px;font-size:{0}px;line-height:1.9;color:{1};padding-left:18px;text-indent:-18px;"><span style="color:{2};font-weight:700;">{3}</span>{4}</p>)html";
constexpr std::string_view kList =
    R"html(<section style="margin:0 0 8px;">{0}</section>)html";
constexpr std::string_view kTableHeaderCell =
    R"html(<span style="display:inline-block;min-width:90px;font-weight:800;color:#fff;background:{0};padding:6px 10px;margin:0 4px 4px 0;border-radius:6px;">{1}</span>)html";
constexpr std::string_view kTableBodyCell =
    R"html(<span style="display:inline-block;min-width:90px;color:{0};background:{1};padding:6px 10px;margin:0 4px 4px 0;border-radius:6px;">{2}</span>)html";
constexpr std::string_view kTableRow =
    R"html(<p style="margin:0 0 6px;">{0}</p>)html";
constexpr std::string_view kTable =
    R"html(<section style="margin:0 0 24px;"><p style="margin:0 0 10px;">{0}</p>{1}</section>)html";
constexpr std::string_view kRule =
    R"html(<section style="margin:28px 0;text-align:center;"><span style="display:inline-block;width:40px;height:3px;border-radius:2px;background:{0};opacity:0.5;"></span></section>)html";
constexpr std::string_view kCallToAction =
    R"html({0}<span leaf="" style="color:{1};font-weight:700;">{2}</span>{3})html";
constexpr std::string_view kClosing =
    R"html(<section style="margin:36px 0 0;padding-top:20px;border-top:1px solid {0};"><p style="margin:0 0 8px;font-size:14px;font-weight:700;color:{1};line-height:1.8;">{2}</p><p style="margin:0;font-size:13px;color:{3};line-height:1.8;">{4}</p></section>)html";

constexpr std::string_view kTocLabel = "目录 / 导读";
constexpr std::string_view kGifChip = "GIF 动图";
constexpr std::string_view kCallToActionBefore = "如果你觉得今天这篇有收获，欢迎";
constexpr std::string_view kCallToActionStrong = "点赞、在看、转发";
constexpr std::string_view kCallToActionAfter = "三连，我们下篇见";
constexpr std::string_view kAuthorPlaceholder = "{作者名}";
constexpr std::string_view kBioPlaceholder = "{一句话简介}";

// Theme strings come from user overrides: they go into style attributes escaped.
std::string attr(std::string_view theme_value) { return escape_html(theme_value); }

std::string num(std::uint64_t value) { return std::to_string(value); }

struct BoxLook {
  std::string background;
  std::string_view border_width;
};

// Lead box and default quote: transparent with a thinner border for minimal themes.
BoxLook box_look(const ThemeMeta& m) {
  if (m.minimal) return {"transparent", "3px"};
  return {attr(m.light_bg), "4px"};
}

// Lines of a code block: split at line feeds, CR before LF dropped, no line after a final LF.
template <typename Fn>
void for_each_code_line(std::string_view code, Fn&& fn) {
  std::size_t start = 0;
  while (start < code.size()) {
    std::size_t end = code.find('\n', start);
    const bool has_feed = end != std::string_view::npos;
    if (!has_feed) end = code.size();
    std::string_view line = code.substr(start, end - start);
    if (has_feed && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    fn(line);
    start = has_feed ? end + 1 : code.size();
  }
}

}  // namespace

std::string render_title(const Theme& theme, std::string_view title) {
  const ThemeMeta& m = theme.meta;
  std::string out;
  out.reserve(kTitle.size() + title.size() + 64);
  append_template(out, kTitle,
                  {num(m.h1_font_size), num(m.h1_font_weight), attr(m.title_color), leaf_run(title)});
  return out;
}

std::string render_toc(const Theme& theme, const std::vector<std::string>& headings) {
  const ThemeMeta& m = theme.meta;
  const std::string body_color = attr(m.body_color);
  const std::string primary = attr(m.primary);
  std::string entries;
  const std::size_t shown = headings.size() < 3 ? headings.size() : 3;
  for (std::size_t i = 0; i < shown; ++i) {
    append_template(entries, kTocEntry, {body_color, primary, leaf_run(headings[i])});
  }
  std::string out;
  out.reserve(kToc.size() + entries.size() + 64);
  append_template(out, kToc, {attr(m.light_bg), primary, leaf_run(kTocLabel), entries});
  return out;
}

std::string render_h2(const Theme& theme, std::string_view number, std::string_view label,
                      std::string_view text) {
  const ThemeMeta& m = theme.meta;
  std::string out;
  out.reserve(kH2Badge.size() + text.size() + 96);
  switch (theme.style_variant) {
    case 8:
    case 9:
    case 14:
      append_template(out, kH2Underlined,
                      {attr(m.primary), num(m.h2_font_size), num(m.h2_font_weight),
                       attr(m.title_color), leaf_run(text)});
      break;
    case 4:
    case 15:
    case 16:
      append_template(out, kH2LeftBar,
                      {attr(m.primary), num(m.h2_font_size), num(m.h2_font_weight),
                       attr(m.title_color), leaf_run(text)});
      break;
    case 7:
    case 13:
      append_template(out, kH2TopRule,
                      {attr(m.primary), number, label, num(m.h2_font_size),
                       num(m.h2_font_weight), attr(m.title_color), leaf_run(text)});
      break;
    default:
      append_template(out, kH2Badge,
                      {attr(m.primary), number, label, num(m.h2_font_size),
                       num(m.h2_font_weight), attr(m.title_color), leaf_run(text)});
      break;
  }
  return out;
}

std::string render_h3(const Theme& theme, std::string_view text) {
  const ThemeMeta& m = theme.meta;
  std::string out;
  out.reserve(kH3.size() + text.size() + 64);
  append_template(out, kH3,
                  {num(m.h3_font_size), num(m.h3_font_weight), attr(m.title_color),
                   attr(m.primary), leaf_run(text)});
  return out;
}

std::string render_lead_box(const Theme& theme, std::string_view text) {
  const ThemeMeta& m = theme.meta;
  const BoxLook look = box_look(m);
  std::string out;
  out.reserve(kLeadBox.size() + text.size() + 64);
  append_template(out, kLeadBox,
                  {look.background, look.border_width, attr(m.primary), attr(m.dark_text),
                   leaf_run(text)});
  return out;
}

std::string render_quote(const Theme& theme, std::string_view text) {
  const ThemeMeta& m = theme.meta;
  std::string out;
  out.reserve(kQuoteBox.size() + text.size() + 64);
  switch (theme.style_variant) {
    case 7:
    case 13:
      append_template(out, kQuoteCentered,
                      {attr(m.primary), num(m.quote_font_size), attr(m.dark_text), leaf_run(text)});
      break;
    case 9:
    case 15:
      append_template(out, kQuoteLeftBar,
                      {attr(m.primary), num(m.quote_font_size), attr(m.dark_text), leaf_run(text)});
      break;
    default: {
      const BoxLook look = box_look(m);
      append_template(out, kQuoteBox,
                      {look.background, look.border_width, attr(m.primary),
                       num(m.quote_font_size), attr(m.dark_text), leaf_run(text)});
      break;
    }
  }
  return out;
}

std::string render_code_block(const Theme&, std::string_view lang, std::string_view code) {
  std::string lang_part;
  if (!lang.empty()) append_template(lang_part, kCodeLang, {leaf_run(lang)});

  // The lines go straight into the window's {1} slot (code blocks can be long).
  constexpr std::size_t lines_slot = kCodeWindow.find("{1}");
  constexpr std::size_t line_slot = kCodeLine.find("{0}");
  constexpr std::string_view line_open = kCodeLine.substr(0, line_slot);
  constexpr std::string_view line_close = kCodeLine.substr(line_slot + 3);
  const auto line_count = static_cast<std::size_t>(std::count(code.begin(), code.end(), '\n')) + 1;
  std::string out;
  out.reserve(kCodeWindow.size() + lang_part.size() + code.size() +
              line_count * (kCodeLine.size() + 24));
  append_template(out, kCodeWindow.substr(0, lines_slot), {lang_part});
  for_each_code_line(code, [&](std::string_view line) {
    out.append(line_open);
    append_leaf_run(out, line);
    out.append(line_close);
  });
  out.append(kCodeWindow.substr(lines_slot + 3));
  return out;
}

std::string render_image(const Theme& theme, std::string_view alt, std::string_view src,
                         bool gif) {
  const ThemeMeta& m = theme.meta;
  std::string image;
  append_template(image, kImage, {escape_html(src)});
  std::string out;
  out.reserve(kImageFrame.size() + image.size() + kGifCaption.size() + alt.size() + 64);
  append_template(out, kImageFrame, {image});
  if (gif) {
    append_template(out, kGifCaption,
                    {attr(m.light_tag), attr(m.dark_text), leaf_run(kGifChip), leaf_run(alt)});
  } else if (!alt.empty()) {
    append_template(out, kImageCaption, {leaf_run(alt)});
  }
  return out;
}

std::string render_list(const Theme& theme, bool ordered, const std::vector<std::string>& items) {
  const ThemeMeta& m = theme.meta;
  const std::string list_size = num(m.list_font_size);
  const std::string body_color = attr(m.body_color);
  const std::string primary = attr(m.primary);
  std::string entries;
  std::string marker;
  for (std::size_t i = 0; i < items.size(); ++i) {
    marker.clear();
    if (ordered) {
      marker.append(num(i + 1));
      marker.append(". ");
    } else {
      marker.append("• ");
    }
    append_template(entries, kListItem,
                    {list_size, body_color, primary, escape_html(marker), leaf_run(items[i])});
  }
  std::string out;
  out.reserve(kList.size() + entries.size());
  append_template(out, kList, {entries});
  return out;
}

std::string render_table_header_cell(const Theme& theme, std::string_view cell) {
  std::string out;
  append_template(out, kTableHeaderCell, {attr(theme.meta.primary), leaf_run(cell)});
  return out;
}

std::string render_table_body_cell(const Theme& theme, std::string_view cell) {
  std::string out;
  append_template(out, kTableBodyCell,
                  {attr(theme.meta.body_color), attr(theme.meta.light_bg), leaf_run(cell)});
  return out;
}

std::string render_table(const Theme& theme, const std::vector<std::string>& header,
                         const std::vector<std::vector<std::string>>& rows) {
  std::string header_cells;
  for (const std::string& cell : header) header_cells.append(render_table_header_cell(theme, cell));
  std::string body_rows;
  std::string row_cells;
  for (const std::vector<std::string>& row : rows) {
    row_cells.clear();
    for (const std::string& cell : row) row_cells.append(render_table_body_cell(theme, cell));
    append_template(body_rows, kTableRow, {row_cells});
  }
  std::string out;
  out.reserve(kTable.size() + header_cells.size() + body_rows.size());
  append_template(out, kTable, {header_cells, body_rows});
  return out;
}

std::string render_rule(const Theme& theme) {
  std::string out;
  out.reserve(kRule.size() + 16);
  append_template(out, kRule, {attr(theme.meta.primary)});
  return out;
}

std::string render_closing(const Theme& theme, std::string_view author, std::string_view bio) {
  const ThemeMeta& m = theme.meta;
  std::string call_to_action;
  append_template(call_to_action, kCallToAction,
                  {leaf_run(kCallToActionBefore), attr(m.primary), escape_html(kCallToActionStrong),
                   leaf_run(kCallToActionAfter)});
  std::string author_line;
  author_line.reserve(author.size() + bio.size() + 32);
  author_line.append("我是 ");
  author_line.append(author.empty() ? kAuthorPlaceholder : author);
  author_line.append("，");
  author_line.append(bio.empty() ? kBioPlaceholder : bio);
  std::string out;
  out.reserve(kClosing.size() + call_to_action.size() + author_line.size() + 64);
  append_template(out, kClosing,
                  {attr(m.rule_color), attr(m.title_color), call_to_action, attr(m.body_color),
                   leaf_run(author_line)});
  return out;
}

}  // namespace quorvel::theme
