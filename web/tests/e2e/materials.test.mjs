// The materials page against the real command layer (quorvel-invoke) whose WeChat Read gateway
// calls go to the fake gateway on loopback.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { after, before, beforeEach, describe } from 'node:test';
import { it } from './boundedTest.mjs';
import { startFakeWereadGateway } from '../fakes/fakeWereadGateway.mjs';
import { DIST, settle } from './articleHarness.mjs';
import { launchBrowser, watchPage } from './browser.mjs';
import { invokeDriverPath, RELAYED_COMMANDS, startInvokeRelay } from './invokeRelay.mjs';
import { relayBridge } from './relayBridge.mjs';
import { INVOKE_PATH, startStaticServer } from './server.mjs';

const STATE_KEY = 'quorvel-weread-state';
const DRAFT_KEY = 'quorvel-markdown-draft';
const CARD_KEY = 'quorvel-card-results';
const WORKING_KEY = 'quorvel-markdown-working';
const WEREAD_COMMANDS = new Set([
  'weread_key_status',
  'weread_call',
  'weread_save_key',
  'weread_clear_key',
  'lumaro_plan',
]);

const RIVER_MARKDOWN = [
  '# 河流的记忆：划线与笔记',
  '',
  '作者：林远',
  '',
  '## 第一部 / 源头',
  '',
  '> 河水从不回头。',
  '',
  '> 河水从不回头。',
  '',
  '**我的想法：** 像时间一样。',
  '也像我们。',
  '',
  '> 第一行',
  '> 第二行',
  '',
  '## 第一部 / 入海',
  '',
  '> 海是所有河流的<归宿>。',
  '',
  '## 后记',
  '',
  '**我的想法：** 读完了。',
  '',
].join('\n');

let gateway;
let relay;
let server;
let browser;

before(async () => {
  assert.ok(existsSync(`${DIST}/index.html`), 'build the UI first: npm run build');
  gateway = await startFakeWereadGateway();
  relay = startInvokeRelay(invokeDriverPath(), ['--weread-gateway', gateway.origin]);
  server = await startStaticServer(DIST, {
    relay: {
      allows: (cmd) => WEREAD_COMMANDS.has(cmd) || RELAYED_COMMANDS.has(cmd),
      call: relay.call,
    },
  });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  await relay?.close();
  await gateway?.close();
});

async function setKey(apiKey) {
  const reply =
    apiKey === null
      ? await relay.call('weread_clear_key', {})
      : await relay.call('weread_save_key', { apiKey });
  assert.ok(reply.ok, reply.error);
}

/** A fresh page with the relayed bridge, the stored selection given, on the materials page. */
async function openMaterials({ state = null, lang = 'zh' } = {}) {
  const page = await browser.context.newPage();
  const problems = await watchPage(page);
  await page.addInitScript(relayBridge, INVOKE_PATH);
  await page.goto(`${server.origin}/`);
  await page.evaluate(
    ({ key, state, lang }) => {
      localStorage.clear();
      if (state !== null) localStorage.setItem(key, state);
      localStorage.setItem('my-app-lang', JSON.stringify({ state: { lang }, version: 0 }));
    },
    { key: STATE_KEY, state, lang },
  );
  await page.reload();
  await showMaterials(page);
  return { page, problems };
}

async function showMaterials(page) {
  await page.locator('.titlebar').waitFor();
  await page.click('.page-rail-button[data-page="materials"]');
  await page.locator('.weread-importer').waitFor();
}

const gatewayBodies = () => gateway.requests.map((r) => r.body);
const books = (page) => page.locator('.weread-book');
const storedState = (page) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(key)), STATE_KEY);

async function openRiver(page) {
  await books(page).filter({ hasText: '河流的记忆' }).click();
  await page.locator('.weread-chapter').first().waitFor();
  await settle(page);
}

beforeEach(() => gateway.clear());

