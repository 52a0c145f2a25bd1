// The tip dialog in the built interface against the fake payment service: in desktop mode
// through the real command layer (payment_create_order, payment_get_order), in browser mode by
// the page's own requests; the caption from the shared fake model server.
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe } from 'node:test';
import { it } from './boundedTest.mjs';
import { startFakeModelServer } from '../fakes/fakeModelServer.mjs';
import { startFakePaymentService } from '../fakes/fakePaymentService.mjs';
import { launchBrowser } from './browser.mjs';
import { startInvokeRelay } from './invokeRelay.mjs';
import { assertClean, buildForFake, openModelPage } from './modelHarness.mjs';
import { startStaticServer } from './server.mjs';

const jsQR = createRequire(import.meta.url)('jsqr');
const PAYMENT_COMMANDS = new Set(['payment_create_order', 'payment_get_order']);
const ORDERS = '/api/payments/orders';

let h;

before(async () => {
  const model = await startFakeModelServer({ idleMs: 300_000 });
  const pay = await startFakePaymentService({ idleMs: 300_000 });
  const dist = await mkdtemp(join(tmpdir(), 'quorvel-tip-dist-'));
  await buildForFake(model.origin, dist, { QUORVEL_PAYMENT_SERVICE_BASE: pay.origin });
  await writeFile(
    join(dist, 'blank.html'),
    '<!doctype html><title>blank</title><link rel="icon" href="data:,">\n',
  );
  const relay = startInvokeRelay();
  const server = await startStaticServer(dist, {
    relay: { allows: (cmd) => PAYMENT_COMMANDS.has(cmd), call: relay.call },
  });
  model.allowOrigin(server.origin);
  pay.allowOrigin(server.origin);
  const browser = await launchBrowser();
  h = {
    model,
    pay,
    server,
    browser,
    close: async () => {
      await browser.close();
      await server.close();
      await relay.close();
      await pay.close();
      await model.close();
      await rm(dist, { recursive: true, force: true });
    },
  };
});

after(async () => {
  await h?.close();
});

const config = () => ({
  llmConfig: { provider: 'ollama', baseUrl: h.model.origin, model: 'fake-small' },
  providerConfigs: { ollama: { baseUrl: h.model.origin, model: 'fake-small' } },
  fallbacks: [],
  theme: 'dark',
});

const creates = () => h.pay.requests.filter((r) => r.method === 'POST' && r.path === ORDERS);
/** The reads of the order `orderId`. */
const reads = (orderId) =>
  h.pay.requests.filter((r) => r.method === 'GET' && r.path === `${ORDERS}/${orderId}`);
const lastOrder = () => [...h.pay.orders.values()].at(-1);

async function openTip(t, mode, browser = h.browser) {
  const opened = await openModelPage(
    { ...h, browser },
    { config: config(), desktop: mode === 'desktop' },
  );
  // A failed check still closes its page, so that its polling ends with it.
  t.after(() => opened.page.close());
  await opened.page.click('.titlebar-button[data-action="tip"]');
  await opened.page.locator('.tip-dialog').waitFor();
  return opened;
}

/**
 * Page side (an init script): notes the page-clock time of every order read the page starts (a
 * request to the service in browser mode, a payment_get_order call through the relayed bridge
 * in desktop mode), and marks it answered once its response has arrived.
 */
function noteOrderReads() {
  const reads = [];
  window.__orderReads = reads;
  const send = window.fetch.bind(window);
  window.fetch = (input, init) => {
    const body = typeof init?.body === 'string' ? init.body : '';
    const isRead =
      /\/api\/payments\/orders\/./.test(String(input)) ||
      body.includes('"cmd":"payment_get_order"');
    if (!isRead) return send(input, init);
    const read = { at: Date.now(), answered: false };
    reads.push(read);
    return send(input, init).finally(() => {
      read.answered = true;
    });
  };
}

