// The card studio in the built interface: cards by hand and from the fake model server, the
// card planner and themes of the real command layer, layout presets through the file dialogs.
import assert from 'node:assert/strict';
import { after, before, describe } from 'node:test';
import { it } from './boundedTest.mjs';
import { waitUntil } from './browser.mjs';
import { RELAYED_COMMANDS } from './invokeRelay.mjs';
import { assertClean, KEY_COMMANDS, openModelPage, startModelHarness } from './modelHarness.mjs';

/**
 * Waits until the form's title shows `title`. On a busy machine the form took a click on the stage
 * only after the click's own promise had resolved: a read at once came first.
 */
const titleShows = (page, title) =>
  page.waitForFunction((t) => document.querySelector('.manual-title')?.value === t, title);

let harness;

before(async () => {
  harness = await startModelHarness({
    commands: new Set([...RELAYED_COMMANDS, ...KEY_COMMANDS, 'lumaro_plan']),
  });
});

after(async () => {
  await harness?.close();
});

const ollamaConfig = (baseUrl) => ({
  llmConfig: { provider: 'ollama', baseUrl, model: 'fake-small' },
  providerConfigs: { ollama: { baseUrl, model: 'fake-small' } },
  fallbacks: [],
  theme: 'dark',
});

const storedCards = async (page) =>
  JSON.parse((await page.evaluate(() => localStorage.getItem('quorvel-card-results'))) ?? 'null');

async function openStudio(options = {}) {
  const opened = await openModelPage(harness, {
    viewport: { width: 1440, height: 1000 },
    ...options,
  });
  await opened.page.click(".page-rail [data-page='card']");
  await opened.page.locator('.card-page .card-stage').waitFor();
  return opened;
}

const text = (page, css) => page.locator(css).innerText();

/** Resolves once the page has drawn twice: the effects of what was done before have run. */
const painted = (page) =>
  page.evaluate(
    () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
  );

const cardJson = (n) => ({
  title: `第${n}张：番茄节奏`,
  subtitle: '从两个番茄钟开始',
  sections: [
    { heading: '专注', body: '二十五分钟只做一件事，减少频繁切换带来的损耗。' },
    { heading: '恢复', body: '短暂休息让注意力及时恢复，避免疲劳累积。' },
  ],
  footer: '番茄笔记',
});

