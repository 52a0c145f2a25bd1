// Card pictures and the PNG export in the built interface: upload, AI illustration and art
// conversion through the real command layer against the fake image service, and the exported
// PNG files of every card, the dimmed ones included.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe } from 'node:test';
import { it } from './boundedTest.mjs';
import { inflateSync } from 'node:zlib';
import { solidPng, startFakeImageServer } from '../fakes/fakeImageServer.mjs';
import { waitUntil } from './browser.mjs';
import { RELAYED_COMMANDS } from './invokeRelay.mjs';
import {
  assertClean,
  KEY_COMMANDS,
  openModelPage,
  startModelHarness,
  storedText,
} from './modelHarness.mjs';

const IMAGE_KEY = 'sk-fake-image-key';
let harness;
let images;

before(async () => {
  images = await startFakeImageServer({ idleMs: 300_000 });
  harness = await startModelHarness({
    commands: new Set([
      ...RELAYED_COMMANDS,
      ...KEY_COMMANDS,
      'lumaro_plan',
      'image_generate',
      'image_style_transfer',
    ]),
  });
  // The key is in the credential store of the command layer; the page loads it at start-up.
  const saved = await harness.relay.call('llm_save_key', { provider: 'custom', apiKey: IMAGE_KEY });
  assert.equal(saved.ok, true, JSON.stringify(saved));
});

after(async () => {
  await harness?.close();
  await images?.close();
});

const imageConfig = (imageModel = 'fake-image') => ({
  llmConfig: {
    provider: 'ollama',
    baseUrl: 'http://127.0.0.1:9',
    model: 'gemma3:latest',
    imageProvider: 'custom',
    imageModel,
  },
  providerConfigs: { custom: { baseUrl: `${images.origin}/v1/`, model: 'fake-image' } },
  fallbacks: [],
  theme: 'dark',
});

const card = (title) => ({
  copy: {
    title,
    subtitle: '副标题',
    sections: [{ heading: '专注', body: '二十五分钟只做一件事' }],
    footer: '',
  },
  plan: { recipe_id: 'M01', recipe_label: '', family: 'editorial', short_title: title },
});

/** The studio with `titles` as its cards (stored before the interface starts again). */
async function openCards(titles, config = imageConfig()) {
  const opened = await openModelPage(harness, { config, viewport: { width: 1440, height: 1000 } });
  const { page } = opened;
  await page.evaluate((cards) => {
    const state = { cards, activeCardIndex: 0, themeId: 'family-default', layoutPresets: [] };
    localStorage.setItem('quorvel-card-results', JSON.stringify({ state, version: 0 }));
  }, titles.map(card));
  await page.reload();
  await page.click(".page-rail [data-page='card']");
  await page.locator('.card-picture-block').waitFor();
  // The stored key has reached the settings once the configured image model is listed.
  await page.waitForFunction(
    () => document.querySelector('.card-image-model')?.value === 'custom::fake-image',
  );
  return opened;
}

const storedImage = (page, index = 0) =>
  page.evaluate(
    (at) => JSON.parse(localStorage.getItem('quorvel-card-results')).state.cards[at].image ?? null,
    index,
  );

const errorLine = (page) => page.locator('.card-error').innerText();

async function waitImageName(page, name) {
  await page.waitForFunction(
    (expected) =>
      JSON.parse(localStorage.getItem('quorvel-card-results')).state.cards[0].image?.name ===
      expected,
    name,
  );
}

/** Width, height and the top-left pixel of a PNG (row 0's first pixel is stored unfiltered). */
function pngInfo(bytes) {
  assert.equal(bytes.subarray(0, 8).toString('latin1'), '\x89PNG\r\n\x1a\n');
  let at = 8;
  let width = 0;
  let height = 0;
  let kind = 0;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.subarray(at + 4, at + 8).toString('latin1');
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      kind = body[9];
    } else if (type === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const channels = kind === 6 ? 4 : 3;
  return { width, height, corner: [...raw.subarray(1, 1 + channels)].slice(0, 3) };
}

const picturePng = (size, color) => ({
  name: 'photo.png',
  mimeType: 'image/png',
  buffer: solidPng(size, size, color),
});

