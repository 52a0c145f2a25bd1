// The inspiration chat page in Chromium against the fake model server: the exact system message
// and stored history of a first chat, errors and the cool-down, the knowledge block, Markdown
// answers, and the star field's still frame under reduced motion.
import assert from 'node:assert/strict';
import { after, before, describe } from 'node:test';
import { it } from './boundedTest.mjs';
import { animationFrames, pageTurns } from './browser.mjs';
import { assertClean, openModelPage, startModelHarness } from './modelHarness.mjs';

let harness;

before(async () => {
  harness = await startModelHarness();
});

after(async () => {
  await harness?.close();
});

const ollamaConfig = (baseUrl, model = 'fake-small') => ({
  llmConfig: { provider: 'ollama', baseUrl, model },
  providerConfigs: { ollama: { baseUrl, model } },
  fallbacks: [],
  theme: 'dark',
});

const chats = () => harness.fake.requests.filter((r) => r.path === '/api/chat');

async function ask(page, question) {
  await page.fill('.chat-input', question);
  await page.keyboard.press('Enter');
}

const lastAnswer = (page) => page.locator('.chat-message.assistant .chat-answer').last();

const storedState = (page, key) =>
  page.evaluate((k) => {
    const text = localStorage.getItem(k);
    return text === null ? null : JSON.parse(text);
  }, key);

