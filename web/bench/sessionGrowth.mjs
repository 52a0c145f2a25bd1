// What the page keeps across a long session, in Chromium: the long session of
// bench/desktop_typing_latency.py (page switches, renders, chat answers, the settings dialog
// opened and closed), then, after a forced garbage collection, the live DOM nodes (all, and
// those no longer in the document), the live event listeners by type (on live targets only),
// the preview frames and the JavaScript heap, before and after.
//
//   npm run build && node bench/sessionGrowth.mjs [CYCLES]   (QUORVEL_INVOKE points at the driver)
//
// With SNAPSHOT=path a heap snapshot is written after the session, for the retainers of what
// is left (load it in a browser's memory tool).
import { createWriteStream } from 'node:fs';
import { RELAYED_COMMANDS } from '../tests/e2e/invokeRelay.mjs';
import { KEY_COMMANDS, openModelPage, startModelHarness } from '../tests/e2e/modelHarness.mjs';

const CYCLES = Number(process.argv[2] ?? 20);
const REPLY = '## 灵感\n\n1. 从**读者的问题**出发\n2. 用一个故事开头';

// Listeners added and not removed, per live target (a WeakRef each, so a collected target and
// its listeners drop out), and the intervals not cleared.
function growthProbe() {
  const listeners = new WeakMap();
  const targets = [];
  const intervals = new Set();
  const key = (type, options) =>
    type + ((typeof options === 'boolean' ? options : !!options?.capture) ? '/c' : '');
  const add = EventTarget.prototype.addEventListener;
  const remove = EventTarget.prototype.removeEventListener;
  const forget = (target, type, options, fn) =>
    listeners.get(target)?.get(key(type, options))?.delete(fn);
  EventTarget.prototype.addEventListener = function (type, fn, options) {
    if (fn) {
      let held = listeners.get(this);
      if (!held) {
        listeners.set(this, (held = new Map()));
        targets.push(new WeakRef(this));
      }
      const k = key(type, options);
      if (!held.has(k)) held.set(k, new Set());
      held.get(k).add(fn);
      const target = this;
      if (options?.once)
        add.call(this, type, () => forget(target, type, options, fn), {
          once: true,
          capture: !!options.capture,
        });
      options?.signal?.addEventListener('abort', () => forget(target, type, options, fn));
    }
    return add.call(this, type, fn, options);
  };
  EventTarget.prototype.removeEventListener = function (type, fn, options) {
    forget(this, type, options, fn);
    return remove.call(this, type, fn, options);
  };
  const setInt = window.setInterval;
  const clearInt = window.clearInterval;
  window.setInterval = function (...args) {
    const id = setInt.apply(window, args);
    intervals.add(id);
    return id;
  };
  window.clearInterval = function (id) {
    intervals.delete(id);
    return clearInt.call(window, id);
  };
  window.__growth = () => {
    const live = {};
    const detached = {};
    for (const ref of targets) {
      const target = ref.deref();
      if (!target) continue;
      const gone = target instanceof Node && !target.isConnected;
      for (const [k, set] of listeners.get(target)) {
        if (!set.size) continue;
        const type = k.replace('/c', '');
        live[type] = (live[type] ?? 0) + set.size;
        if (gone) {
          const what = `${target.nodeName}:${type}`;
          detached[what] = (detached[what] ?? 0) + set.size;
        }
      }
    }
    return {
      listeners: live,
      detachedListeners: detached,
      intervals: intervals.size,
      elements: document.getElementsByTagName('*').length,
      frames: document.querySelectorAll('iframe').length,
    };
  };
}

async function liveNodes(cdp) {
  const proto = await cdp.send('Runtime.evaluate', { expression: 'Node.prototype' });
  const { objects } = await cdp.send('Runtime.queryObjects', {
    prototypeObjectId: proto.result.objectId,
  });
  const { result, exceptionDetails } = await cdp.send('Runtime.callFunctionOn', {
    objectId: objects.objectId,
    functionDeclaration: `function () {
      const detached = {};
      let count = 0;
      let all = 0;
      for (const n of this) {
        let connected;
        try {
          connected = n.isConnected;
        } catch {
          continue; // a prototype
        }
        all += 1;
        if (connected || n === document) continue;
        count += 1;
        // Count only the roots of detached trees, by name.
        if (n.parentNode && !n.parentNode.isConnected) continue;
        const name = n.nodeName + (n.className && typeof n.className === 'string' ? '.' + n.className.split(' ')[0] : '');
        detached[name] = (detached[name] ?? 0) + 1;
      }
      return { all, detached: count, roots: detached };
    }`,
    returnByValue: true,
  });
  if (!result || result.subtype === 'error' || exceptionDetails)
    throw new Error(`counting the nodes failed: ${JSON.stringify(exceptionDetails ?? result)}`);
  await cdp.send('Runtime.releaseObjectGroup', { objectGroup: 'console' }).catch(() => {});
  return result.value;
}