/**
 * A browser of its own, closed after the test, whose page clock the test can hold and move: the
 * clock is the context's, so no other test may share it.
 */
async function clockedBrowser(t) {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  await browser.context.clock.install();
  await browser.context.addInitScript(noteOrderReads);
  return browser;
}

/**
 * Stops the page clock, a little ahead of its time so that it cannot fall behind it before it
 * stops; answers the time it stands at.
 */
async function holdClock(page) {
  const at = (await page.evaluate(() => Date.now())) + 10_000;
  await page.context().clock.pauseAt(at);
  return at;
}

/** The page-clock times of the order reads the page started, in ms after `since`. */
const readTimes = (page, since) =>
  page.evaluate((t0) => window.__orderReads.map((r) => r.at - t0), since);
const readsAnswered = (page) =>
  page.waitForFunction(() => window.__orderReads.every((r) => r.answered));

/** The QR code drawn in the page, rasterised there and decoded here. */
async function decodeQr(page) {
  const image = await page.evaluate(async () => {
    const svg = document.querySelector('.tip-qr-frame svg');
    const size = 180;
    const margin = 20;
    const url = URL.createObjectURL(
      new Blob([new XMLSerializer().serializeToString(svg)], { type: 'image/svg+xml' }),
    );
    const img = new Image();
    img.src = url;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = size + 2 * margin;
    const context = canvas.getContext('2d');
    context.fillStyle = '#fff';
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.drawImage(img, margin, margin, size, size);
    URL.revokeObjectURL(url);
    const data = context.getImageData(0, 0, canvas.width, canvas.height);
    let bytes = '';
    for (let i = 0; i < data.data.length; i += 0x8000) {
      bytes += String.fromCharCode(...data.data.subarray(i, i + 0x8000));
    }
    return { width: data.width, height: data.height, pixels: btoa(bytes) };
  });
  const pixels = new Uint8ClampedArray(Buffer.from(image.pixels, 'base64'));
  return jsQR(pixels, image.width, image.height)?.data ?? null;
}

