// Time from the render request to the updated preview, for a 50 KB article, through the real
// command layer (quorvel-invoke behind the test server's relay). The 350 ms wait is excluded:
// the clock starts when the page sends `gzh_render` and stops at the preview frame's load event
// for the document that shows the new text.
//
//   npm run build && npm run bench:preview   (QUORVEL_INVOKE points at the driver)
import {
  startArticleHarness,
  openArticlePage,
  waitForStatus,
  previewFrame,
} from '../tests/e2e/articleHarness.mjs';

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 30);
const TARGET_BYTES = 50 * 1024;

/** A Markdown article of every common block kind, repeated up to the target size. */
export function benchArticle(targetBytes = TARGET_BYTES) {
  const parts = ['# 基准测试文章：五十千字节的排版', '> 这是一段导语，用来检验引言框的渲染。'];
  for (let i = 1; Buffer.byteLength(parts.join('\n\n')) < targetBytes; i += 1) {
    parts.push(
      `## 第 ${i} 节 实践与思考`,
      `这是第 ${i} 节的正文。我们在这里讨论**排版的节奏**与*阅读的体验*，并引用 \`inline code\` 作为对照。段落里有足够多的中文字符，让关键词提取有事可做，也让全角标点的转换有机会发挥作用。`,
      `- 第一个要点：清晰的层次\n- 第二个要点：统一的样式\n- 第三个要点：克制的强调`,
      `1. 写下初稿\n2. 调整结构\n3. 复制发布`,
      `> 第 ${i} 节的引用：好的工具让人专注于内容本身。`,
      '```js\nconst section = ' + i + ';\nconsole.log(`section ${section}`);\n```',
      `| 项目 | 说明 |\n| --- | --- |\n| 主题 | 第 ${i} 套配色 |\n| 字号 | 十五像素 |`,
    );
  }
  parts.push('## 总结', '排版是阅读的邀请。');
  return parts.join('\n\n');
}

const percentile = (sorted, p) =>
  sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
const summary = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mean = values.reduce((a, b) => a + b, 0) / values.length;
  const f = (v) => v.toFixed(1);
  return `median ${f(percentile(sorted, 50))}, p95 ${f(percentile(sorted, 95))}, min ${f(sorted[0])}, max ${f(sorted.at(-1))}, mean ${f(mean)}`;
};

async function main() {
  const article = benchArticle();
  const harness = await startArticleHarness();
  try {
    const { page } = await openArticlePage(harness, { draft: article });
    await page.evaluate(() => {
      window.__frameLoads = [];
      document.addEventListener(
        'load',
        (event) => {
          if (event.target instanceof HTMLIFrameElement)
            window.__frameLoads.push(performance.now());
        },
        true,
      );
    });
    await waitForStatus(page);
    await previewFrame(page).locator('#content').waitFor();
    await page.locator('.article-markdown').click();
    await page.keyboard.press('Control+End');

    const total = [];
    const render = [];
    const wrap = [];
    const direct = [];
    const directWrap = [];
    const between = [];
    const frame = [];
    for (let round = 1; round <= ROUNDS; round += 1) {
      const marker = `标记${round}号`;
      const before = await page.evaluate(() => ({
        loads: window.__frameLoads.length,
        renders: window.__bridgeCalls.filter((c) => c.cmd === 'gzh_render').length,
      }));
      await page.keyboard.type(`\n\n${marker}`);
      await previewFrame(page).getByText(marker).waitFor({ timeout: 10000 });
      await page.waitForFunction((n) => window.__frameLoads.length > n, before.loads);
      const timing = await page.evaluate((n) => {
        const renders = window.__bridgeCalls.filter((c) => c.cmd === 'gzh_render');
        const wraps = window.__bridgeCalls.filter((c) => c.cmd === 'gzh_wrap_preview');
        const last = renders.at(-1);
        const lastWrap = wraps.at(-1);
        return {
          count: renders.length - n,
          total: window.__frameLoads.at(-1) - last.at,
          render: last.answeredAt - last.at,
          wrap: lastWrap.answeredAt - lastWrap.at,
          between: lastWrap.at - last.answeredAt,
          frame: window.__frameLoads.at(-1) - lastWrap.answeredAt,
          bytes: new TextEncoder().encode(last.args.args.markdown).length,
          args: last.args.args,
        };
      }, before.renders);
      if (timing.count !== 1)
        throw new Error(`round ${round}: ${timing.count} renders for one pause`);
      total.push(timing.total);
      render.push(timing.render);
      wrap.push(timing.wrap);
      between.push(timing.between);
      frame.push(timing.frame);
      const start = performance.now();
      const reply = await harness.relay.call('gzh_render', { args: timing.args });
      direct.push(performance.now() - start);
      if (!reply.ok) throw new Error(reply.error);
      const wrapStart = performance.now();
      await harness.relay.call('gzh_wrap_preview', {
        html: reply.value.html,
        title: '公众号文章预览',
      });
      directWrap.push(performance.now() - wrapStart);
      if (round === 1)
        console.log(
          `article: ${timing.bytes} bytes of Markdown, ${reply.value.html.length} characters of HTML`,
        );
    }
    console.log(`rounds: ${ROUNDS}`);
    console.log('request -> updated preview (ms):', summary(total));
    console.log('  gzh_render through the page bridge and relay (ms):', summary(render));
    console.log('  gzh_wrap_preview through the page bridge and relay (ms):', summary(wrap));
    console.log(
      '  page work between the render answer and the wrap request (ms):',
      summary(between),
    );
    console.log('  wrap answer -> preview frame loaded (ms):', summary(frame));
    console.log('  gzh_render on the driver pipe alone, from node (ms):', summary(direct));
    console.log(
      '  gzh_wrap_preview on the driver pipe alone, from node (ms):',
      summary(directWrap),
    );
    await page.close();
  } finally {
    await harness.close();
  }
}

if (import.meta.url === `file://${process.argv[1]}`) await main();
