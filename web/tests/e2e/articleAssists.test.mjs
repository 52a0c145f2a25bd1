// The article page's AI assists against the fake model server: titles, keyword annotation and
// tags change the editor text or the preview; failures and late answers are handled.
import assert from 'node:assert/strict';
import { after, before, describe } from 'node:test';
import { it } from './boundedTest.mjs';
import { closeMessage, DRAFT_KEY, messageBox, previewFrame } from './articleHarness.mjs';
import { pageTurns, waitUntil } from './browser.mjs';
import { RELAYED_COMMANDS } from './invokeRelay.mjs';
import { assertClean, KEY_COMMANDS, openModelPage, startModelHarness } from './modelHarness.mjs';

let harness;

before(async () => {
  harness = await startModelHarness({ commands: new Set([...KEY_COMMANDS, ...RELAYED_COMMANDS]) });
});

after(async () => {
  await harness?.close();
});

const MODELS = ['titles-model', 'keywords-model', 'tags-model', 'slow-model', 'down-model'];
const config = (
  origin,
  providerConfigs = { ollama: { baseUrl: origin, model: MODELS[0], models: MODELS } },
) => ({
  llmConfig: { provider: 'ollama', baseUrl: origin, model: MODELS[0] },
  providerConfigs,
});

const editor = (page) => page.locator('.article-markdown');
const chatRequests = () => harness.fake.requests.filter((r) => r.path === '/api/chat');

/** The app on the article page with `text` typed into the editor, the keyword tab shown. */
async function openAssists({ text, lang = 'zh', providerConfigs } = {}) {
  const opened = await openModelPage(harness, {
    config: config(harness.fake.origin, providerConfigs),
    lang,
  });
  const { page } = opened;
  await page.click('.page-rail-button[data-page="gzh"]');
  await page.locator('.article-page').waitFor();
  if (text !== undefined) await editor(page).fill(text);
  await page.click('[data-tab="keyword"]');
  return opened;
}

/** Chooses `model` in the picker opened by the `index`-th model button. */
async function chooseModel(page, model, index = 0) {
  await page.locator('[data-action="chooseModel"]').nth(index).click();
  const picker = page.locator('.annotation-model-picker');
  await picker.locator(`[data-provider="ollama"] [data-model="${model}"]`).click();
  await picker.waitFor({ state: 'detached' });
}

async function editorText(page) {
  await page.click('[data-tab="markdown"]');
  const text = await editor(page).inputValue();
  await page.click('[data-tab="keyword"]');
  return text;
}