describe('inspiration chat page', () => {
  it('sends the bare system prompt, streams the answer and stores the session exactly', async () => {
    harness.fake.clear();
    harness.fake.script('fake-small', { reply: '这是**加粗**的回答' });
    const { page, problems } = await openModelPage(harness, {
      config: ollamaConfig(harness.fake.origin),
    });
    await page.locator('.chat-home .deep-space-background').waitFor();
    const started = Date.now();
    await ask(page, '  你好  ');
    await page.locator('.chat-message.assistant .chat-copy').waitFor();
    assert.equal(await lastAnswer(page).innerText(), '这是加粗的回答');
    assert.equal(await lastAnswer(page).locator('strong').innerText(), '加粗');
    assert.equal(await page.locator('.chat-home').count(), 0);

    const [call] = chats();
    assert.deepEqual(call.body.messages, [
      { role: 'system', content: '你是一个专业的 AI 助手。\n\n请用简洁、准确的中文回答问题。' },
      { role: 'user', content: '你好' },
    ]);
    assert.equal(harness.fake.requests.filter((r) => r.path === '/api/embed').length, 0);

    const history = await storedState(page, 'my-app-chat-history');
    assert.equal(history.version, 0);
    const [session] = history.state.sessions;
    assert.deepEqual(Object.keys(history.state), ['sessions']);
    assert.match(session.id, /^session-\d{13}-[0-9a-z]{4}$/);
    assert.ok(session.createdAt >= started - 1000 && session.createdAt <= Date.now());
    assert.equal(session.id.split('-')[1], String(session.createdAt));
    assert.deepEqual(
      { ...session, id: undefined, createdAt: undefined, updatedAt: undefined },
      {
        id: undefined,
        title: '你好',
        createdAt: undefined,
        updatedAt: undefined,
        messages: [
          { role: 'user', content: '你好' },
          { role: 'assistant', content: '这是**加粗**的回答' },
        ],
        entityId: null,
      },
    );
    for (const key of ['my-app-skills', 'my-app-memory', 'my-app-kb'])
      assert.equal(await storedState(page, key), null, key);

    // The history panel lists it; "New chat" brings the home view back.
    await page.click('.chat-new');
    await page.locator('.chat-home').waitFor();
    await page.click('.chat-history-button');
    assert.equal(await page.locator('.chat-history-row .chat-history-text').innerText(), '你好...');
    await page.click('.chat-history-row');
    await page.locator('.chat-message.user').waitFor();
    assert.equal(await page.locator('.chat-history').count(), 0);
    await assertClean(problems);
    await page.close();
  });

  it('shows a 500 as the error message and the cool-down on a resend', async () => {
    harness.fake.clear();
    harness.fake.script('down', { status: 500 });
    const { page, problems } = await openModelPage(harness, {
      config: ollamaConfig(harness.fake.origin, 'down'),
    });
    await ask(page, 'q1');
    await page.locator('.chat-message.assistant').waitFor();
    assert.equal(await lastAnswer(page).innerText(), '错误：Error: Ollama API 错误: 500');
    assert.equal(await storedState(page, 'my-app-chat-history'), null);
    await ask(page, 'q2');
    await page.waitForFunction(
      () => document.querySelectorAll('.chat-message.assistant').length === 2,
    );
    assert.equal(await lastAnswer(page).innerText(), '错误：Error: 所有模型均不可用');
    assert.equal(chats().length, 1, 'the cooling model is not asked again');
    await assertClean(problems, [/status of 500/]);
    await page.close();
  });

  // The relayed road (llm_stream through the command layer), to an OpenAI-compatible server.
  const relayedConfig = (model, fallbacks = []) => ({
    llmConfig: { provider: 'custom', baseUrl: '', model },
    providerConfigs: { custom: { baseUrl: `${harness.fake.origin}/v1`, model } },
    fallbacks: fallbacks.map((m) => ({ provider: 'custom', model: m })),
    theme: 'dark',
  });
  const completions = () =>
    harness.fake.requests.filter((r) => r.path.endsWith('/chat/completions'));

  it("ends with the server's own message for an error sent inside a 200 stream", async () => {
    harness.fake.clear();
    harness.fake.script('*', { streamError: 'Incorrect API key provided.' });
    const { page, problems } = await openModelPage(harness, {
      config: relayedConfig('bad-key', ['also-bad']),
    });
    await ask(page, 'q');
    await page.locator('.chat-message.assistant').waitFor();
    assert.equal(await lastAnswer(page).innerText(), '错误：Error: Incorrect API key provided.');
    // Each attempt ended at the error and the chain went on to the fallback.
    assert.deepEqual(
      completions().map((r) => r.body.model),
      ['bad-key', 'also-bad'],
    );
    await assertClean(problems);
    await page.close();
  });

  it('answers from the fallback when the chosen model fails, with no notice of it', async () => {
    harness.fake.clear();
    harness.fake.script('chosen', { streamError: 'Incorrect API key provided.' });
    harness.fake.script('backup', { reply: '备用模型的回答' });
    const { page, problems } = await openModelPage(harness, {
      config: relayedConfig('chosen', ['backup']),
    });
    await ask(page, 'q1');
    await page.locator('.chat-message.assistant .chat-copy').waitFor();
    // Cooling down, the chosen model is skipped: the fallback answers at once.
    await ask(page, 'q2');
    await page.waitForFunction(
      () =>
        document.querySelectorAll('.chat-message.assistant .chat-copy').length === 1 &&
        document.querySelectorAll('.chat-message.assistant').length === 2,
    );
    assert.deepEqual(
      completions().map((r) => r.body.model),
      ['chosen', 'backup', 'backup'],
    );
    assert.deepEqual(await page.locator('.chat-answer').allInnerTexts(), [
      '备用模型的回答',
      '备用模型的回答',
    ]);
    // Nothing between the messages and the end marker: no line naming the model that answered.
    assert.equal(
      await page.evaluate(() =>
        [...document.querySelector('.chat-messages').children]
          .map((e) => e.className)
          .filter((c) => !/chat-message|chat-end/.test(c))
          .join(','),
      ),
      '',
    );
    await assertClean(problems);
    await page.close();
  });

  it('adds the knowledge block from seeded chunks, best first', async () => {
    harness.fake.clear();
    const { page, problems } = await openModelPage(harness, {
      config: ollamaConfig(harness.fake.origin),
      lang: 'en',
      entries: {
        'my-app-kb': {
          docs: [{ id: 'd1', title: 'Notes' }],
          chunks: [
            { id: 'c1', docId: 'd1', text: 'unrelated', vector: [-1, 0, 0] },
            { id: 'c2', docId: 'd1', text: 'close match', vector: [0.25, 0.5, 0.75] },
            { id: 'c3', docId: 'd1', text: 'not embedded', vector: [] },
          ],
        },
      },
    });
    assert.deepEqual(await page.locator('.chat-knowledge option').allInnerTexts(), [
      '▣ All knowledge',
      '▣ No knowledge',
      'Notes',
    ]);
    await ask(page, 'question');
    await page.locator('.chat-message.assistant .chat-copy').waitFor();
    const [embed] = harness.fake.requests.filter((r) => r.path === '/api/embed');
    assert.deepEqual(embed.body, { model: 'nomic-embed-text', input: 'question' });
    assert.equal(
      chats()[0].body.messages[0].content,
      'You are a professional AI assistant.\n\n---\n## 相关知识库内容\n\n[1] close match\n\n[2] unrelated' +
        '\n\nAnswer in concise, accurate English.',
    );
    await assertClean(problems);
    await page.close();
  });

  it('renders raw HTML as text and never navigates the window from a link', async () => {
    harness.fake.clear();
    harness.fake.script('fake-small', {
      reply:
        '<img src=x onerror="window.__hit=1"> [inside](/index.html) [out](https://quorvel.app/x)\n\n| a | b |\n|---|---|\n| 1 | 2 |',
    });
    const { page, problems } = await openModelPage(harness, {
      config: ollamaConfig(harness.fake.origin),
    });
    await ask(page, 'q');
    await page.locator('.chat-message.assistant .chat-copy').waitFor();
    const answer = lastAnswer(page);
    assert.match(await answer.innerText(), /<img src=x onerror="window.__hit=1">/);
    assert.equal(await answer.locator('img').count(), 0);
    assert.equal(await answer.locator('table td').count(), 2);
    assert.equal(
      await answer.locator('a[href="https://quorvel.app/x"]').getAttribute('target'),
      '_blank',
    );
    const url = page.url();
    await answer.locator('a', { hasText: 'inside' }).click();
    await pageTurns(page);
    assert.equal(page.url(), url);
    assert.equal(await page.locator('.chat-message.user').count(), 1);
    assert.equal(await page.evaluate(() => window.__hit), undefined);
    await assertClean(problems);
    await page.close();
  });

  it('draws its first frame without backdrop blurs or the star field, which come after it', async () => {
    // From the document's start, what each animation frame is about to draw on the home view.
    const recordFrames = () => {
      const frames = [];
      window.__homeFrames = frames;
      const step = () => {
        if (document.querySelector('.chat-home-column')) {
          const blurred = [...document.querySelectorAll('.chat-home *')]
            .filter((e) => getComputedStyle(e).backdropFilter !== 'none')
            .map((e) => `${e.className} ${getComputedStyle(e).backdropFilter}`);
          frames.push({ blurred, canvas: !!document.querySelector('.chat-home canvas') });
        }
        if (frames.length < 2000) requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    };
    const { page, problems } = await openModelPage(harness, {
      config: ollamaConfig(harness.fake.origin),
      initScript: recordFrames,
    });
    await page.locator('.deep-space-background:not([data-field="loading"])').waitFor();
    await page.waitForFunction(
      () =>
        getComputedStyle(document.querySelector('.chat-home .chat-composer')).backdropFilter !==
        'none',
    );
    await animationFrames(page, 2);
    const frames = await page.evaluate(() => window.__homeFrames);
    assert.deepEqual(frames[0], { blurred: [], canvas: false }, 'the first frame');
    const last = frames[frames.length - 1];
    assert.ok(last.canvas, 'the star field is drawn later');
    assert.ok(
      last.blurred.includes('chat-composer blur(18px)') &&
        last.blurred.filter((b) => b.endsWith('blur(8px)')).length === 7,
      `the blurs later: ${JSON.stringify(last.blurred)}`,
    );
    await assertClean(problems);
    await page.close();
  });

  it('scrolls a long question below the ◷ and ＋ buttons at 900 x 600, never under them', async () => {
    harness.fake.clear();
    harness.fake.script('fake-small', { reply: '短回答' });
    const { page, problems } = await openModelPage(harness, {
      config: ollamaConfig(harness.fake.origin),
      viewport: { width: 900, height: 600 },
    });
    const question = Array.from({ length: 150 }, (_, i) => `第 ${i + 1} 行：一个很长的问题`).join(
      '\n',
    );
    await ask(page, question);
    await page.locator('.chat-message.assistant .chat-copy').waitFor();
    // The end marker has been scrolled into view: the question's top has left the view.
    await page.waitForFunction(() => {
      const bubble = document.querySelector('.chat-message.user .chat-bubble');
      const scroll = document.querySelector('.chat-scroll');
      return bubble.getBoundingClientRect().top < scroll.getBoundingClientRect().top - 100;
    });
    const layout = await page.evaluate(() => {
      const box = (selector) => document.querySelector(selector).getBoundingClientRect();
      const bubble = box('.chat-message.user .chat-bubble');
      const scroll = box('.chat-scroll');
      const buttons = box('.chat-top-buttons');
      // The part of the question that shows: the bubble clipped by the scrolling column.
      const shown = {
        top: Math.max(bubble.top, scroll.top),
        bottom: Math.min(bubble.bottom, scroll.bottom),
        left: Math.max(bubble.left, scroll.left),
        right: Math.min(bubble.right, scroll.right),
      };
      return {
        shown,
        buttons: {
          top: buttons.top,
          bottom: buttons.bottom,
          left: buttons.left,
          right: buttons.right,
        },
      };
    });
    const { shown, buttons } = layout;
    assert.ok(shown.bottom > shown.top && shown.right > shown.left, JSON.stringify(layout));
    const overlaps =
      shown.top < buttons.bottom &&
      buttons.top < shown.bottom &&
      shown.left < buttons.right &&
      buttons.left < shown.right;
    assert.equal(overlaps, false, `the buttons cover the question: ${JSON.stringify(layout)}`);
    await assertClean(problems);
    await page.close();
  });

  it("repaints the still field's frost with the new frame after a theme switch", async () => {
    const { page, problems } = await openModelPage(harness, {
      config: ollamaConfig(harness.fake.origin),
      viewport: { width: 900, height: 600 },
      reducedMotion: 'reduce',
    });
    await page.locator('.chat-home .still-frost canvas').first().waitFor();
    // The mean colour of the composer's frost and of the part of the field's frame under it: a
    // blur keeps the mean, so the two agree while the frost shows the frame that is drawn.
    const means = () =>
      page.evaluate(() => {
        const mean = (data) => {
          const sum = [0, 0, 0, 0];
          for (let i = 0; i < data.length; i += 4)
            for (let c = 0; c < 4; c += 1) sum[c] += data[i + c];
          return sum.map((v) => v / (data.length / 4));
        };
        const backdrop = document.querySelector('.chat-home .deep-space-background');
        const field = backdrop.querySelector('canvas');
        const frost = document.querySelector('.chat-home .still-frost canvas');
        const ratio = field.width / backdrop.getBoundingClientRect().width;
        const at = (side) => Math.round(parseFloat(frost.style[side]) * ratio);
        const under = field
          .getContext('2d')
          .getImageData(at('left'), at('top'), at('width'), at('height')).data;
        const blurred = frost.getContext('2d').getImageData(0, 0, frost.width, frost.height).data;
        return { frame: mean(under), frost: mean(blurred) };
      });
    const agree = ({ frame, frost }) => frame.every((v, c) => Math.abs(v - frost[c]) <= 4);
    const dark = await means();
    assert.ok(agree(dark), `dark: ${JSON.stringify(dark)}`);
    await page.click(".titlebar-button[data-action='theme']");
    // The light frame is drawn: its part under the frost is another colour.
    await page.waitForFunction((before) => {
      const backdrop = document.querySelector('.chat-home .deep-space-background');
      const frost = document.querySelector('.chat-home .still-frost canvas');
      const field = backdrop.querySelector('canvas');
      const ratio = field.width / backdrop.getBoundingClientRect().width;
      const at = (side) => Math.round(parseFloat(frost.style[side]) * ratio);
      const data = field.getContext('2d').getImageData(at('left'), at('top'), 1, at('height')).data;
      let alpha = 0;
      for (let i = 3; i < data.length; i += 4) alpha += data[i];
      return (
        document.documentElement.dataset.theme === 'light' &&
        Math.abs(alpha / (data.length / 4) - before) > 8
      );
    }, dark.frame[3]);
    await animationFrames(page, 2);
    const light = await means();
    assert.ok(Math.abs(light.frame[3] - dark.frame[3]) > 8, JSON.stringify({ dark, light }));
    assert.ok(agree(light), `light: ${JSON.stringify(light)}, dark ${JSON.stringify(dark)}`);
    await assertClean(problems);
    await page.close();
  });

  // A key must not wait behind a transition: a transition of a composited property makes the view
  // composite and leave compositing again, which holds the page thread for tens of milliseconds.
  it('starts no transition when the first character turns the send button on, or the last off', async () => {
    const { page, problems } = await openModelPage(harness, {
      config: ollamaConfig(harness.fake.origin),
    });
    const send = page.locator('.chat-home .chat-send');
    await send.waitFor();
    await page.evaluate(() => {
      window.__transitions = [];
      document.addEventListener(
        'transitionrun',
        (e) =>
          window.__transitions.push(`${e.target.className}${e.pseudoElement} ${e.propertyName}`),
        true,
      );
    });
    const transitions = async () => {
      await animationFrames(page, 3);
      return page.evaluate(() => window.__transitions.splice(0));
    };
    await page.locator('.chat-home .chat-input').focus();
    assert.equal(await send.isDisabled(), true);
    const disabledLook = await send.evaluate((b) => getComputedStyle(b).filter);
    await page.keyboard.type('问');
    assert.equal(await send.isDisabled(), false);
    assert.deepEqual(await transitions(), [], 'after the first character');
    await page.keyboard.press('Backspace');
    assert.equal(await send.isDisabled(), true);
    assert.deepEqual(await transitions(), [], 'after the last character went');
    assert.equal(disabledLook, 'none', 'the disabled look is no filter');
    // The pointer's own motion stays: the enabled button under the pointer lifts and brightens
    // over time, and its sheen moves.
    await page.keyboard.type('问');
    await send.hover();
    const hovered = await transitions();
    for (const moved of ['transform', 'filter', '::after transform']) {
      assert.ok(
        hovered.includes(`chat-send ai-action-button${moved.startsWith(':') ? '' : ' '}${moved}`),
        `${moved}: ${hovered.join(', ')}`,
      );
    }
    await assertClean(problems);
    await page.close();
  });

  it('draws one still frame under reduced motion', async () => {
    const { page, problems } = await openModelPage(harness, {
      config: ollamaConfig(harness.fake.origin),
      viewport: { width: 900, height: 600 },
      reducedMotion: 'reduce',
    });
    const field = page.locator('.deep-space-background');
    // The field's code arrives after the first frame; wait until it has drawn.
    await page.locator('.deep-space-background:not([data-field="loading"])').waitFor();
    assert.equal(await field.getAttribute('data-field'), 'still');
    assert.equal(await field.locator('canvas').count(), 1);
    await animationFrames(page, 2);
    const first = await field.screenshot();
    await page.mouse.move(100, 100);
    await page.mouse.move(700, 500);
    // A moving field would have drawn a new frame by now.
    await animationFrames(page, 60);
    const second = await field.screenshot();
    assert.ok(first.equals(second), 'the two screenshots differ');
    await assertClean(problems);
    await page.close();
  });
});
