#include "gzh/validator.h"

#include <array>
#include <string>

#include "gzh/validator_tag_scan.h"
#include "text/text.h"

namespace quorvel::gzh {
namespace {

struct ForbiddenNeedle {
  std::string_view needle;
  std::string_view message;
};

constexpr std::array<ForbiddenNeedle, 15> kForbidden = {{
    {"<style", "<style> 标签会被过滤，样式必须内联"},
    {"<script", "<script> 标签会被过滤"},
    {"<div", "<div> 会被改写，请用 <section>"},
    {"<link", "外部 <link>（CSS/字体）会被过滤"},
    {" class=", "class 属性会被剥离，请用内联 style"},
    {" id=", "id 属性会被剥离"},
    {"position: fixed", "position fixed 不被支持"},
    {"position: absolute", "position absolute 不被支持"},
    {"position: sticky", "position sticky 不被支持"},
    {"float:", "float 不被支持"},
    {"@media", "@media 媒体查询不被支持"},
    {"@keyframes", "@keyframes 动画不被支持"},
    {"@import", "@import 不被支持"},
    {"display:grid", "display:grid 不被支持，请用 flex"},
    {"var(--", "CSS 变量 var(--x) 不被支持，请写死值"},
}};

constexpr std::array<std::string_view, 4> kFontExtensions = {".woff", ".ttf", ".otf", ".eot"};

constexpr std::string_view kNoLeafError =
    "全文没有任何 <span leaf=\"\"> 包裹——粘贴到公众号后样式会大面积丢失";

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

bool references_external_font(std::string_view lower_html) {
  if (!contains(lower_html, "url(")) return false;
  for (std::string_view ext : kFontExtensions) {
    if (contains(lower_html, ext)) return true;
  }
  return false;
}

// The count in decimal, then `tail`, then the first examples joined by "；".
std::string sample_warning(std::string_view tail, const TextSamples& samples) {
  std::string out;
  out.reserve(tail.size() + 24 * 4 * TextSamples::kMaxExamples + 32);
  out.append(std::to_string(samples.count));
  out.append(tail);
  for (std::size_t i = 0; i < samples.examples.size(); ++i) {
    if (i > 0) out.append("；");
    out.append(samples.examples[i]);
  }
  return out;
}

}  // namespace

ValidationReport validate_gzh_html(std::string_view raw_html) {
  const std::string html = text::sanitize_utf8(raw_html);
  ValidationReport report;

  const std::string lower_html = text::to_lower(html);
  for (const ForbiddenNeedle& item : kForbidden) {
    if (contains(lower_html, item.needle)) report.errors.emplace_back(item.message);
  }
  if (references_external_font(lower_html)) report.errors.emplace_back("外部字体不被支持");

  const TagScanResult scan = scan_tags(html);

  const bool no_leaf_error = scan.leaf_count == 0 && text::contains_cjk(html);
  if (no_leaf_error) report.errors.emplace_back(kNoLeafError);

  if (!no_leaf_error && scan.unwrapped.count > 0) {
    report.warnings.push_back(sample_warning(
        " 处中文文本未被 <span leaf> 包裹，样式可能丢失。例：", scan.unwrapped));
  }
  if (scan.punctuation.count > 0) {
    report.warnings.push_back(sample_warning(
        " 处正文疑似半角标点/英文引号，应改中文全角（代码块内不计）。例：", scan.punctuation));
  }

  report.leaf_count = scan.leaf_count;
  return report;
}

}  // namespace quorvel::gzh