describe('article assists against the fake model server', () => {
  it('ranks titles, shows them as text, and applies one as the main heading', async () => {
    harness.fake.clear();
    const titles = [
      { title: '深度学习的三个误区与纠正方法', style: '稳健准确型', reason: '直接给出结论' },
      { title: '<img src=x onerror=alert(1)>别再这样学', style: '网感点击型', reason: '反差' },
      { title: '短', style: '', reason: '' },
    ];
    harness.fake.script('titles-model', {
      reply: `好的：\n\`\`\`json\n${JSON.stringify({ titles })}\n\`\`\``,
    });
    const { page, problems } = await openAssists({ text: '导语\n\n# 旧标题\n\n正文讲深度学习。' });

    const picker = page.locator('[data-action="chooseModel"]').first();
    await picker.click();
    const panel = page.locator('.annotation-model-picker');
    assert.equal(
      await panel.locator('[data-provider="ollama"] > div').first().innerText(),
      'OLLAMA',
    );
    assert.equal(await panel.locator('[aria-pressed="true"]').innerText(), 'titles-model');
    await panel.click({ position: { x: 5, y: 5 } });
    await panel.waitFor({ state: 'detached' });
    await chooseModel(page, 'titles-model');
    assert.equal(
      await page.locator('.assist-model-name').getAttribute('title'),
      'ollama / titles-model',
    );

    await page.click('[data-action="generateTitles"]');
    const cards = page.locator('.title-candidate');
    await cards.nth(1).waitFor();
    assert.equal(await cards.count(), 2);
    assert.equal(await cards.nth(0).locator('.title-candidate-title').innerText(), titles[0].title);
    assert.match(await cards.nth(0).innerText(), /主推/);
    assert.match(await cards.nth(1).innerText(), /网感点击型/);
    // The reply is text on the page, never markup.
    assert.equal(await cards.nth(1).locator('.title-candidate-title').innerText(), titles[1].title);
    assert.equal(await page.locator('.title-candidate img').count(), 0);

    const [request] = chatRequests();
    assert.equal(request.body.model, 'titles-model');
    assert.match(request.body.messages[0].content, /^你是公众号标题策略师。/);
    assert.deepEqual(request.body.messages[1], {
      role: 'user',
      content: '导语\n\n# 旧标题\n\n正文讲深度学习。',
    });

    await cards.nth(0).locator('[data-action="applyTitle"]').click();
    const applied = `导语\n# ${titles[0].title}\n\n正文讲深度学习。`;
    assert.equal(await editorText(page), applied);
    // The edit renders like any other.
    await page.waitForFunction(
      (markdown) =>
        window.__bridgeCalls.some(
          (c) => c.cmd === 'gzh_render' && c.args.args.markdown === markdown,
        ),
      applied,
    );
    await assertClean(problems);
    await page.close();
  });

  it("annotates the article's own spelling of a keyword and emphasises it in the preview", async () => {
    harness.fake.clear();
    harness.fake.script('keywords-model', { reply: '["deep learning", "absent phrase"]' });
    const { page, problems } = await openAssists({
      text: '# Notes\n\nWe keep learning about Deep, Learning every day.',
    });
    await chooseModel(page, 'keywords-model', 1);
    // The prompt box is editable only in the mode ai.
    assert.equal(await page.locator('.assist-extra-instruction').isDisabled(), true);
    await page.check('input[name="keyword-mode"][value="ai"]');
    await page.fill('.assist-extra-instruction', '只标注术语');
    await page.check('input[name="keyword-mode"][value="rule"]');

    // The mode ai checked above may already have rendered, with no keywords: only renders
    // after the annotation count.
    const callsBefore = await page.evaluate(() => window.__bridgeCalls.length);
    await page.click('[data-action="runAnnotation"]');
    await page.locator('.assist-keyword-result').waitFor();
    assert.equal(
      await page.locator('.assist-keyword-result').innerText(),
      '标注结果: Deep, Learning',
    );
    assert.equal(await page.locator('input[name="keyword-mode"][value="ai"]').isChecked(), true);
    assert.equal(
      await page.locator('.assist-current-model').innerText(),
      '当前模型: ollama / keywords-model',
    );
    const system = chatRequests()[0].body.messages[0].content;
    assert.equal(system.split('\n').at(-1), '用户补充要求：只标注术语');

    const annotated = await page.waitForFunction(
      (from) =>
        window.__bridgeCalls
          .slice(from)
          .find((c) => c.cmd === 'gzh_render' && c.args.args.keyword_mode === 'ai')?.args.args,
      callsBefore,
    );
    assert.deepEqual((await annotated.jsonValue()).ai_keywords, ['Deep, Learning']);
    const frame = previewFrame(page);
    const marked = frame.locator('span, strong, u, em').filter({ hasText: /^Deep, Learning$/ });
    await marked.first().waitFor();
    assert.match(await marked.first().getAttribute('style'), /border-bottom/);
    // "learning" alone, earlier in the sentence, is not marked.
    assert.equal(
      await frame
        .locator('span, strong, u, em')
        .filter({ hasText: /^learning$/ })
        .count(),
      0,
    );
    await assertClean(problems);
    await page.close();
  });

  it('writes extracted tags at the article end, keeps edits made meanwhile, and removes them by hand', async () => {
    harness.fake.clear();
    harness.fake.script('tags-model', { reply: '["#人工智能","效率工具","x"]', delayMs: 800 });
    const { page, problems } = await openAssists({ text: '# 标题\n\n正文' });
    await chooseModel(page, 'tags-model', 2);
    await page.click('[data-action="extractTags"]');
    assert.equal(await page.locator('[data-action="extractTags"]').textContent(), 'AI✦提取中…');
    assert.equal(await page.locator('[data-action="extractTags"]').isDisabled(), true);
    // The writer goes on typing while the model thinks.
    await page.click('[data-tab="markdown"]');
    await editor(page).fill('# 标题\n\n正文，又写了一句');
    await page.click('[data-tab="keyword"]');
    await page.locator('.assist-tag-list').waitFor();
    assert.equal(await page.locator('.assist-tag-list').innerText(), '# 人工智能\u3000# 效率工具');
    assert.equal(await page.locator('.assist-tag-input').inputValue(), '人工智能、效率工具');
    assert.equal(
      await editorText(page),
      '# 标题\n\n正文，又写了一句\n\n<!-- quorvel-tags:start -->\n\\#人工智能\u3000\\#效率工具\n<!-- quorvel-tags:end -->\n',
    );
    assert.equal(chatRequests()[0].body.messages[1].content, '# 标题\n\n正文');

    await page.fill('.assist-tag-input', '');
    await page.click('[data-action="updateEnd"]');
    assert.equal(await editorText(page), '# 标题\n\n正文，又写了一句');
    assert.equal(await page.locator('.assist-tag-list').count(), 0);
    await assertClean(problems);
    await page.close();
  });

  it('reports a blank article, a missing model, a failing model and a garbled reply', async () => {
    harness.fake.clear();
    harness.fake.script('down-model', { status: 500 });
    // Only a think block: nothing is left once it is cleaned.
    harness.fake.script('tags-model', { reply: '<think>想一想</think>' });
    harness.fake.script('titles-model', { reply: '抱歉，我无法按要求给出标题' });
    const { page, problems } = await openAssists({ text: '  ' });
    await page.click('[data-action="generateTitles"]');
    assert.equal(await closeMessage(page), '请先输入文章内容');

    await page.click('[data-tab="markdown"]');
    await editor(page).fill('# 标题\n\n正文');
    await page.click('[data-tab="keyword"]');
    await chooseModel(page, 'down-model');
    await page.click('[data-action="generateTitles"]');
    await messageBox(page).waitFor();
    assert.match(await closeMessage(page), /^标题生成失败: .*500/);
    await chooseModel(page, 'tags-model');
    await page.click('[data-action="extractTags"]');
    await messageBox(page).waitFor();
    assert.equal(await closeMessage(page), '模型未返回有效标签，请重试');
    await chooseModel(page, 'titles-model');
    await page.click('[data-action="generateTitles"]');
    await messageBox(page).waitFor();
    // The reply that is no JSON fails with the JSON reader's own text.
    const unread = await page.evaluate(() => {
      try {
        JSON.parse('抱歉，我无法按要求给出标题');
      } catch (error) {
        return error.message;
      }
    });
    assert.equal(await closeMessage(page), `标题生成失败: ${unread}`);
    assert.equal(await page.locator('.title-candidate').count(), 0);
    assert.equal(await editorText(page), '# 标题\n\n正文');
    await assertClean(problems, [/status of 500/]);
    await page.close();

    const bare = await openAssists({ text: '正文', lang: 'en', providerConfigs: {} });
    await bare.page.click('[data-action="runAnnotation"]');
    assert.equal(
      await closeMessage(bare.page),
      'No model is available. Configure one in Settings first',
    );
    await bare.page.locator('[data-action="chooseModel"]').first().click();
    assert.match(
      await bare.page.locator('.annotation-model-picker').innerText(),
      /No models available\. Configure one in Settings first\./,
    );
    await bare.page.click('.annotation-model-picker-close');
    assert.equal(
      await bare.page.locator('.assist-current-model').innerText(),
      'Current model: Not configured',
    );
    await assertClean(bare.problems);
    await bare.page.close();
  });

  it('drops an answer that comes after the page was left', async () => {
    harness.fake.clear();
    harness.fake.script('slow-model', { reply: '["迟到标签"]', delayMs: 1500 });
    const { page, problems } = await openAssists({ text: '# 标题\n\n正文' });
    await chooseModel(page, 'slow-model');
    const answered = [];
    // Each call ends either with its answer or aborted when the page is left.
    const ended = (request) => {
      if (new URL(request.url()).pathname === '/api/chat') answered.push(request);
    };
    page.on('requestfinished', ended);
    page.on('requestfailed', ended);
    await page.click('[data-action="extractTags"]');
    await page.click('[data-action="generateTitles"]');
    await page.click('.page-rail-button[data-page="inspiration"]');
    await page.click('.page-rail-button[data-page="gzh"]');
    await page.locator('.article-page').waitFor();
    const reopened = await editor(page).inputValue();
    // Both answers arrive while the new opening of the page is shown; the page then runs what
    // they started before it is looked at.
    await waitUntil(() => answered.length === 2, 'both late calls to end');
    await pageTurns(page);
    assert.equal(await editor(page).inputValue(), reopened);
    assert.doesNotMatch(reopened, /迟到标签/);
    assert.equal(await messageBox(page).count(), 0);
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), DRAFT_KEY), null);
    await page.click('[data-tab="keyword"]');
    assert.equal(await page.locator('.title-candidate').count(), 0);
    assert.equal(await page.locator('[data-action="extractTags"]').isDisabled(), false);
    await assertClean(problems);
    await page.close();
  });
});
