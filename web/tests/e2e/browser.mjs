import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
];

/** Debian's Chromium with a fresh profile; `close` removes the profile again. */
export async function launchBrowser() {
  const profile = await mkdtemp(join(tmpdir(), 'quorvel-e2e-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: FLAGS,
    viewport: { width: 1280, height: 800 },
    locale: 'zh-CN',
  });
  return {
    context,
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

/** Watches a page for policy violations, page errors and console errors. */
export async function watchPage(page) {
  const problems = { violations: [], pageErrors: [], consoleErrors: [] };
  await page.addInitScript(() => {
    window.__cspViolations = [];
    document.addEventListener('securitypolicyviolation', (e) => {
      window.__cspViolations.push(`${e.violatedDirective} ${e.blockedURI}`);
    });
  });
  page.on('pageerror', (error) => problems.pageErrors.push(String(error)));
  page.on('console', (msg) => {
    if (msg.type() === 'error') problems.consoleErrors.push(msg.text());
  });
  problems.collect = async () => {
    problems.violations = await page.evaluate(() => window.__cspViolations ?? []);
    return problems;
  };
  return problems;
}

/** Polls `predicate` in the test process until it holds; fails naming `what` after `timeout` ms. */
export async function waitUntil(predicate, what, timeout = 20_000) {
  const deadline = Date.now() + timeout;
  while (!(await predicate())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((ok) => setTimeout(ok, 50));
  }
}

/** Lets the page run a few turns of its task queue (what an answer just received started). */
export async function pageTurns(page, turns = 8) {
  await page.evaluate(async (n) => {
    for (let i = 0; i < n; i++) {
      await new Promise((ok) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = ok;
        channel.port2.postMessage(null);
      });
    }
  }, turns);
}

/** Waits until the page has drawn `count` more animation frames. */
export async function animationFrames(page, count) {
  await page.evaluate(async (n) => {
    for (let i = 0; i < n; i++) await new Promise((ok) => requestAnimationFrame(ok));
  }, count);
}
