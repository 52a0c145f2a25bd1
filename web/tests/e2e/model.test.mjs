import assert from 'node:assert/strict';
import { after, before, describe } from 'node:test';
import { it } from './boundedTest.mjs';
import { startFakeModelServer } from '../fakes/fakeModelServer.mjs';
import {
  ask,
  assertClean,
  openModelPage,
  PROBE_PATH,
  startModelHarness,
  storedText,
} from './modelHarness.mjs';

let harness;

before(async () => {
  harness = await startModelHarness();
});

after(async () => {
  await harness?.close();
});

const ollamaConfig = (baseUrl, extra = {}) => ({
  llmConfig: { provider: 'ollama', baseUrl, model: 'fake-small' },
  providerConfigs: { ollama: { baseUrl, model: 'fake-small' } },
  fallbacks: [],
  theme: 'dark',
  ...extra,
});

const requestsTo = (path) => harness.fake.requests.filter((r) => r.path === path);

async function openSettings(page) {
  await page.click('.titlebar-button[data-action="settings"]');
  await page.locator('.settings-panel').waitFor();
}

/** Types a key into the model tab and saves it; waits for the answer line. */
async function saveKey(page, key) {
  await page.fill('.settings-key-area input', key);
  await page.click('.settings-key-save');
  await page.locator('.settings-key-stored').waitFor();
}

describe('settings dialog against the fake model server', () => {
  it('lists the local server\'s models with "Test connection"', async () => {
    harness.fake.clear();
    const { page, problems } = await openModelPage(harness, {
      config: ollamaConfig(harness.fake.origin),
    });
    await openSettings(page);
    await page.click('.settings-test');
    await page.waitForFunction(
      () => document.querySelectorAll('.settings-model option').length === 2,
    );
    assert.deepEqual(await page.locator('.settings-model option').allInnerTexts(), [
      'fake-small',
      'fake-large',
    ]);
    const [tags] = requestsTo('/api/tags');
    assert.equal(tags.headers.origin, harness.server.origin);
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('quorvel-config')));
    assert.deepEqual(stored.state.providerConfigs.ollama.models, ['fake-small', 'fake-large']);
    await assertClean(problems);
    await page.close();
  });

  it('saves a key through the command layer and lists an OpenAI-compatible base with it', async () => {
    harness.fake.clear();
    const { page, problems } = await openModelPage(harness, {
      config: ollamaConfig(harness.fake.origin),
    });
    await openSettings(page);
    await page.selectOption('.settings-provider', 'custom');
    await page.fill('.settings-base-url', `${harness.fake.origin}/v1/`);
    await saveKey(page, '  sk-custom-secret  ');
    assert.equal(await page.locator('.settings-key-message').innerText(), '连接成功');
    await page.click('.settings-test');
    await page.waitForFunction(
      () => document.querySelectorAll('.settings-model option').length >= 2,
    );
    const [models] = requestsTo('/v1/models');
    assert.equal(models.headers.authorization, 'Bearer sk-custom-secret');
    const status = await harness.relay.call('llm_key_status', { provider: 'custom' });
    assert.deepEqual(status, { ok: true, value: true });
    assert.doesNotMatch(await storedText(page), /sk-custom-secret/);
    assert.doesNotMatch(await page.content(), /sk-custom-secret/);
    await assertClean(problems);
    await page.close();
  });

  it('lists Copilot models through the token exchange', async () => {
    harness.fake.clear();
    const { page } = await openModelPage(harness, { path: PROBE_PATH });
    const names = await page.evaluate(() => window.__probe.listModels('copilot', '', 'gho_fake'));
    assert.deepEqual(names.slice(0, 3), ['fake-small', 'fake-large', 'gpt-4o']);
    assert.equal(names.length, 27);
    const [exchange] = requestsTo('/copilot_internal/v2/token');
    assert.equal(exchange.headers.authorization, 'token gho_fake');
    const [list] = requestsTo('/copilot/models');
    assert.equal(list.headers.authorization, 'Bearer fake-copilot-token');
    await page.close();
  });
});

