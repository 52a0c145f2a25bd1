// The forbidden needles and tag markers of the validator, checked at the anchors that
// classify_block flags (validator_blocks.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvel::gzh {

struct ForbiddenNeedle {
  std::string_view needle;  // lower-case ASCII, searched in the lower-cased HTML
  std::size_t anchor;       // index of the needle's anchor
  std::string_view message;
};

constexpr std::array<ForbiddenNeedle, 15> kForbidden = {{
    {"<style", 0, "<style> 标签会被过滤，样式必须内联"},
    {"<script", 0, "<script> 标签会被过滤"},
    {"<div", 0, "<div> 会被改写，请用 <section>"},
    {"<link", 0, "外部 <link>（CSS/字体）会被过滤"},
    {" class=", 5, "class 属性会被剥离，请用内联 style"},
    {" id=", 2, "id 属性会被剥离"},
    {"position: fixed", 8, "position fixed 不被支持"},
    {"position: absolute", 8, "position absolute 不被支持"},
    {"position: sticky", 8, "position sticky 不被支持"},
    {"float:", 3, "float 不被支持"},
    {"@media", 0, "@media 媒体查询不被支持"},
    {"@keyframes", 0, "@keyframes 动画不被支持"},
    {"@import", 0, "@import 不被支持"},
    {"display:grid", 7, "display:grid 不被支持，请用 flex"},
    {"var(--", 3, "CSS 变量 var(--x) 不被支持，请写死值"},
}};

// "url(" goes with the font extensions: found after the forbidden needles.
constexpr std::size_t kUrlNeedle = kForbidden.size();
constexpr std::string_view kUrl = "url(";
constexpr std::size_t kUrlAnchor = 2;

// Bit i: needle i (kUrlNeedle for "url(") was found.
struct NeedleHits {
  std::uint32_t found = 0;
  static constexpr std::uint32_t kAll = (std::uint32_t{1} << (kUrlNeedle + 1)) - 1;
  bool has(std::size_t i) const { return (found >> i) & 1u; }
  bool all() const { return found == kAll; }
};

// Records every needle whose anchor lies at `pos` of the well-formed `html`.
void check_needles_at(std::string_view html, std::size_t pos, NeedleHits& hits);

// Whether the lower-cased `html` holds ".woff", ".ttf", ".otf" or ".eot".
bool contains_font_extension(std::string_view html);

// Marker kinds, as bits.
constexpr unsigned kLeafMarker = 1;  // "leaf"
constexpr unsigned kCodeMarker = 2;  // "monospace", "white-space:pre", "consolas", "courier"

// The kinds of the markers whose anchor lies at `pos` of the well-formed `html`.
unsigned markers_at(std::string_view html, std::size_t pos);

}  // namespace quorvel::gzh