async function reading(page, cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = await cdp.send('Runtime.getHeapUsage');
  const nodes = await liveNodes(cdp);
  const probe = await page.evaluate(() => window.__growth());
  return { heapMB: +(heap.usedSize / 2 ** 20).toFixed(1), nodes, ...probe };
}

async function openPage(page, name, ready) {
  await page.click(`.page-rail [data-page='${name}']`);
  await page.locator(ready).first().waitFor();
}

async function session(page, harness) {
  let renders = 0;
  for (let cycle = 0; cycle < CYCLES; cycle++) {
    await openPage(page, 'inspiration', '.chat-input');
    if (cycle % 5 === 0 && (await page.locator('.chat-new').count())) await page.click('.chat-new');
    const before = await page.locator('.chat-message.assistant .chat-copy').count();
    await page.locator('.chat-input:not([disabled])').waitFor();
    await page.fill('.chat-input', `question ${cycle} about a title`);
    await page.keyboard.press('Enter');
    await page.waitForFunction(
      (n) => document.querySelectorAll('.chat-message.assistant .chat-copy').length > n,
      before,
    );
    await page.click(".titlebar-button[data-action='settings']");
    await page.locator('.settings-panel').waitFor();
    await page.click('.settings-close');
    await page.locator('.settings-panel').waitFor({ state: 'detached' });
    await openPage(page, 'gzh', 'textarea.article-markdown');
    for (let i = 0; i < 5; i++) {
      renders += 1;
      const marker = `qzsession${renders}x`;
      await page.locator('textarea.article-markdown').focus();
      await page.keyboard.press('End');
      await page.keyboard.press('Control+End');
      await page.keyboard.type(`\n\n${marker}`);
      await page.waitForFunction(
        (m) => document.querySelector('.article-preview iframe')?.srcdoc.includes(m),
        marker,
        { timeout: 60_000 },
      );
    }
    if (cycle < CYCLES / 2) {
      await openPage(page, cycle % 2 ? 'card' : 'materials', '.page-frame');
    }
  }
  return renders;
}

async function main() {
  const harness = await startModelHarness({
    commands: new Set([...KEY_COMMANDS, ...RELAYED_COMMANDS]),
  });
  try {
    harness.fake.script('fake-small', { reply: REPLY });
    const origin = harness.fake.origin;
    const { page } = await openModelPage(harness, {
      config: {
        llmConfig: { provider: 'ollama', baseUrl: origin, model: 'fake-small' },
        providerConfigs: { ollama: { baseUrl: origin, model: 'fake-small' } },
        fallbacks: [],
        theme: 'dark',
      },
    });
    await page.addInitScript(growthProbe);
    await page.reload();
    await page.locator('.titlebar').waitFor();
    const cdp = await page.context().newCDPSession(page);
    // One round of every page first, so that the chunks and first-use caches are in "before".
    for (const [name, ready] of [
      ['materials', '.page-frame'],
      ['gzh', 'textarea.article-markdown'],
      ['card', '.page-frame'],
      ['inspiration', '.chat-input'],
    ])
      await openPage(page, name, ready);
    const before = await reading(page, cdp);
    const t0 = Date.now();
    const renders = await session(page, harness);
    await openPage(page, 'inspiration', '.chat-input');
    const after = await reading(page, cdp);
    console.log(
      `session: ${CYCLES} cycles, ${renders} renders, ${((Date.now() - t0) / 1000).toFixed(0)} s`,
    );
    for (const [label, r] of [
      ['before', before],
      ['after', after],
    ]) {
      const total = Object.values(r.listeners).reduce((a, b) => a + b, 0);
      console.log(
        `${label}: JS heap ${r.heapMB} MB; nodes ${r.nodes.all}, detached ${r.nodes.detached}` +
          ` ${JSON.stringify(r.nodes.roots)}; elements in the document ${r.elements}, frames` +
          ` ${r.frames}, intervals ${r.intervals}; listeners ${total}` +
          ` (invalid ${r.listeners.invalid ?? 0}, load ${r.listeners.load ?? 0}),` +
          ` on detached nodes ${JSON.stringify(r.detachedListeners)}`,
      );
    }
    if (process.env.VERBOSE) console.log(JSON.stringify({ before, after }, null, 1));
    if (process.env.SNAPSHOT) {
      const out = createWriteStream(process.env.SNAPSHOT);
      cdp.on('HeapProfiler.addHeapSnapshotChunk', ({ chunk }) => out.write(chunk));
      await cdp.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false });
      await new Promise((ok) => out.end(ok));
      console.log(`heap snapshot in ${process.env.SNAPSHOT}`);
    }
  } finally {
    await harness.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