describe('model client against the fake model server', () => {
  it('streams a local-model answer and falls back past a 500', async () => {
    harness.fake.clear();
    harness.fake.script('broken', { status: 500 });
    harness.fake.script('fake-small', { reply: '本地模型的回答 ✓' });
    const { page, problems } = await openModelPage(harness, {
      path: PROBE_PATH,
      config: ollamaConfig(harness.fake.origin, {
        providerConfigs: { ollama: { baseUrl: `${harness.fake.origin}/v1`, model: 'broken' } },
        fallbacks: [{ provider: 'ollama', model: 'fake-small' }],
      }),
    });
    const answer = await ask(page, [{ role: 'user', content: '你好' }], '简短');
    assert.equal(answer.error, undefined);
    assert.equal(answer.items.map((i) => i.content).join(''), '本地模型的回答 ✓');
    assert.deepEqual(answer.items.at(-1), { content: '', done: true });
    assert.deepEqual(
      requestsTo('/api/chat').map((r) => r.body.model),
      ['broken', 'fake-small'],
    );
    assert.deepEqual(requestsTo('/api/chat')[0].body.messages, [
      { role: 'system', content: '简短' },
      { role: 'user', content: '你好' },
    ]);
    // The failed model cools down: the next question goes straight to the fallback.
    await ask(page, [{ role: 'user', content: 'again' }]);
    assert.deepEqual(
      requestsTo('/api/chat').map((r) => r.body.model),
      ['broken', 'fake-small', 'fake-small'],
    );
    await assertClean(problems, [/status of 500/]);
    await page.close();
  });

  it('calls the messages API at its build-time address with its headers', async () => {
    harness.fake.clear();
    harness.fake.script('claude-fake', { reply: 'messages answer' });
    const { page } = await openModelPage(harness, {
      path: PROBE_PATH,
      config: {
        llmConfig: { provider: 'anthropic', baseUrl: '', model: 'claude-fake' },
        providerConfigs: { anthropic: { model: 'claude-fake' } },
        fallbacks: [],
        theme: 'dark',
      },
    });
    await openSettings(page);
    await saveKey(page, 'sk-ant-fake');
    await page.click('.settings-save');
    const answer = await ask(page, [
      { role: 'system', content: 'rule' },
      { role: 'user', content: 'q' },
    ]);
    assert.equal(answer.items.map((i) => i.content).join(''), 'messages answer');
    const [call] = requestsTo('/v1/messages');
    assert.equal(call.headers['x-api-key'], 'sk-ant-fake');
    assert.equal(call.headers['anthropic-version'], '2023-06-01');
    assert.deepEqual(call.body, {
      model: 'claude-fake',
      messages: [{ role: 'user', content: 'q' }],
      system: 'rule',
      stream: true,
      max_tokens: 4096,
    });
    assert.doesNotMatch(await storedText(page), /sk-ant-fake/);
    await page.close();
  });

  it('embeds a text with the local server', async () => {
    harness.fake.clear();
    const { page } = await openModelPage(harness, { path: PROBE_PATH });
    const vector = await page.evaluate(
      (base) => window.__probe.embed('文本', { baseUrl: `${base}/v1`, model: 'bge-fake' }),
      harness.fake.origin,
    );
    assert.deepEqual(vector, [0.25, 0.5, 0.75]);
    assert.deepEqual(requestsTo('/api/embed')[0].body, { model: 'bge-fake', input: '文本' });
    await page.close();
  });

  it("is refused by a server that does not answer the UI's origin", async () => {
    const strict = await startFakeModelServer({ idleMs: 30_000 });
    try {
      const { page } = await openModelPage(harness, {
        path: PROBE_PATH,
        config: ollamaConfig(strict.origin),
      });
      const answer = await ask(page, [{ role: 'user', content: 'q' }]);
      assert.deepEqual(answer.items, []);
      assert.match(answer.error, /fetch/i);
      await page.close();
    } finally {
      await strict.close();
    }
  });
});

describe('relayed providers (llm_stream)', () => {
  it('sends a key saved in the dialog as a bearer header and falls back past a 500', async () => {
    harness.fake.clear();
    harness.fake.script('primary-down', { status: 500 });
    harness.fake.script('backup', { reasoning: '先想', reply: '来自备用模型' });
    const { page, problems } = await openModelPage(harness, {
      path: PROBE_PATH,
      config: {
        llmConfig: { provider: 'openai', baseUrl: '', model: 'primary-down' },
        providerConfigs: {
          openai: { baseUrl: `${harness.fake.origin}/v1`, model: 'primary-down' },
        },
        fallbacks: [{ provider: 'openai', model: 'backup' }],
        theme: 'dark',
      },
    });
    await openSettings(page);
    await saveKey(page, 'sk-relay-secret');
    await page.click('.settings-cancel');
    const answer = await ask(page, [{ role: 'user', content: 'q' }]);
    assert.equal(answer.error, undefined);
    // The fallback's first piece, as the chosen model's would be: no word of who answered.
    assert.deepEqual(answer.items[0], { content: '', reasoning: '先想', done: false });
    assert.equal(answer.items.map((i) => i.content).join(''), '来自备用模型');
    const calls = requestsTo('/v1/chat/completions');
    assert.deepEqual(
      calls.map((c) => c.body.model),
      ['primary-down', 'backup'],
    );
    for (const call of calls) assert.equal(call.headers.authorization, 'Bearer sk-relay-secret');
    assert.equal(calls[0].body.stream, true);
    assert.doesNotMatch(await storedText(page), /sk-relay-secret/);
    await assertClean(problems);
    await page.close();
  });

  it("reports the relay's failure text when every candidate fails", async () => {
    harness.fake.clear();
    harness.fake.script('*', { status: 500 });
    await harness.relay.call('llm_clear_key', { provider: 'custom' });
    const { page } = await openModelPage(harness, {
      path: PROBE_PATH,
      config: {
        llmConfig: { provider: 'custom', baseUrl: '', model: 'm' },
        providerConfigs: {
          custom: { baseUrl: `${harness.fake.origin}/v1/chat/completions`, model: 'm' },
        },
        fallbacks: [],
        theme: 'dark',
      },
    });
    const answer = await ask(page, [{ role: 'user', content: 'q' }]);
    assert.match(answer.error, /^HTTP 500 Internal Server Error: /);
    assert.equal(requestsTo('/v1/chat/completions')[0].headers.authorization, undefined);
    await page.close();
  });
});
