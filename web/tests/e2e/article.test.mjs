import assert from 'node:assert/strict';
import { after, before, describe } from 'node:test';
import { it } from './boundedTest.mjs';
import {
  assertNoPolicyProblems,
  bridgeCalls,
  closeMessage,
  DRAFT_KEY,
  messageBox,
  openArticlePage,
  previewFrame,
  renderDirect,
  settle,
  startArticleHarness,
  utcToday,
  waitForCalls,
  waitForStatus,
  WORKING_KEY,
} from './articleHarness.mjs';
import { waitUntil } from './browser.mjs';

let harness;

before(async () => {
  harness = await startArticleHarness();
});

after(async () => {
  await harness?.close();
});

const RENDER_KEYS = [
  'markdown',
  'theme_id',
  'keyword_mode',
  'author',
  'bio',
  'fullwidth_punct',
  'auto_number',
  'toc',
  'ai_keywords',
];
const lastRender = async (page) => (await bridgeCalls(page, 'gzh_render')).at(-1).args.args;
const toast = (page) => page.locator('.article-toast');
const editor = (page) => page.locator('.article-markdown');

/** Waits for the next render after `count` renders and for the preview it produced. */
async function nextRender(page, count) {
  const calls = await waitForCalls(page, 'gzh_render', count + 1);
  await page.waitForFunction(
    (n) =>
      window.__bridgeCalls.filter((c) => c.cmd === 'gzh_wrap_preview' && c.answeredAt).length >= n,
    count + 1,
  );
  return calls.at(-1).args.args;
}
const renderCount = async (page) => (await bridgeCalls(page, 'gzh_render')).length;

