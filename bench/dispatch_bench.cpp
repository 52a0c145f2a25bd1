// gzh_render through the dispatcher (JSON in, render, JSON out) against render_gzh alone,
// on an article of about 1 MB.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/article_generator.h"
#include "commands/dispatch.h"
#include "commands/json_write.h"
#include "credentials/memory_store.h"
#include "gzh/renderer.h"

namespace {

using namespace quorvel;

// Built on the first call and kept, so both benchmarks render the same bytes and the reference
// stays valid.
const std::string& article() {
  static const std::string text = bench::generate_article(1'000'000);
  return text;
}

// Must stay in step with the fields written by render_payload; otherwise the two benchmarks time
// different work and their difference no longer shows the cost of dispatch.
gzh::RenderOptions options() {
  gzh::RenderOptions o;
  o.theme_id = "ruvo-green";
  o.author = "作者";
  o.bio = "简介";
  o.fullwidth_punct = true;
  o.auto_number = true;
  o.toc = true;
  o.keyword_mode = gzh::KeywordMode::Auto;
  return o;
}

std::string render_payload() {
  std::string payload = R"({"args":{"markdown":)";
  // The string is appended with its own quotes and escapes, which is why the text around it has
  // none.
  commands::append_json_string(payload, article());
  payload += R"(,"theme_id":"ruvo-green","keyword_mode":"heuristic","author":"作者","bio":"简介",)"
             R"("fullwidth_punct":true,"auto_number":true,"toc":true,"ai_keywords":[]}})";
  return payload;
}

void BM_render_gzh(benchmark::State& state) {
  const gzh::RenderOptions o = options();
  for (auto _ : state) {
    gzh::GzhRenderResult result = gzh::render_gzh(article(), o);
    benchmark::DoNotOptimize(result);
  }
  // Both benchmarks count the bytes of the article, not of the larger JSON payload, so their rates
  // can be compared directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * article().size()));
}

void BM_dispatch_gzh_render(benchmark::State& state) {
  commands::CommandContext context;
  context.credentials =
      credentials::make_memory_store(std::make_shared<credentials::MemoryStoreState>());
  const std::string payload = render_payload();
  bool rendered = true;
  for (auto _ : state) {
    state.PauseTiming();  // the host's own copy of the text it received
    commands::Invocation invocation;
    invocation.name = "gzh_render";
    // A fresh copy each time, because the invocation is moved into deliver_invocation below.
    invocation.payload = payload;
    state.ResumeTiming();
    // The host hands the answer on and drops it, as the direct benchmark drops its result.
    invocation.resolve = [&rendered](commands::Answer a) {
      benchmark::DoNotOptimize(a.text.data());
      // rfind from position 0 tests for the prefix without searching the rest of the text. One
      // failed answer keeps the flag false for the rest of the run.
      rendered = rendered && a.ok && a.text.rfind(R"({"html":)", 0) == 0;
    };
    commands::deliver_invocation(std::move(invocation), context);
  }
  // A quick refusal would otherwise look like a very fast render.
  if (!rendered) state.SkipWithError("gzh_render was rejected");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * article().size()));
}

BENCHMARK(BM_render_gzh)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_dispatch_gzh_render)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
