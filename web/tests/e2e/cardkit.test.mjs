// The card drawing kit on its test page: geometry and colours of cards per style and layout,
// the stage, the floating picture, the colour-theme gallery and the theme loading.
import assert from 'node:assert/strict';
import { after, before, describe } from 'node:test';
import { it } from './boundedTest.mjs';
import {
  assertClean,
  assertColor,
  boxes,
  colourIn,
  copyOf,
  near,
  openKitPage,
  reports,
  settle,
  show,
  startCardKitHarness,
} from './cardkitHarness.mjs';
import { pageTurns, waitUntil } from './browser.mjs';

// A 4 × 3 PNG picture.
const PICTURE =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAQAAAADCAIAAAA7ljmRAAAAEklEQVR4nGP4z8CAQAxkcQAAyCgL9b0fDoAAAAAASUVORK5CYII=';

const THEMES = {
  list: [
    { id: 'ruvo-green', name: '翡翠', primary: '#059669' },
    { id: 'tavin-neon', name: '霓虹', primary: '#E6007A' },
  ],
  details: {
    'ruvo-green': {
      id: 'ruvo-green',
      name: '翡翠',
      primary: '#059669',
      light_bg: '#ECFDF5',
      title_color: '#065F46',
      body_color: '#374151',
    },
    'tavin-neon': {
      id: 'tavin-neon',
      name: '霓虹',
      primary: '#E6007A',
      light_bg: '#120E1F',
      title_color: '#F5F0FF',
      body_color: '#B9A8D9',
    },
  },
};

let harness;
before(async () => {
  harness = await startCardKitHarness();
});
after(async () => {
  await harness?.close();
});

const frameSettings = (over) => ({
  emphasisMode: 'default',
  themeId: 'family-default',
  width: 1080,
  height: 1440,
  titleFont: 64,
  bodyFont: 28,
  hasFooter: true,
  ...over,
});
const canvasStyle = (page, index = 0) =>
  page.evaluate((i) => {
    const c = document.querySelectorAll('[data-card-canvas]')[i];
    const s = getComputedStyle(c);
    return {
      width: c.offsetWidth,
      height: c.offsetHeight,
      padding: s.paddingTop,
      background: s.backgroundColor,
      color: s.color,
      font: s.fontFamily,
      overflow: s.overflow,
      shadow: s.boxShadow,
      transform: s.transform,
    };
  }, index);
const columnsOf = (items) => new Set(items.map((b) => Math.round(b.left))).size;