for (const mode of ['browser', 'desktop']) {
  describe(`tip dialog, ${mode} mode`, () => {
    it('pays an order: QR code of the order, reads at 3 s and 6 s, then "支付成功"', async (t) => {
      h.pay.clear();
      h.model.clear();
      h.model.script('*', { reply: '“一包辣条！”' });
      const browser = await clockedBrowser(t);
      const { clock } = browser.context;
      const { page, problems } = await openTip(t, mode, browser);
      await page.waitForFunction(
        () => document.querySelector('.tip-caption-text')?.textContent === '一包辣条',
      );
      const [ask] = h.model.requests.filter((r) => r.path === '/api/chat');
      assert.deepEqual(ask.body.messages.at(-1), { role: 'user', content: '金额：10 元' });
      assert.equal(ask.body.messages[0].role, 'system');

      await page.fill('.tip-amount-field input', '12.345');
      // From here the page's timers move only with the test's clock steps.
      const held = await holdClock(page);
      await page.click('.tip-submit');
      await page.locator('.tip-qr-frame svg').waitFor();
      const [create] = creates();
      assert.deepEqual(create.body, { amount: '12.35', provider: 'alipay' });
      const order = lastOrder();
      assert.equal(await page.locator('.tip-order-amount').innerText(), '¥12.35');
      assert.equal(await decodeQr(page), order.qrCode);

      await clock.runFor(2999);
      assert.deepEqual(await readTimes(page, held), [], 'a read before 3 s');
      await clock.runFor(1);
      assert.deepEqual(await readTimes(page, held), [3000]);
      // The "pending" answer is in before the read that answers "paid" starts.
      await readsAnswered(page);
      await clock.runFor(3000);
      assert.deepEqual(await readTimes(page, held), [3000, 6000]);
      await page.locator('.tip-paid-heading').waitFor();
      assert.equal(await page.locator('.tip-paid-heading').innerText(), '支付成功');
      assert.equal(reads(order.orderId).length, 2);
      await clock.runFor(9000);
      assert.deepEqual(await readTimes(page, held), [3000, 6000], 'a read after "paid"');
      await page.click('.tip-paid-done');
      assert.equal(await page.locator('.tip-dialog').count(), 0);
      await assertClean(problems);
      await page.close();
    });

    it('shows the failure of a create answered with 500 {"error":"X"}', async (t) => {
      h.pay.clear();
      h.pay.failCreate(500, { error: 'X' });
      const { page, problems } = await openTip(t, mode);
      await page.click('.tip-submit');
      await page.locator('.tip-error').waitFor();
      const expected = mode === 'desktop' ? '支付服务 HTTP 500 Internal Server Error: X' : 'X';
      assert.equal(await page.locator('.tip-error').innerText(), expected);
      assert.equal(await page.locator('.tip-error').getAttribute('role'), 'alert');
      assert.equal(await page.locator('.tip-submit').isDisabled(), false);
      assert.equal(await page.locator('.tip-qr-frame').count(), 0);
      await assertClean(problems, [/status of 500/]);
      await page.close();
    });

    it('keeps the QR code and the reads over a click on the chosen reel and provider', async (t) => {
      h.pay.clear();
      h.pay.setStatuses(['pending']);
      const browser = await clockedBrowser(t);
      const { clock } = browser.context;
      const { page, problems } = await openTip(t, mode, browser);
      const [first, second] = await page.locator('.tip-reel').all();
      await first.click();
      await page.locator('.tip-reel-chosen').waitFor();
      const held = await holdClock(page);
      await page.click('.tip-submit');
      await page.locator('.tip-qr-frame svg').waitFor();
      const order = lastOrder();
      await first.click();
      await page.click('.tip-provider-chosen');
      assert.equal(await page.locator('.tip-qr-frame svg').count(), 1, 'the QR code went away');
      assert.equal(await decodeQr(page), order.qrCode);
      await clock.runFor(3000);
      assert.deepEqual(await readTimes(page, held), [3000]);
      await readsAnswered(page);
      assert.equal(reads(order.orderId).length, 1);
      assert.equal(creates().length, 1, 'a second order');
      // Another amount is a change: the order goes, and its reads with it.
      await second.click();
      await page.locator('.tip-qr-frame').waitFor({ state: 'detached' });
      await clock.runFor(6000);
      assert.deepEqual(await readTimes(page, held), [3000], 'a read after the amount changed');
      await assertClean(problems);
      await page.close();
    });

    it('stops reading once a pending order is closed; reopening shows no QR code', async (t) => {
      h.pay.clear();
      h.pay.setStatuses(['pending']);
      const browser = await clockedBrowser(t);
      const { clock } = browser.context;
      const { page, problems } = await openTip(t, mode, browser);
      const lucky = await page.locator('.tip-reel').allInnerTexts();
      const held = await holdClock(page);
      await page.click('.tip-submit');
      await page.locator('.tip-qr-frame svg').waitFor();
      const { orderId } = lastOrder();
      await clock.runFor(3000);
      assert.deepEqual(await readTimes(page, held), [3000]);
      await readsAnswered(page);
      assert.equal(reads(orderId).length, 1);
      await page.click('.tip-close');
      await page.locator('.tip-dialog').waitFor({ state: 'detached' });
      await clock.runFor(9000);
      assert.deepEqual(await readTimes(page, held), [3000], 'a read after closing');
      await page.click('.titlebar-button[data-action="tip"]');
      await page.locator('.tip-dialog').waitFor();
      assert.equal(await page.locator('.tip-qr-frame').count(), 0);
      assert.equal(await page.inputValue('.tip-amount-field input'), '10');
      assert.deepEqual(await page.locator('.tip-reel').allInnerTexts(), lucky);
      await assertClean(problems);
      await page.close();
    });
  });
}
