import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { launchBrowser, watchPage } from './browser.mjs';
import { RELAYED_COMMANDS, startInvokeRelay } from './invokeRelay.mjs';
import { relayBridge } from './relayBridge.mjs';
import { INVOKE_PATH, startStaticServer } from './server.mjs';

export const DIST = fileURLToPath(new URL('../../../dist', import.meta.url));
export const DRAFT_KEY = 'quorvel-markdown-draft';
export const WORKING_KEY = 'quorvel-markdown-working';

/** The built UI on loopback, its bridge forwarded to a quorvel-invoke process, and Chromium. */
export async function startArticleHarness() {
  assert.ok(existsSync(`${DIST}/index.html`), 'build the UI first: npm run build');
  const relay = startInvokeRelay();
  const server = await startStaticServer(DIST, {
    relay: { allows: (cmd) => RELAYED_COMMANDS.has(cmd), call: relay.call },
  });
  const browser = await launchBrowser();
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], {
    origin: server.origin,
  });
  return {
    relay,
    server,
    browser,
    close: async () => {
      await browser.close();
      await server.close();
      await relay.close();
    },
  };
}

/**
 * Opens the article page with the relayed bridge, the draft given (none: the sample) and the
 * language given. Answers the page and its problem watch. With `holdClock`, the page's timers
 * stand still from just before the article page opens until the test moves them
 * (`page.clock.runFor`, `page.clock.resume`).
 */
export async function openArticlePage(
  harness,
  { draft = null, lang = 'zh', holdClock = false } = {},
) {
  const page = await harness.browser.context.newPage();
  const problems = await watchPage(page);
  if (holdClock) await page.clock.install();
  await page.addInitScript(relayBridge, INVOKE_PATH);
  await page.goto(`${harness.server.origin}/`);
  await page.evaluate(
    ({ key, text, lang }) => {
      localStorage.clear();
      if (text !== null) localStorage.setItem(key, text);
      localStorage.setItem('my-app-lang', JSON.stringify({ state: { lang }, version: 0 }));
    },
    { key: DRAFT_KEY, text: draft, lang },
  );
  await page.reload();
  await page.locator('.titlebar').waitFor();
  if (holdClock) await pauseClockAhead(page);
  await page.click('.page-rail-button[data-page="gzh"]');
  await page.locator('.article-page').waitFor();
  return { page, problems };
}

/**
 * Stops the page clock a second ahead of the page's time. On a busy machine that second can pass
 * before the clock is reached, and a clock cannot stop in its past: then the time is read again.
 */
async function pauseClockAhead(page) {
  for (;;) {
    const at = (await page.evaluate(() => Date.now())) + 1000;
    try {
      await page.clock.pauseAt(at);
      return;
    } catch (error) {
      if (!String(error).includes('Cannot fast-forward to the past')) throw error;
    }
  }
}

/**
 * Waits until every command the page sent has its answer and the page has handled them: no
 * call outstanding and none added over a few turns of the page's task queue.
 */
export async function settle(page) {
  for (;;) {
    await page.waitForFunction(() =>
      window.__bridgeCalls.every((c) => c.cmd.startsWith('plugin:') || c.answeredAt),
    );
    const quiet = await page.evaluate(async () => {
      const count = window.__bridgeCalls.length;
      for (let i = 0; i < 8; i++) {
        await new Promise((ok) => {
          const channel = new MessageChannel();
          channel.port1.onmessage = ok;
          channel.port2.postMessage(null);
        });
      }
      return (
        count === window.__bridgeCalls.length &&
        window.__bridgeCalls.every((c) => c.cmd.startsWith('plugin:') || c.answeredAt)
      );
    });
    if (quiet) return;
  }
}

export const bridgeCalls = (page, cmd) =>
  page.evaluate((name) => window.__bridgeCalls.filter((c) => c.cmd === name), cmd);

export async function waitForCalls(page, cmd, count, timeout = 10000) {
  await page.waitForFunction(
    ({ name, n }) => window.__bridgeCalls.filter((c) => c.cmd === name).length >= n,
    { name: cmd, n: count },
    { timeout },
  );
  return bridgeCalls(page, cmd);
}

/** Waits until the status line shows a finished render. */
export async function waitForStatus(page) {
  await page.waitForFunction(() =>
    /^leaf \d+ · /.test(document.querySelector('.article-status')?.textContent ?? ''),
  );
  return page.locator('.article-status').innerText();
}

/** The preview frame in sight (a next document is laid out in a hidden frame beside it). */
export const previewFrame = (page) =>
  page.frameLocator('.article-preview-area iframe[data-frame="shown"]');

/** The article's own render of a request, straight from the command layer. */
export async function renderDirect(harness, args) {
  const reply = await harness.relay.call('gzh_render', { args });
  assert.ok(reply.ok, reply.error);
  return reply.value;
}

/**
 * No policy violation or page error on the page, and no console error (a failed render logs
 * one) but those the test provoked: one per pattern of `consoleErrors`, in order.
 */
export async function assertNoPolicyProblems(problems, { consoleErrors = [] } = {}) {
  await problems.collect();
  assert.deepEqual(problems.violations, [], 'policy violations');
  assert.deepEqual(problems.pageErrors, [], 'page errors');
  const logged = problems.consoleErrors;
  assert.ok(
    logged.length === consoleErrors.length &&
      logged.every((text, i) => consoleErrors[i].test(text)),
    `console errors: ${JSON.stringify(logged)}`,
  );
}

export const messageBox = (page) => page.locator('.article-message-box');

export async function closeMessage(page) {
  const text = await messageBox(page).locator('p').innerText();
  await messageBox(page).locator('button').click();
  return text;
}

export const utcToday = () => new Date().toISOString().slice(0, 10);