describe('card styles', () => {
  const STYLES = [
    ['editorial', 84, '#11191D', '#F4F1E8', 'Segoe UI'],
    ['swiss', 76, '#F2F0E9', '#111718', 'Arial'],
    ['chinese', 88, '#F2E6CC', '#332820', 'STKaiti'],
    ['bauhaus', 70, '#F4E9CE', '#171717', 'Arial'],
    ['wabi', 96, '#D9D2C2', '#34342F', 'Yu Mincho'],
    ['cyber', 68, '#080B14', '#E7F9FF', 'Consolas'],
    ['impressionist', 86, '#E9E2D3', '#293B55', 'Georgia'],
    ['no-such-style', 84, '#11191D', '#F4F1E8', 'Segoe UI'],
  ];

  it('draw the canvas with the style padding, palette and font', async () => {
    const { page, problems } = await openKitPage(harness, { themes: THEMES });
    for (const [style, padding, background, foreground, font] of STYLES) {
      await show(page, {
        view: 'frame',
        cards: [{ copy: copyOf(3) }],
        settings: frameSettings({ cardStyle: style }),
      });
      const c = await canvasStyle(page);
      assert.deepEqual(
        [c.width, c.height, c.padding, c.overflow],
        [1080, 1440, `${padding}px`, 'hidden'],
        style,
      );
      assertColor(c.background, background, undefined, `${style} background`);
      assertColor(c.color, foreground, undefined, `${style} text`);
      assert.ok(c.font.includes(font), `${style} font ${c.font}`);
      const composition = await page.getAttribute('[data-composition]', 'data-composition');
      assert.equal(composition, style === 'no-such-style' ? 'editorial' : style);
    }
    await assertClean(problems);
    await page.close();
  });

  it('lay their decorations over the whole canvas, sized and coloured as given', async () => {
    const { page } = await openKitPage(harness, { themes: THEMES });
    const decorations = async (style) => {
      await show(page, {
        view: 'frame',
        cards: [{ copy: copyOf(3) }],
        settings: frameSettings({ cardStyle: style }),
      });
      const list = await boxes(page, '[data-decoration]');
      return Object.fromEntries(list.map((b, at) => [at, b]));
    };
    for (const style of ['editorial', 'swiss', 'no-such-style']) {
      assert.equal(Object.keys(await decorations(style)).length, 0, style);
    }

    const [frameLine, seal] = Object.values(await decorations('chinese'));
    assert.deepEqual(
      [frameLine.left, frameLine.top, frameLine.width, frameLine.height],
      [34, 34, 1012, 1372],
    );
    assertColor(colourIn(frameLine.style.borderTop), '#A7352D', '66', 'chinese frame line');
    assert.deepEqual(
      [seal.left, seal.top, seal.width, seal.height, seal.text],
      [976, 48, 52, 52, '雅'],
    );
    assert.match(seal.style.borderTop, /^3px double /);
    assert.deepEqual([seal.style.fontSize, seal.style.fontWeight], ['22px', '800']);

    const [block, disc, bar] = Object.values(await decorations('bauhaus'));
    near(block.left, 1080 - 248.4, 'bauhaus block left');
    near(block.width, 248.4, 'block width', 1);
    near(block.height, 172.8, 'block height', 1);
    assertColor(block.style.backgroundColor, '#2457A6', undefined, 'block');
    assert.deepEqual([disc.width, disc.height], [82, 82]);
    near(disc.left, 1080 - 108 - 82, 'disc left');
    near(disc.top, 100.8, 'disc top');
    assertColor(colourIn(disc.style.borderTop), '#171717', undefined, 'disc border');
    assert.match(disc.style.borderTop, /^8px solid/);
    near(bar.top, 1440 - 172.8 - 403.2, 'bar top');
    assert.equal(bar.width, 26);
    assertColor(bar.style.backgroundColor, '#D43D2F', undefined, 'bar');

    const [hairline, corner] = Object.values(await decorations('wabi'));
    near(hairline.top, 259.2, 'hairline top');
    assert.equal(hairline.height, 1);
    assertColor(hairline.style.backgroundColor, '#727A62', '80', 'hairline');
    assert.deepEqual([corner.width, corner.height], [110, 48]);
    near(corner.left, 1080 - 75.6 - 110, 'corner left');
    near(corner.top, 1440 - 115.2 - 48, 'corner top');
    assertColor(colourIn(corner.style.borderRight), '#727A62', '88', 'corner');
    assert.equal(corner.style.borderTopStyle, 'none');

    const [cyberFrame, grid, label] = Object.values(await decorations('cyber'));
    assert.deepEqual([cyberFrame.left, cyberFrame.top, cyberFrame.width], [18, 18, 1044]);
    assert.match(cyberFrame.style.boxShadow, /inset/);
    assertColor(colourIn(cyberFrame.style.boxShadow), '#00E5FF', '22', 'cyber glow');
    assert.equal(grid.style.opacity, '0.1');
    assert.match(grid.style.backgroundImage, /linear-gradient/);
    assert.equal(label.text, 'QV//2077');
    near(label.left + label.width, 1080 - 34, 'label right');
    assert.equal(label.top, 26);

    const [right, left] = Object.values(await decorations('impressionist'));
    near(right.left + right.width, 1080, 'right stroke edge', 1);
    assert.equal(right.style.opacity, '0.34');
    assert.equal(left.style.opacity, '0.32');
    await page.close();
  });

  it('arrange sections in the columns, gaps and cuts of the style', async () => {
    const { page } = await openKitPage(harness, { themes: THEMES });
    const sections = async (style, n) => {
      await show(page, {
        view: 'frame',
        cards: [{ copy: copyOf(n) }],
        settings: frameSettings({ cardStyle: style }),
      });
      return boxes(page, '[data-part="section"]');
    };
    for (const [style, n, columns] of [
      ['swiss', 3, 1],
      ['swiss', 4, 2],
      ['cyber', 3, 2],
      ['cyber', 2, 1],
      ['impressionist', 4, 1],
      ['impressionist', 5, 2],
      ['bauhaus', 1, 1],
      ['editorial', 6, 1],
    ]) {
      const list = await sections(style, n);
      assert.equal(list.length, n, `${style} draws every section`);
      // impressionist moves its even sections 28 px to the right.
      const placed =
        style === 'impressionist'
          ? list.map((b, at) => ({ left: b.left - (at % 2 === 1 ? 28 : 0) }))
          : list;
      if (n > 1) assert.equal(columnsOf(placed), columns, `${style} ${n}`);
    }
    // bauhaus keeps two tracks even for a single section.
    await sections('bauhaus', 1);
    const [list] = await boxes(page, '[data-part="sections"]');
    assert.equal(list.style.gridTemplateColumns.split(' ').length, 2);
    const blocks = await sections('bauhaus', 5);
    assertColor(blocks[3].style.backgroundColor, '#171717', undefined, 'fourth block');
    assertColor(blocks[4].style.backgroundColor, '#C9362B', undefined, 'fifth block');
    assertColor(blocks[2].style.color, '#171717', undefined, 'third block text');

    for (const style of ['chinese', 'wabi']) {
      for (const [n, lines, gap] of [
        [4, '3', style === 'chinese' ? '20px' : '24px'],
        [5, '2', style === 'chinese' ? '12px' : '14px'],
      ]) {
        await sections(style, n);
        const bodies = await boxes(page, '[data-part="body"]');
        assert.ok(
          bodies.every((b) => b.style.webkitLineClamp === lines),
          `${style} ${n}: cut after ${lines}`,
        );
        const [grid] = await boxes(page, '[data-part="sections"]');
        assert.equal(grid.style.rowGap, gap, `${style} ${n} gap`);
        const rows = await sections(style, n);
        assert.ok(
          rows.every((r) => Math.abs(r.height - rows[0].height) < 1),
          `${style} rows of equal height`,
        );
      }
    }
    await show(page, {
      cards: [
        {
          copy: copyOf(2, {
            sections: [
              { heading: '𠮷野家的午后', body: '正文' },
              { heading: '第二', body: '正文' },
            ],
          }),
        },
      ],
      settings: frameSettings({ cardStyle: 'chinese' }),
    });
    const markers = await boxes(page, '[data-part="marker"]');
    assert.deepEqual(
      markers.map((m) => m.text),
      ['𠮷', '第'],
    );
    const wrap = await page.evaluate(() =>
      ['title', 'subtitle'].map(
        (part) => getComputedStyle(document.querySelector(`[data-part="${part}"]`)).textWrap,
      ),
    );
    assert.deepEqual(wrap, ['balance', 'balance'], 'balanced title and subtitle');
    await page.close();
  });
});

