import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { launchBrowser, watchPage } from './browser.mjs';
import { RELAYED_COMMANDS, startInvokeRelay } from './invokeRelay.mjs';
import { relayBridge } from './relayBridge.mjs';
import { INVOKE_PATH, startStaticServer } from './server.mjs';

export const TEST_PAGES = fileURLToPath(new URL('../../test-pages-dist', import.meta.url));
const KIT_PAGE = '/tests/pages/cardkit.html';

/** The built test pages on loopback, the command layer behind the relay, and Chromium. */
export async function startCardKitHarness() {
  assert.ok(
    existsSync(`${TEST_PAGES}${KIT_PAGE}`),
    'build the test pages first: npm run build:test-pages',
  );
  const relay = startInvokeRelay();
  let server = null;
  try {
    server = await startStaticServer(TEST_PAGES, {
      relay: { allows: (cmd) => RELAYED_COMMANDS.has(cmd), call: relay.call },
    });
    const browser = await launchBrowser();
    return {
      server,
      relay,
      browser,
      close: async () => {
        await browser.close();
        await server.close();
        await relay.close();
      },
    };
  } catch (error) {
    // A harness that cannot start leaves no process behind to keep the suite waiting.
    await server?.close();
    await relay.close();
    throw error;
  }
}

/**
 * Page-side fake bridge (an init script): the theme commands answer from `themes` ({list,
 * details}); a detail asked for an id in `window.__fake.held` waits until `release(id)`.
 */
export function fakeThemeBridge(themes) {
  if (window !== window.top) return;
  const waiting = new Map();
  const fake = {
    calls: [],
    held: new Set(),
    release: (id) => {
      for (const answer of waiting.get(id) ?? []) answer();
      waiting.delete(id);
    },
  };
  window.__fake = fake;
  const reply = (value) => ({ ok: true, value });
  window.__QUORVEL_BRIDGE__ = {
    invoke: async (cmd, args) => {
      fake.calls.push({ cmd, args });
      if (cmd === 'list_themes') return reply(themes.list);
      if (cmd === 'get_theme_detail') {
        const answer = () => reply(themes.details[args.themeId] ?? null);
        if (!fake.held.has(args.themeId)) return answer();
        return new Promise((ok) => {
          const list = waiting.get(args.themeId) ?? [];
          list.push(() => ok(answer()));
          waiting.set(args.themeId, list);
        });
      }
      return { ok: false, error: `Command ${cmd} not found` };
    },
    listen: async () => () => {},
  };
}

/**
 * Opens the kit page with the fake bridge over `themes`, or with the relayed command layer
 * when `themes` is null. `lang` goes into the stored language.
 */
export async function openKitPage(
  harness,
  { themes = null, viewport = { width: 1600, height: 1000 } } = {},
) {
  const page = await harness.browser.context.newPage();
  await page.setViewportSize(viewport);
  const problems = await watchPage(page);
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  if (themes) await page.addInitScript(fakeThemeBridge, themes);
  else await page.addInitScript(relayBridge, INVOKE_PATH);
  await page.goto(`${harness.server.origin}${KIT_PAGE}`);
  await page.locator('.card-theme-gallery').waitFor();
  return { page, problems, requests };
}

export const show = (page, state) => page.evaluate((s) => window.__cardkit.show(s), state);
/** Waits until every running transition of the page has ended. */
export const settle = (page) =>
  page.evaluate(() =>
    Promise.all(document.getAnimations().map((a) => a.finished.catch(() => undefined))),
  );

export const reports = (page, kind) =>
  page.evaluate(
    (k) => window.__cardkit.reports.filter((r) => r.kind === k).map((r) => r.value),
    kind,
  );

const SECTION_TEXTS = [
  [
    '专注',
    '二十五分钟只做一件事，短暂休息让注意力回到正轨，任务清单记录计划与完成情况，逐步养成节奏。',
  ],
  ['恢复', '短暂休息让注意力回到正轨。'],
  ['复盘', '任务清单记录计划与完成情况。'],
  ['计划', '每天早上先列出三件要事。'],
  ['节奏', '两个番茄钟之后休息得更久。'],
  ['记录', '写下被打断的次数和原因。'],
];

/** A copy with n sections. */
export function copyOf(n, over = {}) {
  return {
    title: '一个周末学会番茄工作法',
    subtitle: '从两个番茄钟开始',
    sections: SECTION_TEXTS.slice(0, n).map(([heading, body]) => ({ heading, body })),
    footer: '公众号 · 番茄',
    ...over,
  };
}

/**
 * Geometry of the first canvas (or of the canvas given by `canvas`, an index) relative to it,
 * in canvas pixels, for every element matching `selector` inside it.
 */
export function boxes(page, selector, canvas = 0) {
  return page.evaluate(
    ({ selector, canvas }) => {
      const frame = document.querySelectorAll('[data-card-canvas]')[canvas];
      const scale = frame.getBoundingClientRect().width / frame.offsetWidth;
      const origin = frame.getBoundingClientRect();
      return [...frame.querySelectorAll(selector)].map((el) => {
        const r = el.getBoundingClientRect();
        const cs = getComputedStyle(el);
        return {
          left: (r.left - origin.left) / scale,
          top: (r.top - origin.top) / scale,
          width: el.offsetWidth,
          height: el.offsetHeight,
          text: el.textContent,
          style: Object.fromEntries(
            [
              'color',
              'backgroundColor',
              'backgroundImage',
              'borderTop',
              'borderBottom',
              'borderLeft',
              'borderRight',
              'borderTopStyle',
              'borderBottomStyle',
              'boxShadow',
              'fontSize',
              'fontWeight',
              'lineHeight',
              'opacity',
              'textShadow',
              'webkitLineClamp',
              'rowGap',
              'gridTemplateColumns',
            ].map((key) => [key, cs[key]]),
          ),
        };
      });
    },
    { selector, canvas },
  );
}

export const near = (actual, expected, label, tolerance = 0.6) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${label}: ${actual} is not ${expected}`);

/** Asserts that a computed colour is "#RRGGBB" with the alpha digits given (none: opaque). */
export function assertColor(actual, hex, alpha, label) {
  const m = /^rgba?\((\d+), (\d+), (\d+)(?:, ([\d.]+))?\)$/.exec(actual ?? '');
  assert.ok(m, `${label}: ${actual} is no colour`);
  const expected = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
  assert.deepEqual(m.slice(1, 4).map(Number), expected, `${label}: ${actual} is not ${hex}`);
  const a = m[4] === undefined ? 1 : Number(m[4]);
  const wanted = alpha === undefined ? 1 : parseInt(alpha, 16) / 255;
  assert.ok(Math.abs(a - wanted) < 0.006, `${label}: alpha ${a} is not ${wanted}`);
}

/** The colour inside a computed shorthand value such as "2px solid rgba(...)". */
export const colourIn = (value) => /rgba?\([^)]*\)/.exec(value ?? '')?.[0];

export async function assertClean(problems) {
  await problems.collect();
  assert.deepEqual(problems.violations, [], 'policy violations');
  assert.deepEqual(problems.pageErrors, [], 'page errors');
}
