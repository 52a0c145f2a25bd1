import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { after, before, describe } from 'node:test';
import { it } from './boundedTest.mjs';
import { launchBrowser, waitUntil, watchPage } from './browser.mjs';
import { servedPolicies } from './csp.mjs';
import { startStaticServer } from './server.mjs';

const DIST = fileURLToPath(new URL('../../../dist', import.meta.url));

let server;
let browser;

before(async () => {
  assert.ok(existsSync(`${DIST}/index.html`), 'build the UI first: npm run build');
  server = await startStaticServer(DIST);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function openPage() {
  const page = await browser.context.newPage();
  const problems = await watchPage(page);
  return { page, problems };
}

/** No violation, page error or console error but those matching `provoked`. */
async function assertClean(problems, provoked = null) {
  await problems.collect();
  assert.deepEqual(problems.violations, [], 'policy violations');
  assert.deepEqual(problems.pageErrors, [], 'page errors');
  const unprovoked = problems.consoleErrors.filter((text) => !provoked?.test(text));
  assert.deepEqual(unprovoked, [], 'console errors');
}

const railLabels = (page) => page.locator('.page-rail-button').allInnerTexts();
const rootTheme = (page) =>
  page.evaluate(() => document.documentElement.getAttribute('data-theme'));
const cssVar = (page, name) =>
  page.evaluate((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);
const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);

describe('browser mode', () => {
  it('loads under the policy with no violation or page error', async () => {
    const { page, problems } = await openPage();
    const response = await page.goto(`${server.origin}/`);
    const { pages } = servedPolicies();
    assert.equal(response.headers()['content-security-policy'], pages['/index.html']);
    assert.match(pages['/index.html'], /; script-src 'self'( 'sha256-[A-Za-z0-9+/]{43}=')+$/);
    await page.locator('.titlebar').waitFor();
    assert.equal(await page.title(), 'Quorvel');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'zh-CN');
    assert.deepEqual(
      (await railLabels(page)).map((t) => t.replace(/\s+/g, ' ').trim()),
      ['💡 灵感', '🗃️ 素材', '📝 图文', '🖼️ 卡片'],
    );
    assert.equal(await rootTheme(page), 'dark');
    assert.equal(await cssVar(page, '--bg-primary'), '#1a1a2e');
    // Window controls do nothing without the shell, and raise nothing.
    for (const action of ['minimize', 'maximize', 'close']) {
      await page.click(`.titlebar-button[data-action="${action}"]`);
    }
    await page.mouse.move(100, 18);
    await page.mouse.down();
    await page.mouse.up();
    assert.equal(await page.locator('.titlebar').count(), 1);
    // Nothing was stored by loading.
    assert.equal(await page.evaluate(() => localStorage.length), 0);
    await assertClean(problems);
    await page.close();
  });

  it('switches language and keeps it over a reload', async () => {
    const { page, problems } = await openPage();
    await page.goto(`${server.origin}/`);
    const toggle = page.locator('.titlebar-button[data-action="lang"]');
    assert.equal(await toggle.getAttribute('aria-label'), 'Switch to English');
    assert.match(await toggle.locator('img').getAttribute('src'), /flag-us\.svg$/);
    await toggle.click();
    assert.deepEqual(
      (await railLabels(page)).map((t) => t.split('\n').pop().trim()),
      ['Inspire', 'Materials', 'Article', 'Cards'],
    );
    assert.equal(await toggle.getAttribute('aria-label'), '切换到中文');
    assert.equal(await stored(page, 'my-app-lang'), '{"state":{"lang":"en"},"version":0}');
    await page.reload();
    assert.equal(
      (await page.locator('.page-rail-button').first().innerText()).split('\n').pop().trim(),
      'Inspire',
    );
    assert.equal(
      await page.locator('.titlebar-button[data-action="settings"]').getAttribute('title'),
      'Settings',
    );
    await page.locator('.titlebar-button[data-action="lang"]').click();
    assert.equal(await stored(page, 'my-app-lang'), '{"state":{"lang":"zh"},"version":0}');
    await assertClean(problems);
    await page.close();
  });

  it('switches the colour theme and keeps it over a reload', async () => {
    const { page, problems } = await openPage();
    await page.goto(`${server.origin}/`);
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    const toggle = page.locator('.titlebar-button[data-action="theme"]');
    assert.equal(await toggle.innerText(), '☀️');
    assert.equal(await toggle.getAttribute('title'), '切换浅色');
    await toggle.click();
    assert.equal(await rootTheme(page), 'light');
    assert.equal(await cssVar(page, '--bg-primary'), '#f8f9fa');
    assert.equal(await cssVar(page, '--accent'), '#0d6efd');
    assert.equal(await toggle.innerText(), '🌙');
    assert.equal(await toggle.getAttribute('title'), '切换深色');
    const config = JSON.parse(await stored(page, 'quorvel-config'));
    assert.equal(config.version, 0);
    assert.equal(config.state.theme, 'light');
    await page.reload();
    assert.equal(await rootTheme(page), 'light');
    assert.equal(
      await page.evaluate(
        () => getComputedStyle(document.querySelector('.titlebar')).backgroundColor,
      ),
      'rgb(222, 226, 230)',
    );
    await page.locator('.titlebar-button[data-action="theme"]').click();
    assert.equal(await rootTheme(page), 'dark');
    await assertClean(problems);
    await page.close();
  });

  it('keeps the settings dialog one size across its tabs', async () => {
    const { page, problems } = await openPage();
    await page.goto(`${server.origin}/`);
    for (const [width, height] of [
      [900, 600],
      [1440, 1000],
    ]) {
      await page.setViewportSize({ width, height });
      await page.click('.titlebar-button[data-action="settings"]');
      const boxes = new Set();
      for (const tab of ['llm', 'fallback', 'weread', 'skills', 'about', 'llm']) {
        await page.click(`.settings-tabs [data-tab="${tab}"]`);
        const panel = await page.locator('.settings-panel').boundingBox();
        const bar = await page.locator('.settings-tabs').boundingBox();
        boxes.add(JSON.stringify([panel.y, panel.height, bar.y]));
      }
      assert.equal(boxes.size, 1, `${width} x ${height}: ${[...boxes].join(' ')}`);
      await page.click('.settings-close');
    }
    await assertClean(problems);
    await page.close();
  });

  it('switches pages from the rail, one page at a time', async () => {
    const { page, problems } = await openPage();
    await page.goto(`${server.origin}/`);
    const hosted = () =>
      page.locator('.page-host > [data-page]').evaluateAll((els) => els.map((e) => e.dataset.page));
    assert.deepEqual(await hosted(), ['inspiration']);
    // Without the shell every command call rejects, so the article page's first render, a
    // moment after it opened, logs its failure. Each visit waits for it, so that how long the
    // visit took decides nothing: one failure per visit, none from a page already left.
    const renderFailures = () =>
      problems.consoleErrors.filter((text) => text.startsWith('Article render failed: ')).length;
    let articleVisits = 0;
    for (const key of ['materials', 'gzh', 'card', 'gzh', 'inspiration']) {
      await page.click(`.page-rail-button[data-page="${key}"]`);
      // A page's script may still be on its way: the page host shows it alone once it is there.
      await page.waitForSelector(`.page-host > [data-page="${key}"]`);
      assert.deepEqual(await hosted(), [key]);
      assert.equal(
        await page.locator('.page-rail-button[aria-current="page"]').getAttribute('data-page'),
        key,
      );
      if (key === 'gzh') {
        articleVisits += 1;
        await waitUntil(() => renderFailures() >= articleVisits, 'the article render to fail');
      }
    }
    const active = page.locator('.page-rail-button[data-page="inspiration"]');
    assert.equal(await active.evaluate((e) => getComputedStyle(e).color), 'rgb(255, 255, 255)');
    assert.equal(renderFailures(), articleVisits, problems.consoleErrors.join('\n'));
    await assertClean(problems, /^Article render failed: /);
    await page.close();
  });
});

// A stand-in for the shell's bridge: keys for openai and deepseek, a product page naming 0.1.10.
function fakeBridge() {
  const calls = [];
  window.__bridgeCalls = calls;
  window.__QUORVEL_BRIDGE__ = {
    invoke: async (cmd, args) => {
      calls.push({ cmd, args });
      if (cmd === 'llm_get_key') {
        const keys = { openai: 'sk-openai-secret', deepseek: 'sk-deepseek-secret', custom: '  ' };
        if (args.provider === 'bailian')
          return { ok: false, error: '无法读取 bailian 凭据: locked' };
        return { ok: true, value: keys[args.provider] ?? null };
      }
      if (cmd === 'fetch_text') {
        // Held until the test has looked at the page while the check is under way.
        calls[calls.length - 1].at = performance.now();
        await new Promise((resolve) => {
          window.__releaseFetch = resolve;
        });
        return {
          ok: true,
          value: '<a href="/q/releases/tag/v0.1.10">v0.1.10</a> releases/tag/v0.0.1',
        };
      }
      if (cmd.startsWith('plugin:window|')) return { ok: true, value: null };
      return { ok: false, error: `Command ${cmd} not found` };
    },
    listen: async () => () => {},
  };
}

describe('desktop mode', () => {
  it('loads keys without storing them and shows the update notice after the check', async () => {
    const { page, problems } = await openPage();
    await page.addInitScript(fakeBridge);
    await page.goto(`${server.origin}/`);
    await page.evaluate(() => {
      localStorage.clear();
      localStorage.setItem(
        'quorvel-config',
        JSON.stringify({
          state: {
            llmConfig: {
              provider: 'openai',
              baseUrl: 'https://api.example.test/v1',
              model: 'gpt-4o',
            },
            providerConfigs: { openai: { model: 'gpt-4o' } },
            fallbacks: [],
            theme: 'dark',
          },
          version: 0,
        }),
      );
    });
    await page.reload();
    await page.waitForFunction(
      () => window.__bridgeCalls.filter((c) => c.cmd === 'llm_get_key').length === 13,
    );
    const keyCalls = await page.evaluate(() =>
      window.__bridgeCalls.filter((c) => c.cmd === 'llm_get_key').map((c) => c.args.provider),
    );
    assert.equal(new Set(keyCalls).size, 13);

    // A change writes the store: the loaded records are there, the keys are not.
    await page.click('.titlebar-button[data-action="theme"]');
    const text = await stored(page, 'quorvel-config');
    const config = JSON.parse(text);
    assert.equal(config.version, 0);
    assert.deepEqual(config.state.providerConfigs, { openai: { model: 'gpt-4o' }, deepseek: {} });
    assert.deepEqual(config.state.llmConfig, {
      provider: 'openai',
      baseUrl: 'https://api.example.test/v1',
      model: 'gpt-4o',
    });
    const everything = await page.evaluate(() =>
      Object.keys(localStorage)
        .map((k) => localStorage.getItem(k))
        .join('\n'),
    );
    assert.doesNotMatch(everything, /secret|apiKey/);

    // The check starts 5 s after the page; no notice until it has answered, then "↑ v0.1.10".
    const notice = page.locator('.update-notice');
    await page.waitForFunction(() => window.__bridgeCalls.some((c) => c.cmd === 'fetch_text'));
    assert.equal(await notice.count(), 0);
    const checkedAt = await page.evaluate(
      () => window.__bridgeCalls.find((c) => c.cmd === 'fetch_text').at,
    );
    assert.ok(checkedAt >= 5000, `the check waits 5 s (started at ${checkedAt} ms)`);
    await page.evaluate(() => window.__releaseFetch());
    await notice.waitFor({ timeout: 15000 });
    assert.equal(await notice.innerText(), '↑ v0.1.10 可更新');
    const fetches = await page.evaluate(() =>
      window.__bridgeCalls.filter((c) => c.cmd === 'fetch_text').map((c) => c.args.url),
    );
    assert.equal(fetches.length, 1);
    assert.match(fetches[0], /^https:\/\/[^?]+\?_=\d{13}$/);
    await page.click('.titlebar-button[data-action="lang"]');
    assert.equal(await notice.innerText(), '↑ v0.1.10 available');

    // Window controls reach the shell.
    await page.click('.titlebar-button[data-action="minimize"]');
    await page.click('.titlebar-button[data-action="maximize"]');
    await page.mouse.move(200, 18);
    await page.mouse.down();
    await page.mouse.up();
    await page.click('.titlebar-button[data-action="close"]');
    const windowCalls = await page.evaluate(() =>
      window.__bridgeCalls.filter((c) => c.cmd.startsWith('plugin:window|')).map((c) => c.cmd),
    );
    assert.deepEqual(windowCalls, [
      'plugin:window|minimize',
      'plugin:window|toggle_maximize',
      'plugin:window|start_dragging',
      'plugin:window|close',
    ]);
    await assertClean(problems);
    await page.close();
  });
});