describe('materials page', () => {
  it('not connected: shows the notice and sends no gateway call', async () => {
    await setKey(null);
    for (const [lang, title, hint] of [
      ['zh', '尚未连接微信读书', '请先前往“设置 → 微信读书”配置 API Key。'],
      ['en', 'WeRead is not connected', 'Configure your API Key in Settings → WeRead first.'],
    ]) {
      const { page, problems } = await openMaterials({ lang });
      await page.locator('.weread-not-connected').waitFor();
      await settle(page);
      assert.equal(await page.locator('.weread-not-connected').innerText(), `${title}\n${hint}`);
      const cmds = await page.evaluate(() =>
        window.__bridgeCalls.map((c) => c.cmd).filter((c) => c.startsWith('weread')),
      );
      assert.deepEqual(cmds, ['weread_key_status']);
      assert.equal(await page.locator('.weread-importer button:has-text("📝")').isDisabled(), true);
      await problems.collect();
      assert.deepEqual(problems.pageErrors, []);
      await page.close();
    }
    assert.equal(gateway.requests.length, 0);
  });

  it('lists the notebooks through the gateway, two pages, most notes first', async () => {
    await setKey(gateway.apiKey);
    const { page, problems } = await openMaterials();
    await books(page).first().waitFor();
    await settle(page);
    assert.deepEqual(await books(page).locator('span[title]').allInnerTexts(), [
      '河流的记忆',
      'Field Notes',
      '安静的书',
    ]);
    assert.match(await books(page).first().innerText(), /3 条划线 · 2 条想法 · 6 条笔记/);
    assert.match(await books(page).last().innerText(), /未知作者/);
    // The command adds the protocol fields and the stored key; the page pages by the last sort.
    assert.deepEqual(gatewayBodies(), [
      { api_name: '/user/notebooks', count: 100, skill_version: '1.0.4' },
      { api_name: '/user/notebooks', count: 100, lastSort: 200, skill_version: '1.0.4' },
    ]);
    assert.equal(
      gateway.requests[0].raw,
      '{"api_name":"/user/notebooks","count":100,"skill_version":"1.0.4"}',
    );
    assert.ok(gateway.requests.every((r) => r.authorization === `Bearer ${gateway.apiKey}`));
    assert.ok(gateway.requests.every((r) => r.path === '/api/agent/gateway'));

    await page.fill('input[type="search"]', 'a. WRITER');
    assert.deepEqual(await books(page).locator('span[title]').allInnerTexts(), ['Field Notes']);
    assert.equal((await storedState(page)).query, 'a. WRITER');
    await page.fill('input[type="search"]', 'nothing like it');
    await page.getByText('没有找到可导入的笔记').waitFor();
    await problems.collect();
    assert.deepEqual(problems.pageErrors, []);
    await page.close();
  });

  it('sends the picked notes to the article editor as the exact Markdown', async () => {
    await setKey(gateway.apiKey);
    const { page, problems } = await openMaterials();
    await page.evaluate((key) => localStorage.setItem(key, 'an older draft'), DRAFT_KEY);
    await openRiver(page);
    // The chapter info request is refused by the command and never shown.
    const reviewRequests = gatewayBodies().filter((b) => b.api_name === '/review/list/mine');
    assert.deepEqual(
      reviewRequests.map((b) => b.synckey),
      [0, 41],
    );
    assert.ok(!gatewayBodies().some((b) => b.api_name === '/book/chapterinfo'));
    assert.equal(await page.locator('.weread-error').count(), 0);
    assert.equal(await page.locator('.weread-picked').innerText(), '已选择 0 / 5 条');

    await page.click('button:has-text("全选")');
    assert.equal(await page.locator('.weread-picked').innerText(), '已选择 5 / 5 条');
    await page.click('button:has-text("输出到图文")');
    await page.locator('.article-page').waitFor();
    assert.equal(
      await page.evaluate((key) => localStorage.getItem(key), DRAFT_KEY),
      RIVER_MARKDOWN,
    );
    assert.equal(await page.locator('.article-markdown').inputValue(), RIVER_MARKDOWN);
    await problems.collect();
    assert.deepEqual(problems.pageErrors, []);
    await page.close();
  });

  it('keeps the picked notes and says why when storage refuses the article draft', async () => {
    await setKey(gateway.apiKey);
    const { page, problems } = await openMaterials();
    await page.setViewportSize({ width: 900, height: 600 });
    await page.evaluate((key) => localStorage.setItem(key, 'an older draft'), DRAFT_KEY);
    await openRiver(page);
    await page.click('[data-action="select-all"]');
    // Storage filled to the last character: the notes' draft cannot be written.
    await page.evaluate(() => {
      let n = 0;
      for (let size = 1 << 20; size >= 1; size >>= 1) {
        const piece = 'x'.repeat(size);
        try {
          for (;;) localStorage.setItem(`filler-${n++}`, piece);
        } catch {
          // Full for pieces of this size: smaller ones next.
        }
      }
    });
    await page.click('[data-action="to-article"]');
    const error = page.locator('.weread-error');
    await error.waitFor();
    assert.match(await error.innerText(), /^保存草稿失败: .*quota/);
    // Below the notes, the message is brought into the scrolled body's view.
    await page.waitForFunction(() => {
      const line = document.querySelector('.weread-error').getBoundingClientRect();
      const body = document.querySelector('.weread-body').getBoundingClientRect();
      return line.top >= body.top - 1 && line.bottom <= body.bottom + 1;
    });
    assert.equal(await page.locator('.weread-importer').count(), 1);
    assert.equal(await page.locator('.weread-picked').innerText(), '已选择 5 / 5 条');
    assert.equal(
      await page.evaluate((key) => localStorage.getItem(key), DRAFT_KEY),
      'an older draft',
    );

    // With room again, the same picks reach the article.
    await page.evaluate(() => {
      for (const key of Object.keys(localStorage)) {
        if (key.startsWith('filler-')) localStorage.removeItem(key);
      }
    });
    await page.click('[data-action="to-article"]');
    await page.locator('.article-page').waitFor();
    assert.equal(await page.locator('.article-markdown').inputValue(), RIVER_MARKDOWN);
    await problems.collect();
    assert.deepEqual(problems.pageErrors, []);
    await page.close();
  });

  it('asks before the notes replace article text that is not saved', async () => {
    await setKey(gateway.apiKey);
    const { page, problems } = await openMaterials();
    await page.evaluate((key) => localStorage.setItem(key, 'the saved draft'), DRAFT_KEY);
    // Unsaved typing in the article editor, kept as its working text.
    await page.click('.page-rail-button[data-page="gzh"]');
    await page.locator('.article-markdown').fill('typed, never saved');
    await page.waitForFunction(
      (key) => localStorage.getItem(key) === 'typed, never saved',
      WORKING_KEY,
    );
    await showMaterials(page);
    await openRiver(page);
    await page.click('[data-action="select-all"]');
    const dialog = page.locator('[data-dialog="replace-article"]');
    await page.click('[data-action="to-article"]');
    await dialog.waitFor();
    assert.equal(
      await dialog.locator('#replace-article-title').innerText(),
      '替换图文中未保存的文字？',
    );
    await dialog.locator('button:has-text("取消")').click();
    await dialog.waitFor({ state: 'detached' });
    assert.equal(await page.locator('.weread-importer').count(), 1);
    assert.equal(
      await page.evaluate((key) => localStorage.getItem(key), DRAFT_KEY),
      'the saved draft',
    );
    await page.click('.page-rail-button[data-page="gzh"]');
    assert.equal(await page.locator('.article-markdown').inputValue(), 'typed, never saved');

    await showMaterials(page);
    await page.locator('.weread-chapter').first().waitFor();
    await settle(page);
    await page.click('[data-action="select-all"]');
    await page.click('[data-action="to-article"]');
    await dialog.locator('.replace-article-confirm').click();
    await page.locator('.article-page').waitFor();
    assert.equal(await page.locator('.article-markdown').inputValue(), RIVER_MARKDOWN);
    assert.equal(await page.locator('.article-unsaved').count(), 0);
    assert.equal(
      await page.evaluate((key) => localStorage.getItem(key), DRAFT_KEY),
      RIVER_MARKDOWN,
    );
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), WORKING_KEY), null);
    await problems.collect();
    assert.deepEqual(problems.pageErrors, []);
    await page.close();
  });

  it('follows a key saved or removed in the settings while the page is open', async () => {
    await setKey(null);
    const { page, problems } = await openMaterials();
    await page.locator('.weread-not-connected').waitFor();
    const weread = async () => {
      await page.click('.titlebar-button[data-action="settings"]');
      await page.click('.settings-tabs [data-tab="weread"]');
    };
    await weread();
    await page.fill('input[name="weread-api-key"]', gateway.apiKey);
    await page.click('.settings-weread-connect');
    await page.locator('.settings-weread-message:has-text("连接成功")').waitFor();
    await page.click('.settings-close');
    await books(page).first().waitFor();
    assert.equal(await page.locator('.weread-not-connected').count(), 0);

    await weread();
    await page.click('.settings-weread-disconnect');
    await page.click('.settings-close');
    await page.locator('.weread-not-connected').waitFor();
    assert.equal(await books(page).count(), 0);
    await problems.collect();
    assert.deepEqual(problems.pageErrors, []);
    await page.close();
  });

  it('sends the picked notes to the card studio as its source; the studio opens in manual mode and the AI mode shows them', async () => {
    await setKey(gateway.apiKey);
    const { page, problems } = await openMaterials();
    await openRiver(page);
    await page.click('[data-action="select-all"]');
    await page.click('[data-action="to-card"]');
    await page.locator('.card-page').waitFor();
    const stored = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)), CARD_KEY);
    assert.equal(stored.state.source, RIVER_MARKDOWN);
    // The studio opens in manual mode; the notes show once the AI mode is chosen.
    assert.equal(await page.getAttribute("[data-mode='manual']", 'aria-pressed'), 'true');
    assert.equal(await page.locator('.ai-source').count(), 0);
    await page.click("[data-mode='ai']");
    assert.equal(await page.locator('.ai-source').inputValue(), RIVER_MARKDOWN);
    // The article draft is not touched by a card output.
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), DRAFT_KEY), null);
    await problems.collect();
    assert.deepEqual(problems.pageErrors, []);
    await page.close();
  });

  it('keeps the selection across a reload and half-ticks a partly picked chapter', async () => {
    await setKey(gateway.apiKey);
    const { page } = await openMaterials();
    await openRiver(page);
    const source = page.locator('.weread-chapter[data-chapter="第一部 / 源头"]');
    await source.locator('.weread-note').nth(0).click();
    await source.locator('.weread-note').nth(2).click();
    assert.deepEqual(await storedState(page), {
      query: '',
      selectedBookId: 'bk-river',
      selectedNoteIds: ['bm-1', 'bm-3'],
    });
    assert.equal(
      await source.locator('.weread-chapter-box').evaluate((box) => box.indeterminate),
      true,
    );

    await page.reload();
    await showMaterials(page);
    await page.locator('.weread-chapter').first().waitFor();
    await settle(page);
    assert.equal(await page.locator('.weread-picked').innerText(), '已选择 2 / 5 条');
    const restored = page.locator('.weread-chapter[data-chapter="第一部 / 源头"]');
    assert.deepEqual(
      await restored
        .locator('.weread-note input')
        .evaluateAll((boxes) => boxes.map((b) => b.checked)),
      [true, false, true],
    );
    // The chapter box picks the rest of the chapter, then unpicks all of it.
    await restored.locator('.weread-chapter-box').click();
    assert.equal(await page.locator('.weread-picked').innerText(), '已选择 3 / 5 条');
    await restored.locator('.weread-chapter-box').click();
    assert.equal(await page.locator('.weread-picked').innerText(), '已选择 0 / 5 条');
    assert.deepEqual((await storedState(page)).selectedNoteIds, []);
    await page.close();
  });

  it('shows a bad gateway reply as the command message, never a crash', async () => {
    await setKey(gateway.apiKey);
    for (const [script, message] of [
      [{ status: 502, body: 'upstream down' }, '微信读书 HTTP 502 Bad Gateway: upstream down'],
      [{ status: 200, body: '<html>not json' }, /^无法解析微信读书响应: /],
      [{ errcode: -2012, errmsg: '登录超时' }, '登录超时（-2012）'],
    ]) {
      gateway.clear();
      gateway.script('/user/notebooks', script);
      const { page, problems } = await openMaterials();
      await page.locator('.weread-error').waitFor();
      await settle(page);
      const shown = await page.locator('.weread-error').innerText();
      if (typeof message === 'string') assert.equal(shown, message);
      else assert.match(shown, message);
      assert.equal(await page.locator('.weread-error').getAttribute('role'), 'alert');
      await page.getByText('没有找到可导入的笔记').waitFor();
      await problems.collect();
      assert.deepEqual(problems.pageErrors, []);
      await page.close();
    }
    // A key removed after the status check fails the next request with the key message.
    gateway.clear();
    const { page } = await openMaterials();
    await books(page).first().waitFor();
    await setKey(null);
    await page.click('button:has-text("刷新")');
    await page.locator('.weread-error').waitFor();
    assert.equal(await page.locator('.weread-error').innerText(), '请先配置微信读书 API Key');
    assert.equal(await books(page).count(), 3);
    await page.close();
  });
});
