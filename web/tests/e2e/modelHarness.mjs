// The browser suite's set-up for the model client and the settings dialog: the fake model
// server, a build of the interface whose fixed service addresses point at it, the bridge
// relayed to the real command layer (llm_stream through a driver process of its own), and
// Chromium.
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { startFakeModelServer } from '../fakes/fakeModelServer.mjs';
import { launchBrowser, watchPage } from './browser.mjs';
import { startInvokeRelay, startStreamRelay } from './invokeRelay.mjs';
import { relayBridge } from './relayBridge.mjs';
import { INVOKE_PATH, startStaticServer, STREAM_INVOKE_PATH } from './server.mjs';

const WEB_ROOT = fileURLToPath(new URL('../..', import.meta.url));

export const KEY_COMMANDS = new Set([
  'llm_key_status',
  'llm_get_key',
  'llm_save_key',
  'llm_clear_key',
  'weread_key_status',
  'weread_save_key',
  'weread_clear_key',
]);

/**
 * Builds the interface and the probe page with every fixed service address on `origin`, and
 * the further build settings of `extra` (environment variables of the web build).
 */
export async function buildForFake(origin, outDir, extra = {}) {
  const settings = {
    QUORVEL_ANTHROPIC_API_BASE: origin,
    QUORVEL_GITHUB_API_BASE: origin,
    QUORVEL_COPILOT_API_BASE: `${origin}/copilot`,
    QUORVEL_GITHUB_MODELS_BASE: `${origin}/github-models`,
    QUORVEL_SILICONFLOW_API_BASE: `${origin}/siliconflow`,
    QUORVEL_PRODUCT_SITE_URL: 'https://quorvel.app',
    QUORVEL_WEREAD_KEY_PAGE_URL: `${origin}/weread-key`,
    ...extra,
  };
  const saved = Object.fromEntries(Object.keys(settings).map((k) => [k, process.env[k]]));
  Object.assign(process.env, settings);
  try {
    await build({
      configFile: join(WEB_ROOT, 'vite.config.ts'),
      logLevel: 'error',
      build: {
        outDir,
        emptyOutDir: true,
        rollupOptions: {
          input: {
            main: join(WEB_ROOT, 'index.html'),
            probe: join(WEB_ROOT, 'tests/e2e/probe/index.html'),
          },
        },
      },
    });
  } finally {
    for (const [k, v] of Object.entries(saved)) {
      if (v === undefined) delete process.env[k];
      else process.env[k] = v;
    }
  }
}

export const PROBE_PATH = '/tests/e2e/probe/index.html';
const BLANK_PATH = '/blank.html';

/** `commands`: the commands relayed to the command layer besides llm_stream. */
export async function startModelHarness({ commands = KEY_COMMANDS } = {}) {
  const fake = await startFakeModelServer({ idleMs: 300_000 });
  const dist = await mkdtemp(join(tmpdir(), 'quorvel-model-dist-'));
  await buildForFake(fake.origin, dist);
  await writeFile(
    join(dist, BLANK_PATH),
    '<!doctype html><title>blank</title><link rel="icon" href="data:,">\n',
  );
  const relay = startInvokeRelay();
  const streams = startStreamRelay();
  const server = await startStaticServer(dist, {
    relay: { allows: (cmd) => commands.has(cmd), call: relay.call },
    stream: { allows: (cmd) => cmd === 'llm_stream', run: streams.run },
  });
  // The fake answers cross-origin requests of the UI's origin only, as a real service would
  // answer those of an origin it knows.
  fake.allowOrigin(server.origin);
  const browser = await launchBrowser();
  return {
    fake,
    relay,
    server,
    browser,
    close: async () => {
      await browser.close();
      await server.close();
      streams.close();
      await relay.close();
      await fake.close();
      await rm(dist, { recursive: true, force: true });
    },
  };
}

/** Whether the command layer offers llm_stream (a call that fails before sending anything). */
/**
 * Opens `path` (the app, or the probe page) with the relayed bridge (none in browser mode,
 * `desktop` false), the stored settings, the language and further stored entries (`entries`:
 * key -> state) given.
 */
export async function openModelPage(
  harness,
  {
    path = '/',
    config = null,
    lang = 'zh',
    viewport = null,
    desktop = true,
    entries = {},
    reducedMotion = null,
    initScript = null,
  } = {},
) {
  const page = await harness.browser.context.newPage();
  if (initScript) await page.addInitScript(initScript);
  if (viewport) await page.setViewportSize(viewport);
  if (reducedMotion) await page.emulateMedia({ reducedMotion });
  const problems = await watchPage(page);
  if (desktop) {
    await page.addInitScript(relayBridge, {
      invokePath: INVOKE_PATH,
      streamPath: STREAM_INVOKE_PATH,
      streamed: ['llm_stream'],
    });
  }
  // Storage is set from a page of the same origin that runs no interface, so that no start-up
  // of the interface (its key load writes the settings) can race the entries written here.
  await page.goto(`${harness.server.origin}${BLANK_PATH}`);
  await page.evaluate(
    ({ config, lang, entries }) => {
      localStorage.clear();
      if (config)
        localStorage.setItem('quorvel-config', JSON.stringify({ state: config, version: 0 }));
      localStorage.setItem('my-app-lang', JSON.stringify({ state: { lang }, version: 0 }));
      for (const [key, state] of Object.entries(entries))
        localStorage.setItem(key, JSON.stringify({ state, version: 0 }));
    },
    { config, lang, entries },
  );
  await page.goto(`${harness.server.origin}${path}`);
  await page.locator('.titlebar').waitFor();
  return { page, problems };
}

/** No policy violation, page error or console error beyond those matching `provoked`. */
export async function assertClean(problems, provoked = []) {
  await problems.collect();
  assert.deepEqual(problems.violations, [], 'policy violations');
  assert.deepEqual(problems.pageErrors, [], 'page errors');
  const unexpected = problems.consoleErrors.filter((text) => !provoked.some((re) => re.test(text)));
  assert.deepEqual(unexpected, [], 'console errors');
}

/** Everything the page keeps in local storage, as one text. */
export const storedText = (page) =>
  page.evaluate(() =>
    Object.keys(localStorage)
      .map((k) => `${k}=${localStorage.getItem(k)}`)
      .join('\n'),
  );

export const ask = (page, ...args) => page.evaluate((a) => window.__probe.ask(...a), args);
