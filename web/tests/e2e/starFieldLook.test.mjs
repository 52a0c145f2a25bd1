// The star field's still frame, drawn on the CPU, beside the frame that three.js draws in WebGL
// from the same stars, on a test page: the same nebula and the same stars in both themes.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { after, before, describe } from 'node:test';
import { it } from './boundedTest.mjs';
import { launchBrowser, watchPage } from './browser.mjs';
import { TEST_PAGES, assertClean } from './cardkitHarness.mjs';
import { startStaticServer } from './server.mjs';

const PAGE = '/tests/pages/starfield.html';
const SIZE = { width: 600, height: 400 };
const BLOCK = 20;

let server;
let browser;

before(async () => {
  assert.ok(
    existsSync(`${TEST_PAGES}${PAGE}`),
    'build the test pages first: npm run build:test-pages',
  );
  server = await startStaticServer(TEST_PAGES);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function openPage() {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 800, height: 600 });
  const problems = await watchPage(page);
  await page.goto(`${server.origin}${PAGE}`);
  await page.waitForFunction(() => !!window.__starField);
  return { page, problems };
}

const draw = (page, name, kind, scene) =>
  page.evaluate(
    ([n, k, s]) => window.__starField.draw(n, k, s),
    [name, kind, { ...SIZE, ...scene }],
  );

/** Pearson's correlation of two equally long lists. */
function correlation(a, b) {
  const mean = (values) => values.reduce((sum, v) => sum + v, 0) / values.length;
  const ma = mean(a);
  const mb = mean(b);
  let ab = 0;
  let aa = 0;
  let bb = 0;
  for (let i = 0; i < a.length; i += 1) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) ** 2;
    bb += (b[i] - mb) ** 2;
  }
  return ab / Math.sqrt(aa * bb);
}

/** The values at the 2nd, 10th, 50th, 90th and 98th percentile. */
function percentiles(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return [0.02, 0.1, 0.5, 0.9, 0.98].map((q) => sorted[Math.floor(q * (sorted.length - 1))]);
}

describe('the still frame drawn on the CPU', () => {
  for (const theme of ['dark', 'light']) {
    it(`shows the WebGL field's nebula and stars (${theme})`, async () => {
      const { page, problems } = await openPage();
      for (const kind of ['webgl', 'cpu']) {
        await draw(page, `${kind}-nebula`, kind, { theme, stars: 'empty' });
        await draw(page, `${kind}-stars`, kind, { theme, stars: 'seeded' });
      }
      // The nebula: how its 20-pixel blocks spread, channel by channel. Its clouds come from a
      // sine hash that the GPU evaluates in single precision, so the two draw the fine cold
      // clouds of one kind in other places: the clear sky and the median match, the brightest
      // clouds less so.
      const gl = await page.evaluate((s) => window.__starField.blocks('webgl-nebula', s), BLOCK);
      const cpu = await page.evaluate((s) => window.__starField.blocks('cpu-nebula', s), BLOCK);
      // Where the clouds are: the warm band and its dust, which the red channel holds, lie in the
      // same places, block by block (0.77 in this browser; 0.03 for a frame upside down).
      const red = (frame) => frame.map((block) => block[0]);
      const placed = correlation(red(gl), red(cpu));
      assert.ok(placed > 0.6, `the red blocks correlate by ${placed.toFixed(2)} with WebGL's`);
      for (let c = 0; c < 4; c += 1) {
        const want = percentiles(gl.map((block) => block[c]));
        const got = percentiles(cpu.map((block) => block[c]));
        const bounds = [6, 6, 6, 40, 30];
        assert.ok(
          got.every((value, i) => Math.abs(value - want[i]) <= bounds[i]),
          `channel ${c}: ${got.map(Math.round)} against WebGL's ${want.map(Math.round)}`,
        );
      }
      // The stars: the same ones in the same places with the same light.
      const peaks = (name, base, count) =>
        page.evaluate(([n, b, k]) => window.__starField.peaks(n, b, k), [name, base, count]);
      const glStars = await peaks('webgl-stars', 'webgl-nebula', 60);
      const cpuStars = await peaks('cpu-stars', 'cpu-nebula', 40);
      assert.equal(cpuStars.peaks.length, 40);
      for (const star of cpuStars.peaks) {
        const twin = glStars.peaks.find((p) => Math.hypot(p.x - star.x, p.y - star.y) <= 1.5);
        assert.ok(twin, `no WebGL star at ${star.x}, ${star.y}`);
        const ratio = star.light / twin.light;
        assert.ok(ratio > 0.85 && ratio < 1.15, `star at ${star.x}, ${star.y}: ${ratio}`);
      }
      const total = cpuStars.total / glStars.total;
      assert.ok(total > 0.8 && total < 1.2, `the stars' light: ${total} of WebGL's`);
      await assertClean(problems);
      await page.close();
    });
  }
});