describe('card studio', () => {
  it('opens on the sample card with its summary; the reset button waits for a card', async () => {
    const { page, problems } = await openStudio();
    assert.equal(await text(page, '.card-summary-sections'), '内容段数：3（自动）');
    assert.equal(await text(page, '.card-summary-short-title'), '短标题：—');
    assert.equal(await page.locator('.card-reset-button').isDisabled(), true);
    assert.equal(await text(page, '.card-main-button'), '创建手动卡片');
    assert.equal(
      await page.locator('.manual-title').inputValue(),
      '（示例）一个周末学会番茄工作法',
    );
    assert.equal(
      await page.getAttribute('[data-card-canvas] [data-layout]', 'data-layout'),
      'numbers',
    );
    // Opening writes nothing.
    assert.equal(await storedCards(page), null);
    await assertClean(problems);
    await page.close();
  });

  it('makes a card by hand: "a/b:c" is planned by the command layer as recipe M01 with the short title a/bc', async () => {
    const { page, problems } = await openStudio();
    await page.fill('.manual-title', '');
    await page.click('.card-main-button');
    assert.equal(await text(page, '.card-error'), '请输入卡片标题');
    await page.fill('.manual-title', 'a/b:c');
    await page.click('.card-main-button');
    await page.waitForFunction(
      () => document.querySelector('.card-summary-short-title')?.textContent === '短标题：a/bc',
    );
    assert.equal(await page.locator('.card-error').count(), 0);
    const stored = await storedCards(page);
    assert.equal(stored.version, 0);
    assert.equal(stored.state.cards.length, 1);
    assert.equal(stored.state.cards[0].copy.title, 'a/b:c');
    assert.equal(stored.state.cards[0].plan.recipe_id, 'M01');
    assert.equal(stored.state.cards[0].plan.short_title, 'a/bc');
    assert.equal(await text(page, '.card-main-button'), '更新卡片');
    assert.match(await text(page, '.card-stage-caption'), /a\/b:c\s*1 \/ 1/);
    // Reset removes it and refills the sample.
    await page.click('.card-reset-button');
    assert.equal(
      await page.locator('.manual-title').inputValue(),
      '（示例）一个周末学会番茄工作法',
    );
    assert.equal((await storedCards(page)).state.cards.length, 0);
    await assertClean(problems);
    await page.close();
  });

  it('writes three cards from the model with their highlights, plans each and keeps them after a reopen', async () => {
    harness.fake.clear();
    harness.fake.script('*', {
      reply:
        '```json\n' +
        JSON.stringify({
          highlights: '三张卡片分别讲专注、恢复与复盘。',
          cards: [1, 2, 3].map(cardJson),
        }) +
        '\n```',
    });
    const { page, problems } = await openStudio({ config: ollamaConfig(harness.fake.origin) });
    await page.click("[data-mode='ai']");
    assert.equal(await page.locator('.ai-model').inputValue(), 'ollama::fake-small');
    // An emptied count can be typed into again; on leaving, a count above 10 shows as 10.
    await page.click('.ai-count');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('15');
    await page.locator('.ai-instruction').focus();
    assert.equal(await page.locator('.ai-count').inputValue(), '10');
    await page.click('.ai-count');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    assert.equal(await page.locator('.ai-count').inputValue(), '');
    await page.keyboard.type('3');
    await page.click('.card-main-button');
    await page.waitForFunction(
      () =>
        document.querySelector('.card-highlights-text')?.textContent ===
        '三张卡片分别讲专注、恢复与复盘。',
    );
    assert.match(await text(page, '.card-stage-caption'), /第1张：番茄节奏\s*1 \/ 3/);
    assert.equal(await page.locator('.card-stage-slot').count(), 3);
    const stored = await storedCards(page);
    assert.deepEqual(
      stored.state.cards.map((c) => c.plan.recipe_id),
      ['M01', 'M01', 'M01'],
    );
    const [chat] = harness.fake.requests.filter((r) => r.path === '/api/chat');
    const system = chat.body.messages.find((m) => m.role === 'system')?.content ?? chat.body.system;
    assert.match(system, /^你是专业社交媒体卡片编辑。/);
    assert.match(system, /\n生成 3-10 张卡片。/);
    assert.match(system, /\n用户补充要求：忠于原文，语言简洁有力，避免夸张和虚构。$/);
    // The page opens again in manual mode on the stored set, the form on the active card's copy:
    // the first keystroke edits that card, never the sample.
    await page.click(".page-rail [data-page='gzh']");
    await page.click(".page-rail [data-page='card']");
    await page.locator('.card-page .card-stage').waitFor();
    assert.equal(await page.locator('.manual-title').inputValue(), '第1张：番茄节奏');
    assert.equal(await text(page, '.card-main-button'), '更新卡片');
    assert.equal(await page.locator('.card-stage-slot').count(), 3);
    await page.locator('.manual-title').press('End');
    await page.keyboard.type('！');
    // The field shows the key at once; the card takes it after a pause in typing.
    assert.equal(await page.locator('.manual-title').inputValue(), '第1张：番茄节奏！');
    await waitUntil(
      async () => (await storedCards(page)).state.cards[0].copy.title === '第1张：番茄节奏！',
      'the first card to take the typed title',
    );
    const typed = await storedCards(page);
    assert.deepEqual(typed.state.cards[0].copy.sections, cardJson(1).sections);
    // The arrows move the form with the active card; typing edits that card only.
    await page.click('.card-stage-next');
    await titleShows(page, '第2张：番茄节奏');
    await page.locator('.manual-title').press('End');
    await page.keyboard.type('？');
    await waitUntil(
      async () => (await storedCards(page)).state.cards[1].copy.title === '第2张：番茄节奏？',
      'the second card to take the typed title',
    );
    const stepped = await storedCards(page);
    assert.deepEqual(
      stepped.state.cards.map((c) => c.copy.title),
      ['第1张：番茄节奏！', '第2张：番茄节奏？', '第3张：番茄节奏'],
    );
    await page.click('.card-stage-prev');
    await titleShows(page, '第1张：番茄节奏！');
    // The cards have come to rest before the next one is measured.
    await page.waitForFunction(() =>
      document.getAnimations().every((animation) => animation.playState !== 'running'),
    );
    // The next card stands half behind the current one: click its visible right edge.
    const next = page.locator('.card-stage-card[data-card-index="1"]');
    const box = await next.boundingBox();
    await next.click({ position: { x: box.width - 12, y: box.height / 2 } });
    await titleShows(page, '第2张：番茄节奏？');
    await assertClean(problems);
    await page.close();
  });

  it('writes the cards with the fallback when the chosen model fails, with no notice of it', async () => {
    harness.fake.clear();
    harness.fake.script('down', { status: 500 });
    harness.fake.script('backup', {
      reply: JSON.stringify({ highlights: '备用要点', cards: [cardJson(1)] }),
    });
    const baseUrl = harness.fake.origin;
    const { page, problems } = await openStudio({
      config: {
        llmConfig: { provider: 'ollama', baseUrl, model: 'down' },
        providerConfigs: { ollama: { baseUrl, model: 'down' } },
        fallbacks: [{ provider: 'ollama', model: 'backup' }],
        theme: 'dark',
      },
    });
    await page.click("[data-mode='ai']");
    await page.fill('.ai-count', '1');
    await page.click('.card-main-button');
    await page.locator('.card-stage-slot').waitFor();
    assert.match(await text(page, '.card-stage-caption'), /第1张：番茄节奏\s*1 \/ 1/);
    assert.equal(await text(page, '.card-highlights-text'), '备用要点');
    assert.deepEqual(
      harness.fake.requests.filter((r) => r.path === '/api/chat').map((r) => r.body.model),
      ['down', 'backup'],
    );
    assert.equal(await page.locator('.card-error, .card-answered-by, [role="status"]').count(), 0);
    await assertClean(problems, [/status of 500/]);
    await page.close();
  });

  it("keeps the writer's model while another provider's base URL is edited in settings, and moves on once that model is gone", async () => {
    // The local model is the active one; its provider's record names no model, as after a
    // first start.
    const baseUrl = harness.fake.origin;
    await harness.relay.call('llm_save_key', { provider: 'openai', apiKey: 'sk-openai-test' });
    try {
      const { page, problems } = await openStudio({
        config: {
          llmConfig: { provider: 'ollama', baseUrl, model: 'fake-small' },
          providerConfigs: { ollama: { baseUrl }, openai: { baseUrl, model: 'gpt-4o' } },
          fallbacks: [],
          theme: 'dark',
        },
      });
      await page.click("[data-mode='ai']");
      const choice = page.locator('.ai-model');
      await page.locator(".ai-model option[value='openai::gpt-4o']").waitFor({ state: 'attached' });
      assert.equal(await choice.inputValue(), 'ollama::fake-small');

      await page.click('.titlebar-button[data-action="settings"]');
      await page.selectOption('.settings-provider', 'openai');
      await page.click('.settings-base-url');
      await page.keyboard.press('Control+a');
      await page.keyboard.press('Backspace');
      await page.keyboard.type(`${baseUrl}/v1`);
      await painted(page);
      assert.equal(await choice.inputValue(), 'ollama::fake-small');
      // The local model is still the local provider's when it is chosen again.
      await page.selectOption('.settings-provider', 'ollama');
      await painted(page);
      assert.equal(await page.locator('.settings-model').inputValue(), 'fake-small');
      assert.equal(await choice.inputValue(), 'ollama::fake-small');

      // The writer's choice of the other provider's model stays until that provider names
      // other models; then the active pair follows.
      await page.click('.settings-close');
      await choice.selectOption('openai::gpt-4o');
      await page.click('.titlebar-button[data-action="settings"]');
      await page.selectOption('.settings-provider', 'openai');
      await painted(page);
      assert.equal(await choice.inputValue(), 'openai::gpt-4o');
      await page.click('.settings-test');
      await page
        .locator(".settings-model option[value='fake-large']")
        .waitFor({ state: 'attached' });
      await page.selectOption('.settings-model', 'fake-large');
      await page.click('.settings-close');
      await page.waitForFunction(
        () => document.querySelector('.ai-model')?.value === 'openai::fake-large',
      );
      await assertClean(problems);
      await page.close();
    } finally {
      await harness.relay.call('llm_clear_key', { provider: 'openai' });
    }
  });

  it("puts the active provider's model first once the settings saved its key", async () => {
    const baseUrl = harness.fake.origin;
    try {
      const { page, problems } = await openStudio({
        config: {
          llmConfig: { provider: 'custom', baseUrl: 'http://127.0.0.1:11434', model: 'my-model' },
          providerConfigs: {
            ollama: { baseUrl, model: 'fake-small' },
            custom: { baseUrl: `${baseUrl}/v1`, model: 'my-model' },
          },
          fallbacks: [],
          theme: 'dark',
        },
      });
      await page.click("[data-mode='ai']");
      const offered = () =>
        page.locator('.ai-model option').evaluateAll((options) => options.map((o) => o.value));
      assert.deepEqual(await offered(), ['ollama::fake-small']);
      await page.click('.titlebar-button[data-action="settings"]');
      assert.equal(await page.locator('.settings-provider').inputValue(), 'custom');
      await page.fill('input[name="llm-api-key"]', 'sk-custom-test');
      await page.click('.settings-key-save');
      await page.locator('.settings-key-stored').waitFor();
      await page.click('.settings-close');
      await page.waitForFunction(() => document.querySelectorAll('.ai-model option').length === 2);
      assert.deepEqual(await offered(), ['custom::my-model', 'ollama::fake-small']);
      await assertClean(problems);
      await page.close();
    } finally {
      await harness.relay.call('llm_clear_key', { provider: 'custom' });
    }
  });

  it('fits the carousel card into a narrow stage at 900 x 600 and keeps the fixed scale at 1440 x 1000', async () => {
    for (const [viewport, fixed] of [
      [{ width: 900, height: 600 }, false],
      [{ width: 1440, height: 1000 }, true],
    ]) {
      const { page, problems } = await openStudio({ viewport });
      await page.click('.card-main-button');
      await page.locator('.card-stage-slot').waitFor();
      const stage = await page.locator('.card-stage').boundingBox();
      const card = await page
        .locator('.card-stage-slot[data-offset="0"] .card-stage-card')
        .boundingBox();
      assert.ok(
        card.x >= stage.x && card.x + card.width <= stage.x + stage.width,
        `card ${JSON.stringify(card)} in stage ${JSON.stringify(stage)}`,
      );
      // 1080 × 1440 at the fixed scale is 510 px wide; a narrower stage scales it down.
      assert.equal(Math.round(card.width) === 510, fixed, `card width ${card.width}`);
      await assertClean(problems);
      await page.close();
    }
  });

  it('draws the card at the fit of the stage width from its first frame at 900 x 600', async () => {
    // Every animation frame from the start records the stage's width and the shown card's.
    const sampler = () => {
      window.__stageFrames = [];
      const sample = () => {
        const stage = document.querySelector('.card-stage');
        const canvas = stage?.querySelector('[data-card-canvas]');
        if (canvas)
          window.__stageFrames.push([
            stage.getBoundingClientRect().width,
            canvas.getBoundingClientRect().width,
          ]);
        if (window.__stageFrames.length < 20) requestAnimationFrame(sample);
      };
      requestAnimationFrame(sample);
    };
    const { page, problems } = await openStudio({
      viewport: { width: 900, height: 600 },
      initScript: sampler,
    });
    await page.waitForFunction(() => window.__stageFrames.length >= 20);
    const frames = await page.evaluate(() => window.__stageFrames);
    // The carousel's scale of a 1080 × 1440 card, kept 12 px inside each side of the stage.
    const fitted = (stage) => 1080 * Math.min(0.48, 560 / 1080, 680 / 1440, (stage - 24) / 1080);
    const off = frames.filter(([stage, shown]) => Math.abs(shown - fitted(stage)) > 0.5);
    assert.deepEqual(off, [], `frames [stage width, card width] off the fit of the stage`);
    assert.ok(frames[0][0] < 510 + 24, `the stage is narrower than the card: ${frames[0]}`);
    await assertClean(problems);
    await page.close();
  });

  it('keeps both manual buttons whole inside the content panel at 900 x 600 in both languages', async () => {
    for (const lang of ['zh', 'en']) {
      const { page, problems } = await openStudio({ lang, viewport: { width: 900, height: 600 } });
      await page.click('.card-main-button');
      await page.locator('.card-reset-button:not([disabled])').waitFor();
      await painted(page);
      const outside = await page.evaluate(() => {
        const panel = document.querySelector('.card-content-panel');
        const box = panel.getBoundingClientRect();
        const right =
          box.left + panel.clientWidth - parseFloat(getComputedStyle(panel).paddingRight);
        return ['.card-main-button', '.card-reset-button']
          .map((css) => [css, document.querySelector(css)])
          .filter(
            ([, b]) =>
              b.getBoundingClientRect().right > right + 0.5 || b.scrollWidth > b.clientWidth,
          )
          .map(([css, b]) => `${css} ${b.getBoundingClientRect().right} > ${right}`);
      });
      assert.deepEqual(outside, [], lang);
      await assertClean(problems);
      await page.close();
    }
  });

  it('names each card style in the other language in its tooltip', async () => {
    for (const [lang, title] of [
      ['en', '欧式简洁'],
      ['zh', 'European Minimal'],
    ]) {
      const { page, problems } = await openStudio({ lang });
      assert.equal(await page.getAttribute("[data-card-style='swiss']", 'title'), title);
      await assertClean(problems);
      await page.close();
    }
  });

  it('reads a reply whose object follows a note in brackets, or stands inside an array', async () => {
    const set = JSON.stringify({ highlights: '两张卡片的要点。', cards: [1, 2].map(cardJson) });
    for (const reply of [`[注] ${set}`, `[${set}]`]) {
      harness.fake.clear();
      harness.fake.script('*', { reply });
      const { page, problems } = await openStudio({ config: ollamaConfig(harness.fake.origin) });
      await page.click("[data-mode='ai']");
      await page.click('.card-main-button');
      // The generation ends with the highlights shown or with a failure.
      await page.waitForFunction(
        () =>
          document.querySelector('.card-error') ||
          document.querySelector('.card-highlights-text')?.textContent === '两张卡片的要点。',
      );
      const error = await page.locator('.card-error').allInnerTexts();
      assert.deepEqual(error, [], reply);
      assert.equal(await page.locator('.card-stage-slot').count(), 2, reply);
      await assertClean(problems);
      await page.close();
    }
  });

  it("fails on a reply with a JSON syntax error with the JSON reader's own text in both languages", async () => {
    for (const [lang, label] of [
      ['zh', '生成失败'],
      ['en', 'Generation failed'],
    ]) {
      harness.fake.clear();
      harness.fake.script('*', { reply: '{"cards": [}' });
      const { page, problems } = await openStudio({
        lang,
        config: ollamaConfig(harness.fake.origin),
      });
      const unread = await page.evaluate(() => {
        try {
          JSON.parse('{"cards": [}');
        } catch (error) {
          return error.message;
        }
      });
      await page.click("[data-mode='ai']");
      await page.click('.card-main-button');
      await page.locator('.card-error').waitFor();
      assert.equal(await text(page, '.card-error'), `${label}: ${unread}`);
      assert.equal(await page.locator('.card-stage-slot').count(), 0);
      await assertClean(problems);
      await page.close();
    }
  });

  it("shows the model's failure and keeps the set", async () => {
    harness.fake.clear();
    harness.fake.script('*', {
      reply: JSON.stringify({ highlights: '要点', cards: [cardJson(1)] }),
    });
    const { page, problems } = await openStudio({ config: ollamaConfig(harness.fake.origin) });
    await page.click("[data-mode='ai']");
    await page.fill('.ai-count', '2');
    await page.click('.card-main-button');
    await page.waitForFunction(
      () =>
        document.querySelector('.card-error')?.textContent ===
        '生成失败: 模型返回了 1 张卡片，至少需要 2 张',
    );
    assert.equal(await page.locator('.card-stage-slot').count(), 0);
    await assertClean(problems);
    await page.close();
  });

  it('keeps a preset saved with sizes at the edge of what the fields take, after a restart', async () => {
    const { page, problems } = await openStudio({
      // A preset stored while the fields took any size of at least 1 comes back in bounds.
      entries: {
        'quorvel-card-results': {
          layoutPresets: [
            {
              id: 'old',
              name: '旧的窄版',
              updatedAt: 1,
              config: {
                cardStyle: 'swiss',
                emphasisMode: 'default',
                themeId: 'family-default',
                customPalette: {
                  background: '#111111',
                  foreground: '#eeeeee',
                  accent: '#ff0000',
                  muted: '#888888',
                },
                width: 300,
                height: 1440,
                titleFont: 600,
                bodyFont: 28,
                hasFooter: true,
              },
            },
          ],
        },
      },
    });
    const sizes = page.locator('.size-input');
    await sizes.nth(0).fill('300');
    await sizes.nth(0).blur();
    assert.equal(await sizes.nth(0).inputValue(), '320');
    await sizes.nth(2).fill('600');
    await sizes.nth(2).blur();
    assert.equal(await sizes.nth(2).inputValue(), '500');
    await page.fill('.preset-name', '最窄');
    await page.click('.preset-save');
    assert.equal(await text(page, '.preset-status'), '常用配置已保存');
    await page.reload();
    await page.click(".page-rail [data-page='card']");
    await page.locator('.card-page .card-stage').waitFor();
    assert.deepEqual(await page.locator('.preset-select option').allInnerTexts(), [
      '选择常用配置',
      '旧的窄版',
      '最窄',
    ]);
    const stored = (await storedCards(page)).state.layoutPresets;
    assert.deepEqual(
      stored.map((p) => [p.name, p.config.width, p.config.titleFont]),
      [
        ['旧的窄版', 320, 500],
        ['最窄', 320, 500],
      ],
    );
    await assertClean(problems);
    await page.close();
  });

  it('saves a preset, exports it to a dated file and imports it again; a bad file imports nothing', async () => {
    const { page, problems } = await openStudio();
    await page.click("[data-card-style='swiss']");
    await page.click("[data-layout-choice='quote']");
    await page.selectOption('.canvas-ratio', 'landscape-16-9');
    await page.fill('.preset-name', '横版宣言');
    await page.click('.preset-save');
    assert.equal(await text(page, '.preset-status'), '常用配置已保存');
    await page.evaluate(() => (window.__shell.savePath = '/home/writer/presets.json'));
    await page.click('.preset-export');
    await page.waitForFunction(
      () => document.querySelector('.preset-status')?.textContent === '常用配置已导出',
    );
    const { written, dialogs } = await page.evaluate(() => window.__shell);
    assert.match(JSON.stringify(dialogs[0].args), /card-layout-presets-\d{4}-\d{2}-\d{2}\.json/);
    assert.match(JSON.stringify(dialogs[0].args), /"JSON"/);
    const file = JSON.parse(written[0].contents);
    assert.equal(file.version, '1');
    assert.match(
      written[0].contents,
      /^\{\n {2}"version": "1",\n {2}"exportedAt": \d+,\n {2}"presets": \[/,
    );
    assert.deepEqual(file.presets[0].config, {
      cardStyle: 'swiss',
      emphasisMode: 'quote',
      themeId: 'family-default',
      customPalette: {
        background: '#17202A',
        foreground: '#F8F4E8',
        accent: '#F2B84B',
        muted: '#BCC5C9',
      },
      width: 1920,
      height: 1080,
      titleFont: 64,
      bodyFont: 28,
      hasFooter: true,
    });
    await page.click('.preset-delete');
    assert.equal(await text(page, '.preset-status'), '常用配置已删除');
    assert.equal(await page.locator('.preset-select option').count(), 1);

    const bad = {
      ...file,
      presets: [{ ...file.presets[0], config: { ...file.presets[0].config, titleFont: 501 } }],
    };
    await page.evaluate(
      ({ good, bad }) => {
        window.__shell.files = { '/home/writer/good.json': good, '/home/writer/bad.json': bad };
        window.__shell.openPath = '/home/writer/bad.json';
      },
      { good: written[0].contents, bad: JSON.stringify(bad) },
    );
    await page.click('.preset-import');
    await page.waitForFunction(
      () =>
        document.querySelector('.preset-status')?.textContent ===
        '常用配置导入失败: 常用配置包含无效或缺失的字段',
    );
    await page.evaluate(() => (window.__shell.openPath = '/home/writer/good.json'));
    await page.click('.preset-import');
    await page.waitForFunction(
      () => document.querySelector('.preset-status')?.textContent === '常用配置已导入 (1)',
    );
    // A fresh opening is back at the defaults; applying the preset brings the settings back.
    await page.click(".page-rail [data-page='gzh']");
    await page.click(".page-rail [data-page='card']");
    await page.locator('.preset-select').waitFor();
    assert.equal(await page.locator('.canvas-ratio').inputValue(), 'portrait-3-4');
    await page.selectOption('.preset-select', { label: '横版宣言' });
    assert.equal(await page.locator('.preset-name').inputValue(), '横版宣言');
    await page.click('.preset-apply');
    assert.equal(await text(page, '.preset-status'), '常用配置已应用');
    assert.equal(await page.locator('.canvas-ratio').inputValue(), 'landscape-16-9');
    assert.equal(await page.getAttribute("[data-layout-choice='quote']", 'aria-pressed'), 'true');
    assert.equal(
      await page.getAttribute('[data-card-canvas] [data-layout]', 'data-layout'),
      'quote',
    );
    await assertClean(problems);
    await page.close();
  });

  it('keeps the preset list as it was when full storage refuses an import, with the failure', async () => {
    const { page, problems } = await openStudio();
    const preset = {
      id: 'p-1',
      name: '导入的配置',
      updatedAt: 1,
      config: {
        cardStyle: 'swiss',
        emphasisMode: 'quote',
        themeId: 'family-default',
        customPalette: { background: '#000', foreground: '#fff', accent: '#f00', muted: '#888' },
        width: 1080,
        height: 1440,
        titleFont: 64,
        bodyFont: 28,
        hasFooter: true,
      },
    };
    const refusal = await page.evaluate(
      (file) => {
        window.__shell.files = { '/home/writer/presets.json': file };
        window.__shell.openPath = '/home/writer/presets.json';
        // Storage is filled to the last character it takes.
        let chunk = 'x'.repeat(1 << 20);
        for (let n = 0; chunk.length > 0;) {
          try {
            localStorage.setItem(`filler-${n}`, chunk);
            n += 1;
          } catch {
            chunk = chunk.slice(0, chunk.length >> 1);
          }
        }
        try {
          localStorage.setItem(
            'quorvel-card-results',
            `${localStorage.getItem('quorvel-card-results')} `,
          );
        } catch (error) {
          return error.message;
        }
        return 'the storage took the write';
      },
      JSON.stringify({ version: '1', exportedAt: 1, presets: [preset] }),
    );
    await page.click('.preset-import');
    await page.waitForFunction(() =>
      document.querySelector('.preset-status')?.textContent.startsWith('常用配置导入失败: '),
    );
    assert.equal(await text(page, '.preset-status'), `常用配置导入失败: ${refusal}`);
    assert.deepEqual(await page.locator('.preset-select option').allInnerTexts(), ['选择常用配置']);
    assert.deepEqual((await storedCards(page))?.state.layoutPresets ?? [], []);
    // The list drawn on the next opening is the stored one.
    await page.click(".page-rail [data-page='gzh']");
    await page.click(".page-rail [data-page='card']");
    await page.locator('.preset-select').waitFor();
    assert.equal(await page.locator('.preset-select option').count(), 1);
    await page.evaluate(() => localStorage.clear());
    await assertClean(problems);
    await page.close();
  });

  it('a damaged stored set loads what fits and draws', async () => {
    const { page, problems } = await openModelPage(harness, {
      viewport: { width: 1440, height: 1000 },
    });
    await page.evaluate(() => {
      const good = {
        copy: {
          title: '留下的卡片',
          subtitle: '',
          sections: [{ heading: '要点', body: '正文' }],
          footer: '',
        },
      };
      const state = {
        cards: [{ copy: { title: '坏卡片', sections: null } }, good],
        activeCardIndex: 7,
        themeId: 5,
      };
      localStorage.setItem('quorvel-card-results', JSON.stringify({ state, version: 0 }));
    });
    await page.reload();
    await page.click(".page-rail [data-page='card']");
    await page.locator('.card-stage-card').first().waitFor();
    assert.match(await text(page, '.card-stage-caption'), /留下的卡片\s*1 \/ 1/);
    await assertClean(problems);
    await page.close();
  });
});
