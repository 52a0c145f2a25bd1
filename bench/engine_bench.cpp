// Engine throughput: a ~1 MB article in every keyword mode, and hostile inputs at two sizes
// (the second twice the first) to show that time grows linearly.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "article_generator.h"
#include "gzh/renderer.h"
#include "gzh/validator.h"
#include "text/text.h"

namespace {

using quorvel::gzh::KeywordMode;
using quorvel::gzh::RenderOptions;

constexpr std::size_t kMiB = 1 << 20;

std::string repeat(std::string_view piece, std::size_t bytes) {
  std::string s;
  s.reserve(bytes + piece.size());
  while (s.size() < bytes) s += piece;
  return s;
}

// Deterministic CJK text without line breaks, drawn from a small ideograph range.
std::string cjk_run(std::size_t bytes, std::uint32_t spread) {
  std::string s;
  s.reserve(bytes + 4);
  std::uint32_t x = 12345;
  while (s.size() < bytes) {
    x = x * 1103515245u + 12345u;
    quorvel::text::append_utf8(s, static_cast<char32_t>(0x4E00 + (x >> 16) % spread));
  }
  return s;
}

void render(benchmark::State& state, const std::string& markdown, const RenderOptions& options) {
  std::size_t out = 0;
  for (auto _ : state) {
    auto result = quorvel::gzh::render_gzh(markdown, options);
    out = result.html.size();
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * markdown.size()));
  state.counters["input_MB"] = static_cast<double>(markdown.size()) / kMiB;
  state.counters["output_MB"] = static_cast<double>(out) / kMiB;
}

RenderOptions options_for(KeywordMode mode) {
  RenderOptions o;
  o.theme_id = "tavin-red-annotation";
  o.keyword_mode = mode;
  o.fullwidth_punct = true;
  o.auto_number = true;
  o.toc = true;
  o.author = "作者";
  o.bio = "简介";
  o.ai_keywords = {"排版", "写作效率", "工具", "关键词"};
  return o;
}

void BM_RenderArticle(benchmark::State& state) {
  const auto mode = static_cast<KeywordMode>(state.range(0));
  const std::string md =
      quorvel::bench::generate_article(kMiB * static_cast<std::size_t>(state.range(1)));
  render(state, md, options_for(mode));
}
BENCHMARK(BM_RenderArticle)
    ->ArgNames({"mode", "MB"})
    ->ArgsProduct({{0, 1, 2}, {1, 2}})
    ->Unit(benchmark::kMillisecond);

void BM_ValidateArticleHtml(benchmark::State& state) {
  const std::string md =
      quorvel::bench::generate_article(kMiB * static_cast<std::size_t>(state.range(0)));
  const std::string html = quorvel::gzh::render_gzh(md, options_for(KeywordMode::Auto)).html;
  for (auto _ : state) benchmark::DoNotOptimize(quorvel::gzh::validate_gzh_html(html));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_ValidateArticleHtml)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One paragraph of repeated inline delimiters: "<u>" never closed (a failed search for "</u>"
// must not be repeated), and "**", "==", "`", "++"/"~~" that pair up into a span every few bytes
// (hundreds of thousands of tiny spans).
void BM_HostileInline(benchmark::State& state) {
  static const char* const pieces[] = {"<u>x", "**x", "==x", "`x", "++x~~"};
  const std::string md =
      repeat(pieces[state.range(0)], kMiB * static_cast<std::size_t>(state.range(1)));
  render(state, md, options_for(KeywordMode::Off));
}
BENCHMARK(BM_HostileInline)
    ->ArgNames({"piece", "MB"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, 2}})
    ->Unit(benchmark::kMillisecond);

// Deeply nested tags closed only by tags of other names.
void BM_HostileNestedTags(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::string html = repeat("<section>中", n * 10);
  html += repeat("</span>", n * 7);
  for (auto _ : state) benchmark::DoNotOptimize(quorvel::gzh::validate_gzh_html(html));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_HostileNestedTags)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// One paragraph of CJK text in Auto keyword mode.
void BM_HostileCjkAuto(benchmark::State& state) {
  const std::string md = cjk_run(kMiB * static_cast<std::size_t>(state.range(0)), 3000);
  render(state, md, options_for(KeywordMode::Auto));
}
BENCHMARK(BM_HostileCjkAuto)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Many AI keywords over one long paragraph (range(0) keywords, range(1) MB of text).
void BM_HostileAiKeywords(benchmark::State& state) {
  RenderOptions o = options_for(KeywordMode::Ai);
  o.ai_keywords.clear();
  for (std::int64_t i = 0; i < state.range(0); ++i)
    o.ai_keywords.push_back("关键" + std::to_string(i));
  o.ai_keywords.push_back(std::string(64, 'a'));
  std::string md;
  const std::size_t bytes = kMiB * static_cast<std::size_t>(state.range(1));
  for (std::size_t i = 0; md.size() < bytes; ++i) {
    md += "正文关键" + std::to_string(i % 20000) +
          " aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa ";
  }
  render(state, md, o);
}
BENCHMARK(BM_HostileAiKeywords)
    ->ArgNames({"keywords", "MB"})
    ->Args({10000, 1})
    ->Args({10000, 2})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