describe('article page against the command layer', () => {
  it('renders 350 ms after opening, once per burst of typing, into a sandboxed preview', async () => {
    // The page's clock stands still from the opening: no render can start until it moves.
    const { page, problems } = await openArticlePage(harness, { holdClock: true });
    await settle(page);
    // Before the first render: empty status and preview; copy and download do nothing.
    assert.equal(await page.locator('.article-status').innerText(), '');
    await page.click('[data-action="copy"]');
    await page.click('[data-action="downloadHtml"]');
    await settle(page);
    assert.equal(await toast(page).count(), 0);
    assert.equal(await page.locator('.article-preview-area iframe').count(), 0);

    // The first render request leaves 350 ms after the opening: not at 349 ms, at 350 ms.
    await page.clock.runFor(349);
    await settle(page);
    assert.equal(await renderCount(page), 0, 'a render request before 350 ms');
    await page.clock.runFor(1);
    const [first] = await waitForCalls(page, 'gzh_render', 1);
    await page.clock.resume();
    const args = first.args.args;
    assert.deepEqual(Object.keys(args), RENDER_KEYS);
    assert.equal(args.markdown, await editor(page).inputValue());
    assert.match(args.markdown, /^# （示例）/);
    assert.deepEqual(
      { ...args, markdown: undefined },
      {
        markdown: undefined,
        theme_id: 'ruvo-green',
        keyword_mode: 'heuristic',
        author: '',
        bio: '',
        fullwidth_punct: true,
        auto_number: true,
        toc: true,
        ai_keywords: [],
      },
    );

    const direct = await renderDirect(harness, args);
    const status = await waitForStatus(page);
    assert.equal(
      status,
      `leaf ${direct.leaf_count} · 错误 ${direct.errors.length} · 警告 ${direct.warnings.length}`,
    );
    const [wrap] = await waitForCalls(page, 'gzh_wrap_preview', 1);
    assert.deepEqual(wrap.args, { html: direct.html, title: '公众号文章预览' });

    const frame = page.locator('.article-preview-area iframe[data-frame="shown"]');
    assert.equal(await frame.getAttribute('sandbox'), 'allow-scripts');
    // The frame's document is the command's answer byte for byte, with only the wrap rule for
    // long runs and the scroll keeper added before its closing body tag.
    const wrapped = await harness.relay.call('gzh_wrap_preview', wrap.args);
    assert.ok(wrapped.ok, wrapped.error);
    const keeper =
      /<style>body\{overflow-wrap:break-word\}<\/style><script src="\/preview-scroll\.js" defer data-scroll-top="\d+" data-document="\d+"><\/script>(?=<\/body>)/g;
    const shown = await frame.getAttribute('srcdoc');
    assert.equal(shown.match(keeper)?.length, 1);
    assert.equal(shown.replace(keeper, ''), wrapped.value);
    await previewFrame(page).locator('#content').getByText('总结').first().waitFor();
    const child = page.frames().find((f) => f !== page.mainFrame());
    assert.equal(await child.evaluate(() => origin), 'null');
    assert.equal(
      await child.evaluate(() => {
        try {
          return parent.document.title;
        } catch {
          return 'blocked';
        }
      }),
      'blocked',
    );
    assert.equal(await child.evaluate(() => typeof window.__QUORVEL_BRIDGE__), 'undefined');

    // A burst of typing shorter than the wait gives exactly one render with all of it.
    const before = await renderCount(page);
    await editor(page).click();
    await page.keyboard.press('Control+End');
    await page.keyboard.type('\n\n连续输入的一段话', { delay: 30 });
    await waitForCalls(page, 'gzh_render', before + 1);
    // The preview shows all of it: every render the burst caused has been sent by now.
    await previewFrame(page).getByText('连续输入的一段话').waitFor();
    await settle(page);
    const renders = await bridgeCalls(page, 'gzh_render');
    assert.equal(renders.length, before + 1);
    assert.ok(renders.at(-1).args.args.markdown.endsWith('\n\n连续输入的一段话'));

    // Every render option is an input: one change, one render.
    await page.click('[data-tab="options"]');
    await page.click('input[data-field="toc"]');
    assert.equal((await nextRender(page, before + 1)).toc, false);
    await page.click('[data-tab="author"]');
    await page.fill('input[data-field="author"]', '林一');
    assert.equal((await nextRender(page, before + 2)).author, '林一');
    await assertNoPolicyProblems(problems);
    await page.close();
  });

  it('quotes the validator samples as the text typed, not as HTML', async () => {
    const draft = '正文一段。\n\n代码里有 `海是"河流"的<归宿>` 一句。';
    const { page, problems } = await openArticlePage(harness, { draft });
    await waitForStatus(page);
    const lines = await page.locator('.article-findings li').allInnerTexts();
    assert.ok(
      lines.some((line) => line.includes('例：海是"河流"的<归宿>')),
      JSON.stringify(lines),
    );
    assert.ok(!lines.some((line) => /&(lt|gt|quot|amp);/.test(line)), JSON.stringify(lines));
    await assertNoPolicyProblems(problems);
    await page.close();
  });

  it('lists the validator findings and follows the interface language', async () => {
    const draft = '## 背景\n\n这里有 `行内代码里的中文` 一段。';
    const { page, problems } = await openArticlePage(harness, { draft });
    await waitForStatus(page);
    const direct = await renderDirect(harness, await lastRender(page));
    assert.ok(direct.warnings.length > 0, 'the draft yields a warning');
    const lines = await page.locator('.article-findings li').allInnerTexts();
    assert.deepEqual(lines, [
      ...direct.errors.map((e) => `❌ ${e}`),
      ...direct.warnings.map((w) => `⚠️ ${w}`),
    ]);

    const count = await renderCount(page);
    await page.click('.titlebar-button[data-action="lang"]');
    // Counted by its title: a render still on its way when the language changed (the theme's
    // record may arrive after the first render) is dropped before its preview is asked for.
    await waitForCalls(page, 'gzh_render', count + 1);
    await page.waitForFunction(() =>
      window.__bridgeCalls.some(
        (c) =>
          c.cmd === 'gzh_wrap_preview' &&
          c.answeredAt &&
          c.args.title === 'Official Account article preview',
      ),
    );
    const wraps = await bridgeCalls(page, 'gzh_wrap_preview');
    assert.equal(wraps.at(-1).args.title, 'Official Account article preview');
    await page.waitForFunction(() =>
      /· errors \d+ · warnings \d+$/.test(document.querySelector('.article-status').textContent),
    );
    assert.deepEqual(await page.locator('.article-tabs [role="tab"]').allInnerTexts(), [
      'Content',
      'Color theme',
      'Titles & tags',
      'Author',
      'Other',
    ]);
    assert.equal(await page.locator('[data-action="copy"]').innerText(), 'Copy for WeChat');
    await assertNoPolicyProblems(problems);
    await page.close();
  });

  it('copies the article HTML with an HTML and a plain-text item', async () => {
    const { page, problems } = await openArticlePage(harness);
    await waitForStatus(page);
    const direct = await renderDirect(harness, await lastRender(page));
    await page.click('[data-action="copy"]');
    await page.waitForFunction(
      () => document.querySelector('.article-toast')?.textContent === '已复制，可粘贴到公众号',
    );
    assert.equal(await toast(page).getAttribute('data-error'), 'false');
    const clip = await page.evaluate(async () => {
      const out = {};
      for (const item of await navigator.clipboard.read()) {
        for (const type of item.types) out[type] = await (await item.getType(type)).text();
      }
      return out;
    });
    assert.deepEqual(Object.keys(clip).sort(), ['text/html', 'text/plain']);
    const expectedPlain = await page.evaluate(
      (html) => new DOMParser().parseFromString(html, 'text/html').body.textContent,
      direct.html,
    );
    assert.equal(clip['text/plain'], expectedPlain);
    // The shell, not the web view, writes the clipboard: it gets the article HTML itself.
    const [write] = await bridgeCalls(page, 'write_article_clipboard');
    assert.deepEqual(write.args, { html: direct.html, text: expectedPlain });
    assert.ok(
      clip['text/html'].includes(direct.html.slice(0, 200)),
      'the HTML item holds the article HTML',
    );
    assert.doesNotMatch(clip['text/html'], /<!DOCTYPE|id="content"/, 'not the preview document');
    // The toast goes 3 s after the latest one.
    await toast(page).waitFor({ state: 'detached', timeout: 5000 });
    await assertNoPolicyProblems(problems);
    await page.close();
  });

  it('exports and imports Markdown and downloads the HTML under dated names', async () => {
    const { page, problems } = await openArticlePage(harness);
    await waitForStatus(page);
    const today = utcToday();
    const text = await editor(page).inputValue();

    await page.evaluate(() => (window.__shell.savePath = '/home/writer/out.md'));
    await page.click('[data-action="export"]');
    await messageBox(page).waitFor();
    assert.equal(await closeMessage(page), 'Markdown 已导出');
    let shell = await page.evaluate(() => window.__shell);
    assert.deepEqual(shell.dialogs.at(-1).args, {
      defaultPath: `article-${today}.md`,
      filters: [{ name: 'Markdown', extensions: ['md'] }],
    });
    assert.deepEqual(shell.written.at(-1), { path: '/home/writer/out.md', contents: text });

    // A cancelled save dialog: nothing written, no message.
    await page.evaluate(() => (window.__shell.savePath = null));
    const asked = shell.dialogs.length;
    await page.click('[data-action="export"]');
    await page.waitForFunction((n) => window.__shell.dialogs.length > n, asked);
    await settle(page);
    assert.equal(await messageBox(page).count(), 0);
    assert.equal((await page.evaluate(() => window.__shell.written)).length, shell.written.length);

    await page.click('[data-action="downloadHtml"]');
    await page.waitForFunction(
      () => document.querySelector('.article-toast')?.textContent === '已取消导出',
    );
    await page.evaluate(() => (window.__shell.savePath = '/home/writer/out.html'));
    await page.click('[data-action="downloadHtml"]');
    await page.waitForFunction(
      () => document.querySelector('.article-toast')?.textContent === 'HTML 已导出',
    );
    shell = await page.evaluate(() => window.__shell);
    assert.equal(shell.written.length, 2);
    assert.deepEqual(shell.dialogs.at(-1).args, {
      defaultPath: `article-${today}.html`,
      filters: [{ name: 'HTML', extensions: ['html'] }],
    });
    const direct = await renderDirect(harness, await lastRender(page));
    assert.deepEqual(shell.written.at(-1), {
      path: '/home/writer/out.html',
      contents: direct.html,
    });

    // Import: data-URL images become local references; the draft stays as it was.
    const dot = await page.evaluate(() => {
      const c = document.createElement('canvas');
      c.width = c.height = 2;
      return c.toDataURL('image/png');
    });
    const imported = `# 导入的文章\n\n![点](${dot})\n\n正文`;
    await page.evaluate((contents) => {
      window.__shell.openPath = '/home/writer/in.md';
      window.__shell.files['/home/writer/in.md'] = contents;
    }, imported);
    await page.click('[data-action="import"]');
    await page.waitForFunction(() =>
      document.querySelector('.article-markdown').value.startsWith('# 导入的文章'),
    );
    const value = await editor(page).inputValue();
    assert.match(
      value,
      /^# 导入的文章\n\n!\[点\]\(qv-image:\/\/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\)\n\n正文$/,
    );
    shell = await page.evaluate(() => window.__shell);
    assert.deepEqual(shell.dialogs.at(-1).args, {
      multiple: false,
      directory: false,
      filters: [{ name: 'Markdown/Text', extensions: ['md', 'txt'] }],
    });
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), DRAFT_KEY), null);
    // Exporting again inlines the stored picture.
    await page.evaluate(() => (window.__shell.savePath = '/home/writer/again.md'));
    await page.click('[data-action="export"]');
    await messageBox(page).waitFor();
    await closeMessage(page);
    assert.equal(await page.evaluate(() => window.__shell.written.at(-1).contents), imported);

    // A file that cannot be read.
    await page.evaluate(() => (window.__shell.openPath = '/home/writer/missing.md'));
    await page.click('[data-action="import"]');
    await messageBox(page).waitFor();
    assert.equal(await closeMessage(page), '导入失败: failed to read /home/writer/missing.md');

    // Save writes the draft as typed, references and all.
    await page.click('[data-action="save"]');
    assert.equal(await closeMessage(page), 'Markdown 草稿已保存');
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), DRAFT_KEY), value);
    await assertNoPolicyProblems(problems);
    await page.close();
  });

  it('stores an inserted picture small in the image database and renders it inline', async () => {
    const { page, problems } = await openArticlePage(harness, { draft: '开头一段。' });
    await waitForStatus(page);
    // A 4000 × 3000 PNG: transparent left half, red right half.
    const png = await page.evaluate(async () => {
      const canvas = new OffscreenCanvas(4000, 3000);
      const ctx = canvas.getContext('2d');
      ctx.fillStyle = '#ff0000';
      ctx.fillRect(2000, 0, 2000, 3000);
      const bytes = new Uint8Array(
        await (await canvas.convertToBlob({ type: 'image/png' })).arrayBuffer(),
      );
      let text = '';
      for (const b of bytes) text += String.fromCharCode(b);
      return btoa(text);
    });
    await editor(page).click();
    await page.keyboard.press('Control+End');
    const count = await renderCount(page);
    const chooser = page.waitForEvent('filechooser');
    await page.click('[data-action="insertImage"]');
    await (
      await chooser
    ).setFiles({
      name: 'holiday [1].png',
      mimeType: 'image/png',
      buffer: Buffer.from(png, 'base64'),
    });
    await page.waitForFunction(() =>
      document.querySelector('.article-markdown').value.includes('qv-image://'),
    );
    const value = await editor(page).inputValue();
    const match = /^开头一段。\n\n!\[holiday 1\]\(qv-image:\/\/([0-9a-f-]{36})\)\n$/.exec(value);
    assert.ok(match, value);

    const stored = await page.evaluate(async (id) => {
      const db = await new Promise((ok, fail) => {
        const r = indexedDB.open('quorvel-images', 1);
        r.onsuccess = () => ok(r.result);
        r.onerror = () => fail(r.error);
      });
      const url = await new Promise((ok) => {
        const r = db.transaction('images').objectStore('images').get(id);
        r.onsuccess = () => ok(r.result);
      });
      db.close();
      const image = new Image();
      image.src = url;
      await image.decode();
      const bitmap = await createImageBitmap(image);
      const ctx = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      return {
        prefix: url.slice(0, 23),
        width: bitmap.width,
        height: bitmap.height,
        left: Array.from(ctx.getImageData(100, 100, 1, 1).data),
        right: Array.from(ctx.getImageData(1800, 100, 1, 1).data),
      };
    }, match[1]);
    assert.equal(stored.prefix, 'data:image/jpeg;base64,');
    assert.equal(stored.width, 1920);
    assert.equal(stored.height, 1440);
    assert.ok(
      stored.left.slice(0, 3).every((v) => v >= 250),
      `white on the left: ${stored.left}`,
    );
    assert.ok(
      stored.right[0] >= 240 && stored.right[1] <= 20 && stored.right[2] <= 20,
      `red on the right: ${stored.right}`,
    );

    const args = await nextRender(page, count);
    assert.ok(!args.markdown.includes('qv-image://'));
    assert.match(args.markdown, /!\[holiday 1\]\(data:image\/jpeg;base64,[A-Za-z0-9+/=]+\)/);
    const src = await previewFrame(page).locator('img').first().getAttribute('src');
    assert.ok(src.startsWith('data:image/jpeg;base64,'));
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), DRAFT_KEY), '开头一段。');

    // A file of another type is refused with its message.
    const refused = page.waitForEvent('filechooser');
    await page.click('[data-action="insertImage"]');
    await (
      await refused
    ).setFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('x') });
    await messageBox(page).waitFor();
    assert.equal(
      await closeMessage(page),
      '插入图片失败: 不支持 text/plain 格式，仅支持 PNG、JPEG、GIF 和 WebP',
    );
    assert.equal(await page.locator('[data-action="insertImage"]').innerText(), '插入图片');
    await assertNoPolicyProblems(problems);
    await page.close();
  });

  it('keeps the last preview while a referenced picture is missing', async () => {
    const id = '00000000-0000-4000-8000-000000000000';
    const { page, problems } = await openArticlePage(harness, {
      draft: `图前\n\n![丢失](qv-image://${id})`,
    });
    await waitUntil(
      () => problems.consoleErrors.some((e) => e.startsWith('Article render failed: ')),
      'the preview to give up on the missing picture',
    );
    await settle(page);
    assert.equal(await renderCount(page), 0, 'no render request without the picture');
    assert.equal(await page.locator('.article-status').innerText(), '');
    assert.equal(await page.locator('.article-preview-area iframe').count(), 0);
    await page.click('[data-action="export"]');
    await messageBox(page).waitFor();
    assert.equal(await closeMessage(page), `导出失败: 找不到本地图片：${id}`);
    // Removing the reference lets the preview follow the text again.
    await editor(page).fill('图前');
    await waitForStatus(page);
    await assertNoPolicyProblems(problems, {
      consoleErrors: [new RegExp(`^Article render failed: Error: 找不到本地图片：${id}\n`)],
    });
    await page.close();
  });

  it('changes the preview through the theme gallery, the theme editor and the annotation style', async () => {
    const { page, problems } = await openArticlePage(harness);
    await waitForStatus(page);
    await page.click('[data-tab="theme"]');
    const caption = page.locator('.theme-gallery-caption');
    await page.waitForFunction(
      () => document.querySelector('.theme-gallery-caption').textContent === '翡翠1 / 22',
    );
    await page.waitForFunction(() => document.querySelectorAll('.theme-editor').length === 1);

    let count = await renderCount(page);
    await page.locator('.theme-gallery').focus();
    await page.keyboard.press('ArrowLeft');
    assert.equal(await caption.innerText().then((t) => t.replace(/\s+/g, ' ')), '青笺 22 / 22');
    let args = await nextRender(page, count);
    assert.equal(args.theme_id, 'tavin-green-letter');
    assert.equal('theme_override' in args, false);
    assert.equal(
      await page.locator('.theme-card[aria-pressed="true"]').getAttribute('data-theme-id'),
      'tavin-green-letter',
    );

    count = await renderCount(page);
    await page.selectOption('.theme-gallery-select', 'red-white');
    args = await nextRender(page, count);
    assert.equal(args.theme_id, 'red-white');
    await page.waitForFunction(
      () => document.querySelector('.theme-gallery-caption').textContent === '朱红2 / 22',
    );

    // An edited colour goes out as the whole record and reaches the preview.
    count = await renderCount(page);
    await page.locator('.color-field[data-field="primary"] input[type="text"]').fill('#ff00aa');
    args = await nextRender(page, count);
    assert.equal(Object.keys(args.theme_override).length, 21);
    assert.equal(args.theme_override.id, 'red-white');
    assert.equal(args.theme_override.primary, '#ff00aa');
    const direct = await renderDirect(harness, args);
    assert.match(direct.html, /#ff00aa/);
    await page.waitForFunction(() =>
      window.__bridgeCalls
        .filter((c) => c.cmd === 'gzh_wrap_preview')
        .at(-1)
        .args.html.includes('#ff00aa'),
    );
    count = await renderCount(page);
    await page.selectOption('select[data-field="h1_font_size"]', '26');
    args = await nextRender(page, count);
    assert.equal(args.theme_override.h1_font_size, 26);
    assert.equal(args.theme_override.primary, '#ff00aa');

    // The editor's reset drops the edits.
    count = await renderCount(page);
    await page.click('.theme-editor-reset');
    args = await nextRender(page, count);
    assert.equal('theme_override' in args, false);
    assert.equal(
      await page.locator('.color-field[data-field="primary"] input[type="text"]').inputValue(),
      '#DC2626',
    );

    // Annotation style and mode in the keyword tab.
    await page.click('[data-tab="keyword"]');
    const accent = await page
      .locator('.color-field[data-field="accent"] input[type="text"]')
      .inputValue();
    count = await renderCount(page);
    await page.click('input[data-field="bold"]');
    args = await nextRender(page, count);
    assert.equal(
      args.theme_override.underline_css,
      `border-bottom:2px solid ${accent};color:${accent};font-weight:400;`,
    );
    assert.equal(args.theme_override.rule_color, accent);
    count = await renderCount(page);
    await page.click('.accent-reset');
    args = await nextRender(page, count);
    assert.equal(args.theme_override.rule_color, '#A7F3D0');
    count = await renderCount(page);
    await page.check('input[name="keyword-mode"][value="ai"]');
    args = await nextRender(page, count);
    assert.equal(args.keyword_mode, 'ai');
    assert.deepEqual(args.ai_keywords, []);
    await assertNoPolicyProblems(problems);
    await page.close();
  });

  it('resets the article to the sample, keeping the theme and options', async () => {
    const { page, problems } = await openArticlePage(harness, { draft: '我的草稿' });
    await waitForStatus(page);
    await page.click('[data-tab="options"]');
    // The option's own render lands first, so the render count below cannot race it.
    const rendered = await renderCount(page);
    await page.click('input[data-field="fullwidthPunct"]');
    assert.equal((await nextRender(page, rendered)).fullwidth_punct, false);
    await page.click('[data-action="reset"]');
    const dialog = page.locator('[role="dialog"][aria-labelledby="reset-article-title"]');
    await dialog.waitFor();
    assert.equal(await page.locator('#reset-article-title').innerText(), '确认重置文章？');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), '取消');
    await page.mouse.click(5, 400);
    await dialog.waitFor({ state: 'detached' });
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), DRAFT_KEY), '我的草稿');

    await page.click('[data-action="reset"]');
    const count = await renderCount(page);
    await page.click('.reset-article-confirm');
    await dialog.waitFor({ state: 'detached' });
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), DRAFT_KEY), null);
    const args = await nextRender(page, count);
    assert.match(args.markdown, /^# （示例）/);
    assert.equal(args.fullwidth_punct, false);
    await page.click('[data-tab="markdown"]');
    assert.match(await editor(page).inputValue(), /^# （示例）/);
    await assertNoPolicyProblems(problems);
    await page.close();
  });

  it('edits through the toolbar without losing the text area focus', async () => {
    const { page, problems } = await openArticlePage(harness, { draft: '第一行\n- 甲\n- 乙' });
    const select = (start, end) =>
      page.evaluate(
        ([s, e]) => document.querySelector('.article-markdown').setSelectionRange(s, e),
        [start, end],
      );
    const selection = () =>
      page.evaluate(() => {
        const area = document.querySelector('.article-markdown');
        return [area.selectionStart, area.selectionEnd, document.activeElement === area];
      });
    // The page puts the selection back on the next animation frame after the edit.
    const expectSelection = async (expected) => {
      const deadline = Date.now() + 5000;
      let seen = await selection();
      while (JSON.stringify(seen) !== JSON.stringify(expected) && Date.now() < deadline) {
        await page.waitForTimeout(25);
        seen = await selection();
      }
      assert.deepEqual(seen, expected);
    };
    await editor(page).focus();
    await select(0, 3);
    await page.click('button[title="粗体"]');
    assert.equal(await editor(page).inputValue(), '**第一行**\n- 甲\n- 乙');
    await expectSelection([2, 5, true]);

    await select(9, 13);
    await page.click('button[title="有序列表"]');
    assert.equal(await editor(page).inputValue(), '**第一行**\n1. 甲\n2. 乙');
    await expectSelection([8, 17, true]);

    await select(0, 0);
    await page.selectOption('select[data-action="format"]', 'h2');
    assert.equal(await editor(page).inputValue(), '## **第一行**\n1. 甲\n2. 乙');
    assert.equal(await page.locator('select[data-action="format"]').inputValue(), '');
    // The page hands the focus back to the text area after the format choice.
    await page.waitForFunction(
      () => document.activeElement === document.querySelector('.article-markdown'),
    );
    await page.keyboard.press('Control+End');
    await page.click('button[title="分隔线"]');
    assert.equal(await editor(page).inputValue(), '## **第一行**\n1. 甲\n2. 乙\n---\n');

    await assertNoPolicyProblems(problems);
    await page.close();
  });

  it('undoes and redoes across renders: typing, a toolbar action and an import one step each', async () => {
    const { page, problems } = await openArticlePage(harness, { draft: '第一行' });
    await waitForStatus(page);
    const state = () =>
      page.evaluate(() => {
        const area = document.querySelector('.article-markdown');
        return [area.value, area.selectionStart, area.selectionEnd];
      });
    /** Presses `keys` (after the render of the text before has reached the preview), then
     * waits for the render of the text it leaves. */
    const pressAfterRender = async (keys, expected) => {
      const count = await renderCount(page);
      await page.keyboard.press(keys);
      assert.deepEqual(await state(), expected, keys);
      await nextRender(page, count);
    };
    await editor(page).focus();
    await page.keyboard.press('Control+End');
    const count = await renderCount(page);
    await page.keyboard.type('，第二句');
    await nextRender(page, count);
    await pressAfterRender('Control+z', ['第一行', 3, 3]);
    await pressAfterRender('Control+Shift+z', ['第一行，第二句', 7, 7]);
    await pressAfterRender('Control+z', ['第一行', 3, 3]);
    await pressAfterRender('Control+y', ['第一行，第二句', 7, 7]);

    await page.evaluate(() => document.querySelector('.article-markdown').setSelectionRange(4, 7));
    let rendered = await renderCount(page);
    await page.click('button[title="粗体"]');
    assert.equal(await editor(page).inputValue(), '第一行，**第二句**');
    await nextRender(page, rendered);
    await pressAfterRender('Control+z', ['第一行，第二句', 4, 7]);
    await pressAfterRender('Control+y', ['第一行，**第二句**', 6, 9]);

    // An import replaces the text as one step; typing after it is a step of its own.
    await page.evaluate(() => {
      window.__shell.openPath = '/home/writer/in.md';
      window.__shell.files['/home/writer/in.md'] = '# 导入';
    });
    rendered = await renderCount(page);
    await page.click('[data-action="import"]');
    await page.waitForFunction(
      () => document.querySelector('.article-markdown').value === '# 导入',
    );
    await nextRender(page, rendered);
    await editor(page).focus();
    await page.keyboard.press('Control+End');
    rendered = await renderCount(page);
    await page.keyboard.type('吧');
    await nextRender(page, rendered);
    await pressAfterRender('Control+z', ['# 导入', 4, 4]);
    await pressAfterRender('Control+z', ['第一行，**第二句**', 6, 9]);
    await pressAfterRender('Control+Shift+z', ['# 导入', 4, 4]);
    await assertNoPolicyProblems(problems);
    await page.close();
  });

  // The page's code may arrive after the rail click; wait (bounded) for the editor's text.
  const editorHolds = (page, text) =>
    page
      .waitForFunction((t) => document.querySelector('.article-markdown')?.value === t, text, {
        timeout: 30000,
      })
      .catch(() => {});

  it('keeps unsaved text across page switches and restarts, apart from the draft', async () => {
    const { page, problems } = await openArticlePage(harness, { draft: '旧草稿' });
    const unsaved = page.locator('.article-unsaved');
    const stored = (key) => page.evaluate((k) => localStorage.getItem(k), key);
    assert.equal(await unsaved.count(), 0);
    // A long pasted article, not saved: a page switch right after it loses nothing.
    const pasted = `# 长文\n\n${'这是一段粘贴进来的正文。'.repeat(210)}`;
    await editor(page).fill(pasted);
    await unsaved.waitFor();
    assert.equal(await unsaved.innerText(), '● 未保存的修改');
    await page.click('.page-rail-button[data-page="card"]');
    await page.click('.page-rail-button[data-page="gzh"]');
    await editorHolds(page, pasted);
    assert.equal(await editor(page).inputValue(), pasted);
    await unsaved.waitFor();
    assert.equal(await stored(DRAFT_KEY), '旧草稿');

    // A restart brings the working text back, still marked; the draft is untouched.
    await editor(page).fill(`${pasted}\n\n再补一句。`);
    await page.waitForFunction((k) => localStorage.getItem(k)?.endsWith('再补一句。'), WORKING_KEY);
    await page.reload();
    await page.click('.page-rail-button[data-page="gzh"]');
    await editorHolds(page, `${pasted}\n\n再补一句。`);
    assert.equal(await editor(page).inputValue(), `${pasted}\n\n再补一句。`);
    await unsaved.waitFor();

    // Save makes it the draft: no mark, no working text; typing back to the draft drops both.
    await page.click('[data-action="save"]');
    assert.equal(await closeMessage(page), 'Markdown 草稿已保存');
    assert.equal(await unsaved.count(), 0);
    assert.equal(await stored(DRAFT_KEY), `${pasted}\n\n再补一句。`);
    assert.equal(await stored(WORKING_KEY), null);
    await editor(page).fill('改动');
    await unsaved.waitFor();
    await editor(page).fill(`${pasted}\n\n再补一句。`);
    await unsaved.waitFor({ state: 'detached' });
    await page.click('.page-rail-button[data-page="card"]');
    assert.equal(await stored(WORKING_KEY), null);

    // Reset drops the working text with the draft.
    await page.click('.page-rail-button[data-page="gzh"]');
    await editor(page).fill('又改了');
    await page.waitForFunction((k) => localStorage.getItem(k) === '又改了', WORKING_KEY);
    await page.click('[data-action="reset"]');
    await page.click('.reset-article-confirm');
    assert.equal(await unsaved.count(), 0);
    await page.click('.page-rail-button[data-page="card"]');
    await page.click('.page-rail-button[data-page="gzh"]');
    assert.match(await editor(page).inputValue(), /^# （示例）/);
    assert.equal(await stored(WORKING_KEY), null);
    await assertNoPolicyProblems(problems);
    await page.close();
  });

  it('collapses and expands the preview and resizes the editor column', async () => {
    const { page, problems } = await openArticlePage(harness);
    const column = page.locator('.article-editor');
    const width = async () => (await column.boundingBox()).width;
    const start = await width();
    const split = await page.locator('.article-splitter').boundingBox();
    await page.mouse.move(split.x + 2, split.y + 200);
    await page.mouse.down();
    assert.equal(await page.locator('.article-resize-layer').count(), 1);
    await page.mouse.move(split.x + 102, split.y + 200, { steps: 5 });
    await page.mouse.up();
    assert.equal(await page.locator('.article-resize-layer').count(), 0);
    assert.equal(Math.round(await width()), Math.round(start + 100));
    await page.mouse.move(split.x + 100, split.y + 200);
    await page.mouse.down();
    await page.mouse.move(0, split.y + 200, { steps: 5 });
    await page.mouse.up();
    assert.equal(await width(), 320);

    await page.click('[data-action="collapse"]');
    const strip = page.locator('.article-preview-strip');
    assert.equal(await strip.innerText(), '预览');
    assert.equal(await strip.getAttribute('title'), '展开预览');
    await strip.click();
    await page.locator('.article-preview-header').waitFor();
    await assertNoPolicyProblems(problems);
    await page.close();
  });
});
