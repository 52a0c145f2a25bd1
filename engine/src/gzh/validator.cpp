/*
 * Turns one scan of the HTML into a report of errors, warnings and the leaf count.
 * validate_gzh_html passes its input through text::well_formed_view and hands the resulting view
 * to validate_well_formed_gzh_html, which runs scan_tags once and reads hits, counts and samples
 * from its result. Only the font extension and CJK checks go back over the text.
 */
#include "gzh/validator.h"

#include <string>

#include "gzh/validator_needles.h"
#include "gzh/validator_tag_scan.h"
#include "text/text.h"

namespace quorvel::gzh {
namespace {

constexpr std::string_view kNoLeafError =
    "全文没有任何 <span leaf=\"\"> 包裹——粘贴到公众号后样式会大面积丢失";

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

ValidationReport validate_well_formed_gzh_html(std::string_view html) {
  ValidationReport report;
  const TagScanResult scan = scan_tags(html);

  for (std::size_t i = 0; i < kForbidden.size(); ++i) {
    if (scan.needles.has(i)) report.errors.emplace_back(kForbidden[i].message);
  }
  if (scan.needles.has(kUrlNeedle) && contains_font_extension(html)) {
    report.errors.emplace_back("外部字体不被支持");
  }

  // With CJK text and no leaf span, this one error replaces the unwrapped warning below; the
  // punctuation warning is still given.
  const bool no_leaf_error = scan.leaf_count == 0 && text::contains_cjk(html);
  if (no_leaf_error) report.errors.emplace_back(kNoLeafError);

  if (!no_leaf_error && scan.unwrapped.count > 0) {
    report.warnings.push_back(
        sample_warning(" 处中文文本未被 <span leaf> 包裹，样式可能丢失。例：", scan.unwrapped));
  }
  if (scan.punctuation.count > 0) {
    report.warnings.push_back(sample_warning(
        " 处正文疑似半角标点/英文引号，应改中文全角（代码块内不计）。例：", scan.punctuation));
  }

  report.leaf_count = scan.leaf_count;
  return report;
}

ValidationReport validate_gzh_html(std::string_view raw_html) {
  // Declared here because the view may point into it and must stay valid until validation returns.
  std::string storage;
  return validate_well_formed_gzh_html(text::well_formed_view(raw_html, storage));
}

}  // namespace quorvel::gzh