describe('visual layouts', () => {
  it('draw the key figure, manifesto, split and brutalist sheet with their texts and sizes', async () => {
    const { page } = await openKitPage(harness, { themes: THEMES });
    const draw = (emphasisMode, copy, over = {}) =>
      show(page, {
        view: 'frame',
        cards: [{ copy }],
        settings: frameSettings({ cardStyle: 'editorial', emphasisMode, ...over }),
      });

    await draw(
      'numbers',
      copyOf(3, {
        title: '三成的人 30%',
        subtitle: '效率提升 1.2 倍',
        footer: '2024 年',
        sections: [
          { heading: '到 2024 年', body: '又是 30%' },
          { heading: '二', body: '正文' },
          { heading: '三', body: '正文' },
        ],
      }),
    );
    let [figure] = await boxes(page, '[data-part="key-figure"]');
    assert.equal(figure.text, '30%');
    assert.equal(figure.style.fontSize, '233.6px');
    assertColor(figure.style.color, '#42D39A', undefined, 'key figure');
    assert.deepEqual(
      (await boxes(page, '[data-part="label"]')).map((b) => b.text),
      ['1.2', '2024', '03'],
    );
    const [disc] = await boxes(page, '[data-part="disc"]');
    const [middle] = await boxes(page, '[data-part="middle"]');
    near(disc.width, middle.width * 0.54, 'disc diameter');
    assert.equal(disc.style.opacity, '0.13');

    await draw('numbers', copyOf(4, { title: '没有数字', subtitle: '' }), { titleFont: 100 });
    [figure] = await boxes(page, '[data-part="key-figure"]');
    assert.deepEqual([figure.text, figure.style.fontSize], ['04', '260px']);
    const [top] = await boxes(page, '[data-part="top-bar"]');
    assert.equal(top.text, 'KEY FIGURE / 04QV—VISUAL');
    assert.deepEqual(
      (await boxes(page, '[data-part="column"]')).map((b) => b.text.slice(0, 4)),
      ['01专注', '02恢复', '03复盘'],
    );
    // No decorations under a layout, even for a decorated style.
    await draw('quote', copyOf(6), { cardStyle: 'chinese' });
    assert.equal((await boxes(page, '[data-decoration]')).length, 0);
    assert.deepEqual(
      (await boxes(page, '[data-part="entry"] [data-part="number"]')).map((b) => b.text),
      ['02', '03', '04', '05'],
    );
    const [entries] = await boxes(page, '[data-part="entries"]');
    assert.ok(entries.width >= 220, 'the right column is at least 220 px');

    await draw('quote', copyOf(1));
    assert.equal((await boxes(page, '[data-part="entry"]')).length, 0);
    assert.equal(
      (await boxes(page, '[data-part="statement"]'))[0].text,
      copyOf(1).sections[0].body,
    );
    assert.equal((await boxes(page, '[data-part="lead-heading"]'))[0].text, '专注');

    await draw('chips', copyOf(2));
    const chips = await boxes(page, '[data-part="entry"]');
    assert.equal(chips.length, 2);
    assertColor(chips[0].style.backgroundColor, '#42D39A', undefined, 'first chip');
    assert.equal((await boxes(page, '[data-part="tag"]'))[0].text, 'FEATURE / 01');

    for (const [n, numbers] of [
      [1, ['02']],
      [6, ['02', '03', '04', '05']],
    ]) {
      await draw('contrast', copyOf(n, { subtitle: '' }), {
        emphasisMode: n === 1 ? 'contrast' : 'something-else',
      });
      assert.equal(await page.getAttribute('[data-layout]', 'data-layout'), 'contrast');
      assert.deepEqual(
        (await boxes(page, '[data-part="entry"] [data-part="number"]')).map((b) => b.text),
        numbers,
      );
      assert.equal((await boxes(page, '[data-part="footer"]'))[0].text, 'READ / THINK / CREATE');
    }
    const [sheet] = await boxes(page, '[data-layout] > div');
    assert.match(sheet.style.boxShadow, /18px 18px 0px/);
    assertColor(colourIn(sheet.style.boxShadow), '#42D39A', undefined, 'hard shadow');
    await page.close();
  });
});

