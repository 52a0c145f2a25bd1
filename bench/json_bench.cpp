// The JSON reader on large payloads: time, and the heap that one parse holds at its peak
// (counted by replacing the global allocation functions of this program).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/article_generator.h"
#include "commands/json_value.h"
#include "commands/json_write.h"

namespace {

std::atomic<std::size_t> heap_now{0};
std::atomic<std::size_t> heap_peak{0};

void* counted_alloc(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  const std::size_t now = heap_now += malloc_usable_size(p);
  std::size_t peak = heap_peak.load();
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void counted_free(void* p) {
  if (p == nullptr) return;
  heap_now -= malloc_usable_size(p);
  std::free(p);
}

// A 1 MB article with 20 pictures of 2 MB each inlined as data URLs, as a command's args.
const std::string& article_with_images() {
  static const std::string payload = [] {
    const std::string article = quorvel::bench::generate_article(1'000'000);
    std::string picture = "![图](data:image/png;base64,";
    for (std::size_t i = 0; picture.size() < 2'000'000; ++i) {
      picture +=
          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[(i * 7919) % 64];
    }
    picture += ")\n\n";
    std::string markdown;
    const std::size_t step = article.size() / 20;
    for (std::size_t i = 0; i < 20; ++i) markdown += article.substr(i * step, step) + picture;
    std::string out = R"({"markdown":)";
    quorvel::commands::append_json_string(out, markdown);
    out += R"(,"theme_id":"ruvo-green","toc":true,"ai_keywords":[]})";
    return out;
  }();
  return payload;
}

// An array of small numbers, the densest text of values.
std::string small_numbers(std::size_t bytes) {
  std::string out = "[0";
  while (out.size() + 2 < bytes) out += ",1";
  out += "]";
  return out;
}

void parse_and_count(benchmark::State& state, const std::string& text) {
  std::size_t peak = 0;
  bool read = false;
  for (auto _ : state) {
    const std::size_t before = heap_now.load();
    heap_peak = before;
    quorvel::commands::JsonParseResult result = quorvel::commands::parse_json(text);
    peak = heap_peak.load() - before;
    read = result.value.has_value();
    benchmark::DoNotOptimize(result);
  }
  state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_per_text_byte"] =
      static_cast<double>(peak) / static_cast<double>(text.size());
  state.counters["read"] = read ? 1 : 0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_parse_article_with_images(benchmark::State& state) {
  parse_and_count(state, article_with_images());
}

// Small numbers up to the record budget (read), and a 64 MiB array of them (refused).
void BM_parse_small_numbers(benchmark::State& state) {
  static const std::string within = small_numbers(256'000);
  static const std::string beyond = small_numbers(std::size_t{64} << 20);
  parse_and_count(state, state.range(0) == 0 ? within : beyond);
}

}  // namespace

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

BENCHMARK(BM_parse_article_with_images)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_parse_small_numbers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