describe('card pictures', () => {
  it('uploads a picture, generates one with the stored key and converts it from the original', async () => {
    images.clear();
    const { page, problems } = await openCards(['a/b:c']);
    await page.setInputFiles('.card-upload input[type=file]', picturePng(2400, [200, 120, 40]));
    await waitImageName(page, 'photo.png');
    const uploaded = await storedImage(page);
    assert.match(uploaded.src, /^data:image\/webp;base64,/);
    assert.deepEqual(
      {
        mode: uploaded.mode,
        opacity: uploaded.opacity,
        size: uploaded.size,
        x: uploaded.x,
        y: uploaded.y,
      },
      { mode: 'floating', opacity: 0.9, size: 34, x: 72, y: 22 },
    );
    const decoded = await page.evaluate(async (src) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      return [image.naturalWidth, image.naturalHeight];
    }, uploaded.src);
    assert.deepEqual(decoded, [1800, 1800]);

    // Moved into the background, then illustrated: the placement stays.
    await page.selectOption('.card-image-mode', 'background');
    await page.click('.card-illustrate');
    await waitImageName(page, 'AI-a/b:c.png');
    const generated = images.requests.filter((r) => r.path === '/v1/images/generations');
    assert.equal(generated.length, 1);
    assert.equal(generated[0].method, 'POST');
    assert.equal(generated[0].headers.authorization, `Bearer ${IMAGE_KEY}`);
    assert.deepEqual(Object.keys(generated[0].body).sort(), [
      'model',
      'prompt',
      'response_format',
      'size',
    ]);
    assert.equal(generated[0].body.model, 'fake-image');
    assert.match(
      generated[0].body.prompt,
      /\n\n当前卡片内容：\n标题：a\/b:c\n副标题：副标题\n1\. 专注：二十五分钟只做一件事$/,
    );
    const illustrated = await storedImage(page);
    assert.equal(illustrated.mode, 'background');
    assert.equal(illustrated.src, illustrated.originalSrc);

    await page.click('.card-convert');
    await waitImageName(page, '铅笔素描-AI-a/b:c.png');
    await page.selectOption('.card-art-style', 'oil');
    await page.click('.card-convert');
    await waitImageName(page, '油画-铅笔素描-AI-a/b:c.png');
    const edits = images.requests.filter((r) => r.path === '/v1/images/edits');
    assert.equal(edits.length, 2);
    const original = illustrated.src.slice(illustrated.src.indexOf(',') + 1);
    for (const edit of edits) {
      assert.equal(
        edit.form.image.base64,
        original,
        'every conversion sends the unconverted picture',
      );
      assert.equal(edit.form.model, 'fake-image');
    }
    assert.match(edits[1].form.prompt, /oil painting/);
    await page.click('.card-restore');
    const restored = await storedImage(page);
    assert.equal(restored.src, illustrated.src);
    assert.equal(restored.name, '油画-铅笔素描-AI-a/b:c.png');

    assert.equal(await page.locator('.card-error').count(), 0);
    assert.doesNotMatch(await storedText(page), new RegExp(IMAGE_KEY), 'no key in local storage');
    await assertClean(problems);
    await page.close();
  });

  it('shows each failure on the error line and keeps the picture', async () => {
    images.clear();
    const { page, problems } = await openCards(['失败']);
    await page.setInputFiles('.card-upload input[type=file]', {
      name: 'a.gif',
      mimeType: 'image/gif',
      buffer: Buffer.from('GIF89a'),
    });
    await page.locator('.card-error').waitFor();
    assert.equal(await errorLine(page), '图片导入失败: 仅支持 JPG、PNG 或 WebP 图片');

    images.script('generations', { status: 500 });
    await page.click('.card-illustrate');
    await page.waitForFunction(() =>
      /^AI 配图失败: /.test(document.querySelector('.card-error')?.textContent ?? ''),
    );
    assert.match(
      await errorLine(page),
      /^AI 配图失败: 图像生成模型 HTTP 500 Internal Server Error: \{"error"/,
    );

    images.script('generations', { b64: Buffer.from('<svg onload=alert(1)>').toString('base64') });
    await page.click('.card-illustrate');
    await page.waitForFunction(
      () =>
        document.querySelector('.card-error')?.textContent ===
        'AI 配图失败: 图像服务返回的不是有效图片',
    );
    assert.equal(await storedImage(page), null);

    await page.selectOption('.card-image-model', '');
    await page.click('.card-illustrate');
    await page.waitForFunction(
      () => document.querySelector('.card-error')?.textContent === 'AI 配图失败: 请先选择图像模型',
    );
    await assertClean(problems, [/Failed to load resource/]);
    await page.close();
  });

  it('exports every card, the dimmed ones too, at the canvas size with the palette background', async () => {
    const { page, problems } = await openCards(['a/b:c', '第二张', '第三张']);
    // The carousel shows the second and third cards dimmed beside the current one.
    const filters = await page.$$eval('[data-card-canvas]', (frames) =>
      frames.map((frame) => {
        for (let e = frame.parentElement; e; e = e.parentElement) {
          const { filter } = getComputedStyle(e);
          if (filter !== 'none') return filter;
        }
        return 'none';
      }),
    );
    assert.ok(filters.filter((f) => /brightness/.test(f)).length >= 2, JSON.stringify(filters));
    assert.equal(await page.locator('.card-export-all').innerText(), '导出全部 3 张');
    const downloads = [];
    page.on('download', (download) => downloads.push(download));
    await page.click('.card-export-all');
    await page.waitForFunction(() => !document.querySelector('.card-export-current').disabled);
    // The browser reports each download to the test process some time after the page started
    // it, so the last one may arrive after the export has ended in the page.
    await waitUntil(() => downloads.length >= 3, 'three downloads');
    assert.deepEqual(
      downloads.map((d) => d.suggestedFilename()),
      ['01-a-b-c-1080x1440.png', '02-第二张-1080x1440.png', '03-第三张-1080x1440.png'],
    );
    for (const download of downloads) {
      const info = pngInfo(await readFile(await download.path()));
      assert.deepEqual(
        info,
        { width: 1080, height: 1440, corner: [0x11, 0x19, 0x1d] },
        download.suggestedFilename(),
      );
    }
    assert.equal(await page.locator('.card-error').count(), 0);
    await assertClean(problems);
    await page.close();
  });
});