describe('frame', () => {
  it('numbers the footer, hides it on request and draws every picture mode in its layer', async () => {
    const { page } = await openKitPage(harness, { themes: THEMES });
    const seven = Array.from({ length: 7 }, (_, k) => ({
      copy: copyOf(2, { footer: k === 0 ? '' : '页脚' }),
    }));
    await show(page, {
      view: 'frame',
      cards: seven,
      settings: frameSettings({ cardStyle: 'swiss' }),
    });
    const footers = await page.locator('[data-part="footer"]').allInnerTexts();
    assert.equal(footers.length, 7);
    assert.match(footers[2], /^03 \/ 07/);
    assert.equal((await boxes(page, '[data-part="page-number"]'))[0].text, '01 / 07');
    assert.equal((await boxes(page, '[data-part="footer-text"]', 0)).length, 0);
    const [footer] = await boxes(page, '[data-part="footer"]');
    assert.equal(footer.style.fontSize, '22px');
    near(footer.top + footer.height, 1440 - 76, 'footer at the bottom of the padded box');

    await show(page, { settings: { hasFooter: false } });
    assert.equal(await page.locator('[data-part="footer"]').count(), 0);

    const picture = (mode, over = {}) => ({ src: PICTURE, mode, opacity: 0.9, size: 34, ...over });
    await show(page, {
      cards: [
        { copy: copyOf(3), image: picture('end', { x: 72 }) },
        { copy: copyOf(3), image: picture('background') },
        { copy: copyOf(3), image: picture('parchment') },
        { copy: copyOf(3), image: picture('floating') },
      ],
      settings: { cardStyle: 'chinese', hasFooter: true },
    });
    const [end] = await boxes(page, '[data-part="end-image"]', 0);
    const column = 1080 - 2 * 88;
    near(end.width, column * 0.34, 'end picture width', 1);
    near(end.left + end.width / 2, 540 + column * 0.22, 'end picture moved by 22 % of the column');
    const layers = await page.evaluate(() =>
      [...document.querySelectorAll('[data-card-canvas]')].map((c) =>
        [...c.children].map((e) => (e.dataset.decoration ? 'decoration' : e.dataset.part)),
      ),
    );
    assert.deepEqual(layers[1], ['decoration', 'decoration', 'image-layer', 'content-column']);
    assert.deepEqual(layers[3], ['decoration', 'decoration', 'content-column', 'floating-image']);
    const parchment = await page.evaluate(() => {
      const img = document
        .querySelectorAll('[data-card-canvas]')[2]
        .querySelector('[data-part="background-image"]');
      const wash = img.nextElementSibling;
      return [
        getComputedStyle(img).filter,
        getComputedStyle(img).mixBlendMode,
        getComputedStyle(wash).mixBlendMode,
        getComputedStyle(wash).opacity,
      ];
    });
    assert.deepEqual(parchment, [
      'sepia(0.82) saturate(0.62) contrast(1.08)',
      'multiply',
      'color',
      '0.2',
    ]);
    const [floating] = await boxes(page, '[data-part="floating-image"]', 3);
    near(floating.left + floating.width / 2, 1080 * 0.72, 'floating centred on x');
    near(floating.width, 1080 * 0.34, 'floating width', 1);
    await page.close();
  });

  it('keeps a palette value that is not a colour out of every compound value', async () => {
    const { page, problems, requests } = await openKitPage(harness, { themes: THEMES });
    const hostile = {
      background: 'url(https://tracker.example.invalid/bg.png)',
      foreground: 'red',
      accent: 'var(--accent)',
      muted: 'rgb(1 2 3) url(https://tracker.example.invalid/m.png)',
    };
    for (const cardStyle of ['cyber', 'chinese', 'editorial']) {
      await show(page, {
        view: 'stage',
        cards: [{ copy: copyOf(3) }, { copy: copyOf(3) }],
        settings: frameSettings({ cardStyle, themeId: 'custom', customPalette: hostile }),
      });
      await page.waitForSelector(`[data-card-canvas][data-style="${cardStyle}"]`);
      const c = await canvasStyle(page);
      assertColor(c.color, '#FF0000', undefined, 'a plain use of a colour name still draws');
    }
    await show(page, { view: 'frame' });
    // The alpha uses of "red" vanish: the rules are not drawn.
    const sections = await boxes(page, '[data-part="section"]');
    assert.ok(
      sections.every((s) => s.style.borderBottomStyle === 'none'),
      'no rule from red26',
    );
    await show(page, { settings: { cardStyle: 'cyber' } });
    const [grid] = await boxes(page, '[data-decoration="cyber-grid"]');
    assert.equal(grid.style.backgroundImage, 'none');
    await assertClean(problems);
    assert.deepEqual(
      requests.filter((url) => url.includes('example.invalid')),
      [],
    );
    await page.close();
  });
});

describe('stage', () => {
  it('stands the cards in a wrapped carousel, the current one lit on its wrapper only', async () => {
    const { page, problems } = await openKitPage(harness, { themes: THEMES });
    const cards = Array.from({ length: 7 }, (_, k) => ({
      copy: copyOf(3, { title: `卡片 ${k + 1}` }),
    }));
    await show(page, {
      view: 'stage',
      cards: cards.slice(0, 5),
      activeIndex: 0,
      settings: frameSettings({ cardStyle: 'editorial', emphasisMode: 'numbers' }),
    });
    const offsets = () =>
      page
        .locator('.card-stage-slot')
        .evaluateAll((slots) => slots.map((s) => Number(s.dataset.offset)));
    assert.deepEqual(await offsets(), [0, 1, 2, -2, -1]);
    const canvas = await canvasStyle(page, 0);
    assert.equal(canvas.shadow, 'none', 'the exported frame carries no shadow');
    const scale = Number(/matrix\(([\d.]+)/.exec(canvas.transform)[1]);
    assert.equal(scale.toFixed(4), '0.4722');
    const wrapper = await page
      .locator('.card-stage-card')
      .first()
      .evaluate((e) => getComputedStyle(e).boxShadow);
    assertColor(colourIn(wrapper), '#42D39A', '88', 'ring');
    assert.match(wrapper, /0px 18px 50px/);
    await settle(page);
    const halos = await page
      .locator('.card-stage-halo')
      .evaluateAll((h) => h.map((e) => getComputedStyle(e).opacity));
    assert.deepEqual(halos, ['0.72', '0', '0', '0', '0']);

    await show(page, { cards: cards.slice(0, 2), activeIndex: 1 });
    assert.deepEqual(await offsets(), [-1, 0]);

    await show(page, { cards, activeIndex: 0 });
    assert.deepEqual(await offsets(), [0, 1, 2, 3, -3, -2, -1]);
    await settle(page);
    const look = await page
      .locator('.card-stage-slot')
      .evaluateAll((slots) =>
        slots.map((s) => [getComputedStyle(s).opacity, getComputedStyle(s).pointerEvents]),
      );
    assert.deepEqual(look[3], ['0', 'none']);
    assert.deepEqual(look[1], ['0.72', 'auto']);
    // Every card of the set is drawn and registered for the export, hidden ones too.
    const registered = await page.evaluate(() =>
      [0, 1, 2, 3, 4, 5, 6].map(
        (k) =>
          window.__cardkit.frameElement(k) === document.querySelectorAll('[data-card-canvas]')[k],
      ),
    );
    assert.deepEqual(registered, Array(7).fill(true));

    // The part of the left neighbour that the current card leaves free.
    await page.click('.card-stage-slot[data-offset="-1"] .card-stage-card', {
      position: { x: 12, y: 120 },
    });
    await settle(page);
    await page.click('.card-stage-next');
    await page.click('.card-stage-prev');
    assert.deepEqual(await reports(page, 'select'), [6]);
    assert.deepEqual(await reports(page, 'step'), [1, -1]);
    assert.match(await page.locator('.card-stage-caption').innerText(), /卡片 7\s*7 \/ 7/);
    await assertClean(problems);
    await page.close();
  });

  it('shows the grid at the measured width, and the sample card while the set is empty', async () => {
    const { page } = await openKitPage(harness, {
      themes: THEMES,
      viewport: { width: 880, height: 900 },
    });
    await show(page, {
      view: 'stage',
      cards: [{ copy: copyOf(3) }, { copy: copyOf(2) }, { copy: copyOf(1) }, { copy: copyOf(4) }],
      activeIndex: 1,
      settings: frameSettings({ cardStyle: 'swiss' }),
    });
    await page.click('[data-view-mode="grid"]');
    const stageWidth = await page.locator('.card-stage').evaluate((e) => e.clientWidth);
    const expected = Math.min(0.28, Math.max(96, (stageWidth - 64) / 3) / 1080, 300 / 1440);
    const shown = await page
      .locator('.card-stage-card')
      .evaluateAll((cards) => cards.map((c) => c.getBoundingClientRect().width));
    shown.forEach((w) => near(w, 1080 * expected, 'grid card width'));
    const lefts = await page
      .locator('.card-stage-card')
      .evaluateAll((cards) => cards.map((c) => Math.round(c.getBoundingClientRect().left)));
    assert.equal(new Set(lefts).size, 3, 'three columns');
    const current = await page
      .locator('.card-stage-card')
      .nth(1)
      .evaluate((e) => getComputedStyle(e).boxShadow);
    assert.match(current, /0px 0px 0px 2px/);
    assert.equal(await page.locator('.card-stage-prev').count(), 0);
    assert.equal(await page.getAttribute('[data-view-mode="grid"]', 'aria-pressed'), 'true');

    await show(page, { cards: [], lang: 'en' });
    assert.match(
      await page.locator('.card-stage-caption').innerText(),
      /Waiting to generate\s*0 \/ 0/,
    );
    assert.equal(await page.locator('[data-card-canvas]').count(), 1);
    assert.equal(await page.locator('[data-part="footer"]').count(), 0, 'no footer on the sample');
    assert.equal(await page.locator('.card-stage-modes button').first().innerText(), 'Carousel');
    await page.close();
  });

  it('moves the floating picture of the current card only, within 5 to 95 %', async () => {
    const { page } = await openKitPage(harness, { themes: THEMES });
    const image = { src: PICTURE, mode: 'floating', opacity: 1, size: 30 };
    await show(page, {
      view: 'stage',
      cards: [
        { copy: copyOf(3), image },
        { copy: copyOf(3), image },
      ],
      activeIndex: 0,
      settings: frameSettings({ cardStyle: 'editorial' }),
    });
    await settle(page);
    const frame = await page.locator('[data-card-canvas]').first().boundingBox();
    const picture = await page
      .locator('[data-card-canvas]')
      .first()
      .locator('[data-part="floating-image"]')
      .boundingBox();
    await page.mouse.move(picture.x + picture.width / 2, picture.y + picture.height / 2);
    await page.mouse.down();
    await page.mouse.move(frame.x + frame.width / 2, frame.y + frame.height / 4, { steps: 3 });
    await page.mouse.move(frame.x - 400, frame.y + frame.height + 400, { steps: 3 });
    await page.mouse.up();
    await page.mouse.move(frame.x + 5, frame.y + 5);
    const moves = await reports(page, 'move');
    const middle = moves.find((m) => Math.abs(m.x - 50) < 0.5);
    assert.ok(
      middle && Math.abs(middle.y - 25) < 0.5,
      `measured on the frame as shown: ${JSON.stringify(moves)}`,
    );
    assert.deepEqual(moves.at(-1), { x: 5, y: 95 });
    const after = moves.length;
    // The other card's picture does not move.
    const other = page.locator('[data-card-canvas]').nth(1).locator('[data-part="floating-image"]');
    assert.notEqual(await other.evaluate((e) => getComputedStyle(e).cursor), 'grab');
    const box = await other.boundingBox();
    await page.mouse.move(box.x + box.width - 4, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x - 100, box.y + 50, { steps: 3 });
    await page.mouse.up();
    assert.equal((await reports(page, 'move')).length, after);
    await page.close();
  });
});

describe('colour-theme gallery', () => {
  it('offers 27 options over the catalogue and changes the palette once the detail arrives', async () => {
    const { page, problems } = await openKitPage(harness);
    await page.waitForFunction(() => document.querySelectorAll('.card-theme-option').length === 27);
    const ids = await page
      .locator('.card-theme-option')
      .evaluateAll((b) => b.map((e) => e.dataset.themeId));
    assert.deepEqual(ids.slice(0, 5), [
      'family-default',
      'card-midnight-amber',
      'card-cobalt-paper',
      'card-coral-ink',
      'ruvo-green',
    ]);
    assert.equal(ids.at(-1), 'custom');
    const groups = await page
      .locator('.card-theme-jump optgroup')
      .evaluateAll((g) => g.map((e) => [e.label, e.children.length]));
    assert.deepEqual(groups, [
      ['卡片主题', 4],
      ['基础主题', 6],
      ['意象主题', 16],
    ]);
    assert.equal(await page.locator('.card-theme-jump > option').getAttribute('value'), 'custom');
    assert.equal(
      await page.getAttribute('.card-theme-option[data-theme-id="ruvo-green"]', 'aria-label'),
      '选择翡翠配色',
    );

    await show(page, { view: 'stage', cards: [{ copy: copyOf(3) }] });
    await page.locator('.card-theme-jump').selectOption('ruvo-green');
    await page.waitForFunction(() => window.__cardkit.palette().background === '#ECFDF5');
    assert.deepEqual(await page.evaluate(() => window.__cardkit.palette()), {
      background: '#ECFDF5',
      foreground: '#065F46',
      accent: '#059669',
      muted: '#374151',
    });
    assertColor((await canvasStyle(page)).background, '#ECFDF5', undefined, 'card background');
    assert.match(await page.locator('.card-theme-caption').innerText(), /翡翠\s*5 \/ 27/);
    await assertClean(problems);
    await page.close();
  });

  it('steps by wheel, keys and arrows without scrolling the panel, and leaves the list alone', async () => {
    const { page } = await openKitPage(harness, { themes: THEMES });
    await page.waitForFunction(() => document.querySelectorAll('.card-theme-option').length === 7);
    const side = page.locator('.harness-side');
    await side.evaluate((e) => (e.scrollTop = 40));
    const ring = await page.locator('.card-theme-ring').boundingBox();
    await page.mouse.move(ring.x + ring.width / 2, ring.y + 80);
    await page.mouse.wheel(0, 120);
    await page.mouse.wheel(0, 4);
    await page.mouse.wheel(0, -120);
    await page.mouse.wheel(0, -120);
    assert.deepEqual(await reports(page, 'theme'), [
      'card-midnight-amber',
      'family-default',
      'custom',
    ]);
    assert.equal(await side.evaluate((e) => e.scrollTop), 40, 'the panel did not scroll');
    await page.focus('.card-theme-gallery');
    await page.keyboard.press('ArrowRight');
    assert.deepEqual(
      (await reports(page, 'theme')).at(-1),
      'family-default',
      'from custom the step forward wraps',
    );
    await page.keyboard.press('ArrowLeft');
    await page.click('.card-theme-next');
    await page.hover('.card-theme-caption');
    await page.mouse.wheel(0, 50);
    assert.deepEqual((await reports(page, 'theme')).slice(-3), [
      'custom',
      'family-default',
      'card-midnight-amber',
    ]);
    const count = (await reports(page, 'theme')).length;
    await page.hover('.card-theme-jump');
    await page.mouse.wheel(0, 120);
    await page.focus('.card-theme-jump');
    await page.keyboard.press('ArrowRight');
    // The list takes the key itself (one entry on), the gallery does not step as well.
    assert.deepEqual(
      (await reports(page, 'theme')).slice(count),
      ['card-cobalt-paper'],
      'wheel and keys over the list stay with it',
    );

    await settle(page);
    const look = await page.locator('.card-theme-option').evaluateAll((buttons) =>
      buttons.map((b) => ({
        id: b.dataset.themeId,
        top: getComputedStyle(b).top,
        opacity: getComputedStyle(b).opacity,
        events: getComputedStyle(b).pointerEvents,
        border: getComputedStyle(b).borderTop,
      })),
    );
    const current = look.find((b) => b.id === 'card-cobalt-paper');
    assert.deepEqual([current.top, current.opacity], ['4px', '1']);
    assertColor(colourIn(current.border), '#1769AA', undefined, 'current border');
    assert.deepEqual(
      look.map((b) => b.opacity),
      ['0.72', '0.72', '1', '0.72', '0.72', '0', '0'],
    );
    assert.deepEqual([look[1].top, look[5].events, look[6].events], ['14px', 'none', 'none']);
    await page.close();
  });

  it('keeps the theme chosen last whatever the order of the detail answers', async () => {
    const { page } = await openKitPage(harness, { themes: THEMES });
    await page.waitForFunction(() => document.querySelectorAll('.card-theme-option').length === 7);
    await page.evaluate(() => window.__fake.held.add('ruvo-green'));
    await page.locator('.card-theme-jump').selectOption('ruvo-green');
    await page.locator('.card-theme-jump').selectOption('tavin-neon');
    await page.waitForFunction(() => window.__cardkit.palette().background === '#120E1F');
    await page.evaluate(() => window.__fake.release('ruvo-green'));
    await pageTurns(page);
    assert.equal(await page.evaluate(() => window.__cardkit.palette().background), '#120E1F');
    await page.close();
  });

  it('offers only the card themes when the theme list fails, without a message', async () => {
    const { page, problems } = await openKitPage(harness, { themes: { list: null, details: {} } });
    await page.waitForFunction(() => window.__fake.calls.some((c) => c.cmd === 'list_themes'));
    await pageTurns(page);
    const ids = await page
      .locator('.card-theme-option')
      .evaluateAll((b) => b.map((e) => e.dataset.themeId));
    assert.deepEqual(ids, [
      'family-default',
      'card-midnight-amber',
      'card-cobalt-paper',
      'card-coral-ink',
      'custom',
    ]);
    await assertClean(problems);
    await page.close();
  });
});

describe('panel controls', () => {
  it('report sizes within the canvas bounds, colours unchecked and the divider press', async () => {
    const { page } = await openKitPage(harness, { themes: THEMES });
    const size = page.locator('.size-input');
    // While the field has the focus it shows the text typed; on leaving, the value reported.
    await size.fill('0');
    assert.equal(await size.inputValue(), '0');
    await size.blur();
    assert.equal(await size.inputValue(), '320');
    await size.fill('');
    assert.equal(await size.inputValue(), '');
    await size.blur();
    assert.equal(await size.inputValue(), '320');
    await size.fill('20000');
    await size.blur();
    assert.equal(await size.inputValue(), '10000');
    await size.fill('1350');
    assert.equal(await page.evaluate(() => document.querySelector('.size-input').value), '1350');
    await page.click('.field-label span');
    assert.equal(
      await page.evaluate(() => document.activeElement?.className),
      'size-input',
      'a click on the caption reaches the field',
    );
    await page.locator('.color-field input[type="text"]').fill('not a colour');
    // The typed text reaches the form after a pause in typing.
    await waitUntil(
      async () => (await reports(page, 'color')).at(-1) === 'not a colour',
      'the typed colour to be reported',
    );
    assert.equal(await page.locator('.color-field input[type="color"]').inputValue(), '#000000');
    await page.locator('.checkbox-field input').uncheck();
    await show(page, { view: 'frame', cards: [{ copy: copyOf(1) }] });
    assert.equal(await page.locator('[data-part="footer"]').count(), 0);
    const divider = page.locator('.panel-divider');
    assert.deepEqual(
      await divider.evaluate((e) => [
        e.getAttribute('aria-label'),
        e.title,
        getComputedStyle(e).cursor,
        getComputedStyle(e).touchAction,
        e.offsetWidth,
      ]),
      ['调整内容素材区域宽度', '调整内容素材区域宽度', 'col-resize', 'none', 6],
    );
    await divider.dispatchEvent('pointerdown', { clientX: 77 });
    assert.deepEqual(await reports(page, 'divider'), [77]);
    await page.close();
  });
});
