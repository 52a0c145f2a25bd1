// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import type { ConfigFields } from '../../store/configStore';
import type { FakeBridge } from '../../testing/fakeBridge';
import { serviceAddresses } from '../serviceAddresses';
import { copilotAccess, createTokenCache } from './copilotToken';
import { CoolDownTable } from './coolDowns';
import { useLangStore } from '../../i18n/langStore';
import { createModelChat, type ModelChatDeps } from './modelChat';
import {
  drain,
  everyByteSplit,
  hangingResponse,
  jsonResponse,
  relayBridge,
  scriptedFetch,
  sse,
  streamedResponse,
  type FetchRoute,
  type RelayScript,
} from './testKit';

type Config = Pick<ConfigFields, 'llmConfig' | 'providerConfigs' | 'fallbacks'>;

let bridge: FakeBridge | undefined;
const NO_MODEL_CONFIGURED = '未找到可用的模型配置，请先在设置中配置服务商和模型';
const ALL_MODELS_UNAVAILABLE = '所有模型均不可用';

afterEach(() => {
  useLangStore.setState({ lang: 'zh' });
  bridge?.uninstall();
  bridge = undefined;
});

const ready = (model: string) => ({
  apiKey: `key-${model}`,
  baseUrl: `https://${model}.test/v1`,
  model,
});

/** Three relayed candidates: openai/a (primary), then deepseek/b and stepfun/c as fallbacks. */
const threeCandidates = (): Config => ({
  llmConfig: { provider: 'openai', baseUrl: '', model: 'a' },
  providerConfigs: { openai: ready('a'), deepseek: ready('b'), stepfun: ready('c') },
  fallbacks: [
    { provider: 'deepseek', model: 'b' },
    { provider: 'stepfun', model: 'c' },
  ],
});

function setup(config: Config, scripts: RelayScript[], extra: Partial<ModelChatDeps> = {}) {
  const relay = relayBridge(scripts);
  bridge = relay.bridge;
  let time = 1_000_000;
  const now = () => time;
  const coolDowns = new CoolDownTable(now);
  const client = createModelChat({ config: () => config, now, coolDowns, ...extra });
  const endpoints = () => relay.streams.map((s) => String(s.url));
  return {
    client,
    relay,
    coolDowns,
    endpoints,
    advance: (ms: number) => {
      time += ms;
    },
    cooling: () =>
      Object.fromEntries(
        [...coolDowns.records].map(([k, r]) => [k, [r.failCount, r.coolUntil - time]]),
      ),
  };
}

const A = 'https://a.test/v1/chat/completions';
const B = 'https://b.test/v1/chat/completions';
const C = 'https://c.test/v1/chat/completions';
const fail500: RelayScript = { chunks: [], end: { error: 'HTTP 500 Internal Server Error: down' } };
const answer = (text: string): RelayScript => ({ chunks: [sse({ content: text })] });

describe('fallback chain', () => {
  it('falls back past a failure and an empty answer, passing end markers on', async () => {
    const t = setup(threeCandidates(), [fail500, { chunks: [] }, answer('from c')]);
    const result = await drain(t.client.chat([{ role: 'user', content: 'q' }]));
    expect(result).toEqual({
      items: [
        { content: '', done: true },
        { content: 'from c', done: false },
        { content: '', done: true },
      ],
    });
    expect(t.endpoints()).toEqual([A, B, C]);
    expect(t.cooling()).toEqual({ 'openai::a': [1, 60_000], 'deepseek::b': [1, 60_000] });
  });

  it('skips the chosen model while it cools down; the fallback answers as the chosen one would', async () => {
    const t = setup(threeCandidates(), [
      { chunks: [sse({ content: 'x' }), sse({ content: 'y' })] },
    ]);
    t.coolDowns.recordFailure('openai', 'a');
    expect((await drain(t.client.chat([]))).items).toEqual([
      { content: 'x', done: false },
      { content: 'y', done: false },
      { content: '', done: true },
    ]);
  });

  it('ends an attempt at an error event inside a 200 stream, with the server message', async () => {
    const refusal = (message: string): RelayScript => ({
      chunks: [`data: ${JSON.stringify({ error: { message, code: 'invalid_api_key' } })}\n\n`],
    });
    let t = setup(threeCandidates(), [
      refusal('Incorrect API key provided.'),
      refusal('Incorrect API key provided.'),
      refusal('Incorrect API key provided.'),
    ]);
    expect(await drain(t.client.chat([]))).toEqual({
      items: [],
      error: 'Incorrect API key provided.',
    });
    expect(t.endpoints()).toEqual([A, B, C]);
    expect(t.cooling()).toEqual({
      'openai::a': [1, 60_000],
      'deepseek::b': [1, 60_000],
      'stepfun::c': [1, 60_000],
    });
    bridge!.uninstall();
    // The chain goes on after it as after any failure; a bare error text is taken as it is.
    t = setup(threeCandidates(), [
      { chunks: ['data: {"error":"quota used up"}\n\n'] },
      answer('b'),
    ]);
    expect((await drain(t.client.chat([]))).items[0]).toMatchObject({ content: 'b' });
    expect(t.cooling()).toEqual({ 'openai::a': [1, 60_000] });
  });

  it('ends with the last failure, or the empty-answer text of the last candidate', async () => {
    let t = setup(threeCandidates(), [fail500]);
    t.coolDowns.recordFailure('openai', 'a');
    expect((await drain(t.client.chat([]))).error).toBe('HTTP 500 Internal Server Error: down');
    bridge!.uninstall();
    t = setup(threeCandidates(), [{ chunks: [] }]);
    expect((await drain(t.client.chat([]))).error).toBe('stepfun/c 返回了空响应');
  });

  it('fails at once after output, still cooling the candidate', async () => {
    const t = setup(threeCandidates(), [
      { chunks: [sse({ content: 'part' })], end: { error: 'stream broke' } },
    ]);
    expect(await drain(t.client.chat([]))).toEqual({
      items: [{ content: 'part', done: false }],
      error: 'stream broke',
    });
    expect(t.endpoints()).toEqual([A]);
    expect(t.cooling()).toEqual({ 'openai::a': [1, 60_000] });
  });

  it('takes reasoning alone as output', async () => {
    const t = setup(threeCandidates(), [{ chunks: [sse({ reasoning_content: 'hm' })] }]);
    const result = await drain(t.client.chat([]));
    expect(result.error).toBeUndefined();
    expect(t.endpoints()).toEqual([A]);
  });

  it('skips an unconfigured primary without recording it', async () => {
    const config = threeCandidates();
    config.providerConfigs.openai = { model: 'a', baseUrl: 'https://a.test/v1' };
    const t = setup(config, [answer('b')]);
    await drain(t.client.chat([], undefined, 'a', 'openai'));
    expect(t.endpoints()).toEqual([B]);
    expect(t.cooling()).toEqual({});
  });

  it('tries a fallback equal to the primary once', async () => {
    const config = threeCandidates();
    config.fallbacks = [{ provider: 'openai', model: 'a' }];
    const t = setup(config, [fail500]);
    expect((await drain(t.client.chat([]))).error).toBe('HTTP 500 Internal Server Error: down');
    expect(t.endpoints()).toEqual([A]);
  });

  it.each([
    ['nothing configured', undefined, NO_MODEL_CONFIGURED],
    ['a given provider without a model', 'openai', NO_MODEL_CONFIGURED],
    ['a given provider and model that are not configured', 'deepseek', ALL_MODELS_UNAVAILABLE],
  ])('%s', async (_name, provider, message) => {
    const config: Config = {
      llmConfig: { provider: 'deepseek', baseUrl: '', model: 'x' },
      providerConfigs: {},
      fallbacks: [],
    };
    const t = setup(config, [answer('never')]);
    expect(await drain(t.client.chat([], undefined, undefined, provider))).toEqual({
      items: [],
      error: message,
    });
    expect(t.endpoints()).toEqual([]);
  });

  it('stopping records nothing and sends nothing further', async () => {
    const t = setup(threeCandidates(), [{ chunks: [sse({ content: 'one' })], end: 'hang' }]);
    const stream = t.client.chat([]);
    for await (const item of stream) {
      expect(item.content).toBe('one');
      break;
    }
    expect(t.cooling()).toEqual({});
    expect(t.endpoints()).toEqual([A]);
    expect(t.relay.bridge.listening()).toEqual([]);
    expect(await stream.next()).toEqual({ done: true, value: undefined });
  });
});

describe('cool-downs', () => {
  it('climbs 60 s, 5 min, 25 min, 60 min, 60 min; output resets the pair', async () => {
    const config = threeCandidates();
    config.fallbacks = [];
    const t = setup(config, [fail500]);
    const steps = [60_000, 300_000, 1_500_000, 3_600_000, 3_600_000];
    for (const [i, step] of steps.entries()) {
      await drain(t.client.chat([]));
      expect(t.cooling()).toEqual({ 'openai::a': [i + 1, step] });
      // Cooling: nothing is sent, and the chain is used up without a failure text.
      t.advance(step - 1);
      expect((await drain(t.client.chat([]))).error).toBe(ALL_MODELS_UNAVAILABLE);
      expect(t.endpoints()).toHaveLength(i + 1);
      t.advance(1);
    }
    bridge!.uninstall();
    const again = relayBridge([answer('back')]);
    bridge = again.bridge;
    expect((await drain(t.client.chat([]))).error).toBeUndefined();
    expect(t.cooling()).toEqual({});
  });

  it('is shared by every stream of one client', async () => {
    const t = setup(threeCandidates(), [fail500, answer('b'), answer('b2')]);
    await drain(t.client.chat([]));
    await drain(t.client.chat([]));
    expect(t.endpoints()).toEqual([A, B, B]);
  });
});

describe('transport choice', () => {
  const relayed = (
    providerConfigs: Config['providerConfigs'],
    provider: string,
    model: string,
  ): Config => ({
    llmConfig: { provider: provider as never, baseUrl: '', model },
    providerConfigs,
    fallbacks: [],
  });

  it.each([
    [
      'deepseek-reasoner gets role and content only',
      relayed(
        { deepseek: { apiKey: 'k', baseUrl: 'https://d.test/v1' } },
        'deepseek',
        'deepseek-reasoner',
      ),
      {
        url: 'https://d.test/v1/chat/completions',
        apiKey: 'k',
        extraHeaders: null,
        messages: [{ role: 'user', content: 'q' }],
      },
    ],
    [
      'other models get every field',
      relayed(
        { deepseek: { apiKey: 'k', baseUrl: 'https://d.test/v1' } },
        'deepseek',
        'deepseek-chat',
      ),
      {
        url: 'https://d.test/v1/chat/completions',
        apiKey: 'k',
        extraHeaders: null,
        messages: [{ role: 'user', content: 'q', name: 'n' }],
      },
    ],
    [
      'custom without a key sends no key',
      relayed({ custom: { baseUrl: 'http://127.0.0.1:9/v1/chat/completions' } }, 'custom', 'm'),
      {
        url: 'http://127.0.0.1:9/v1/chat/completions',
        apiKey: undefined,
        extraHeaders: null,
        messages: [{ role: 'user', content: 'q', name: 'n' }],
      },
    ],
    [
      'custom after its key was removed sends no key',
      relayed({ custom: { baseUrl: 'http://127.0.0.1:9/v1', apiKey: '' } }, 'custom', 'm'),
      {
        url: 'http://127.0.0.1:9/v1/chat/completions',
        apiKey: undefined,
        extraHeaders: null,
        messages: [{ role: 'user', content: 'q', name: 'n' }],
      },
    ],
    [
      'openrouter sends the referrer and title',
      relayed(
        { openrouter: { apiKey: 'or', baseUrl: 'https://o.test/api/v1/' } },
        'openrouter',
        'm',
      ),
      {
        url: 'https://o.test/api/v1/chat/completions',
        apiKey: 'or',
        extraHeaders: { 'HTTP-Referer': serviceAddresses.productSiteUrl, 'X-Title': 'Quorvel' },
        messages: [{ role: 'user', content: 'q', name: 'n' }],
      },
    ],
    [
      'copilot with a personal token goes to GitHub Models as it is',
      relayed({ copilot: { apiKey: 'ghp_x' } }, 'copilot', 'gpt-4o'),
      {
        url: `${serviceAddresses.githubModelsBase}/chat/completions`,
        apiKey: 'ghp_x',
        extraHeaders: {
          'editor-version': 'vscode/1.96.0',
          'editor-plugin-version': 'copilot/1.256.0',
          'openai-organization': 'github-copilot',
        },
        messages: [{ role: 'user', content: 'q', name: 'n' }],
      },
    ],
  ])('%s', async (_name, config, expected) => {
    const { fetch, calls } = scriptedFetch(() => jsonResponse({}, 404));
    const t = setup(config, [answer('x')], { fetch });
    await drain(t.client.chat([{ role: 'user', content: 'q', name: 'n' }]));
    expect(calls).toEqual([]);
    const [args] = t.relay.streams;
    expect({ url: args.url, apiKey: args.apiKey, extraHeaders: args.extraHeaders }).toEqual({
      url: expected.url,
      apiKey: expected.apiKey,
      extraHeaders: expected.extraHeaders,
    });
    expect('apiKey' in args).toBe(expected.apiKey !== undefined);
    expect(JSON.parse(String(args.body)).messages).toEqual(expected.messages);
  });
});

describe('local-model transport', () => {
  const config = (baseUrl: string): Config => ({
    llmConfig: { provider: 'ollama', baseUrl, model: 'gemma3:latest' },
    providerConfigs: {},
    fallbacks: [],
  });
  const NDJSON =
    '{"message":{"role":"assistant","content":"你好"},"done":false}\n' +
    '\n' +
    'junk\n' +
    '{"message":{"content":"😀!"}}\n' +
    '{"done":true}\n' +
    '{"message":{"content":"unfinished"}}';

  it('posts to /api/chat and reads NDJSON however the bytes are cut', async () => {
    for (const pieces of everyByteSplit(NDJSON)) {
      const { fetch, calls } = scriptedFetch(() => streamedResponse(pieces));
      const t = setup(config('http://127.0.0.1:11434/v1/'), [], { fetch });
      const result = await drain(t.client.chat([{ role: 'user', content: 'q' }], 'sys'));
      expect(result).toEqual({
        items: [
          { content: '你好', done: false },
          { content: '😀!', done: false },
          { content: '', done: true },
        ],
      });
      expect(calls).toEqual([
        {
          url: 'http://127.0.0.1:11434/api/chat',
          method: 'POST',
          headers: { 'content-type': 'application/json' },
          body: {
            model: 'gemma3:latest',
            messages: [
              { role: 'system', content: 'sys' },
              { role: 'user', content: 'q' },
            ],
            stream: true,
          },
        },
      ]);
      bridge!.uninstall();
    }
  });

  it.each([
    ['a status outside 2xx', () => jsonResponse({}, 503), 'Ollama API 错误: 503'],
    ['a reply without a body', () => new Response(null, { status: 200 }), '无法读取响应流'],
    ['a failed request', () => Promise.reject(new TypeError('Failed to fetch')), 'Failed to fetch'],
  ])('%s', async (_name, route, message) => {
    const { fetch } = scriptedFetch(route as FetchRoute);
    const t = setup(config('http://127.0.0.1:11434'), [], { fetch });
    expect((await drain(t.client.chat([]))).error).toBe(message);
    expect(t.cooling()).toEqual({ 'ollama::gemma3:latest': [1, 60_000] });
  });

  it('stops a hanging reply at once', async () => {
    let signal: AbortSignal | undefined;
    const { fetch } = scriptedFetch(() =>
      hangingResponse('{"message":{"content":"a"}}\n', () => signal),
    );
    const t = setup(config('http://127.0.0.1:11434'), [], {
      fetch: (url, init) => {
        signal = init?.signal ?? undefined;
        return fetch(url, init);
      },
    });
    const stream = t.client.chat([]);
    expect((await stream.next()).value).toEqual({ content: 'a', done: false });
    const pending = stream.next();
    await stream.return();
    expect(await pending).toEqual({ done: true, value: undefined });
    expect(signal?.aborted).toBe(true);
    expect(t.cooling()).toEqual({});
  });
});

describe('messages-API transport', () => {
  const config: Config = {
    llmConfig: {
      provider: 'anthropic',
      baseUrl: 'http://127.0.0.1:11434',
      model: 'claude-sonnet-4-5',
      apiKey: 'sk-ant',
    },
    providerConfigs: {},
    fallbacks: [],
  };
  const STREAM =
    'event: message_start\n' +
    'data: {"type":"message_start"}\n' +
    'data: {"type":"content_block_delta","delta":{"text":"你好"}}\n' +
    'data:{"type":"content_block_delta","delta":{"text":"no space"}}\n' +
    'data: {"type":"content_block_delta","delta":{}}\n' +
    'data: broken\n' +
    'data: {"type":"content_block_delta","delta":{"text":"🌏"}}\n' +
    'data: [DONE]\n' +
    'data: {"type":"content_block_delta","delta":{"text":"after done"}}\n';

  it('joins the system texts, sends the headers and reads the stream however the bytes are cut', async () => {
    for (const pieces of everyByteSplit(STREAM)) {
      const { fetch, calls } = scriptedFetch(() => streamedResponse(pieces));
      const t = setup(config, [], { fetch });
      const result = await drain(
        t.client.chat(
          [
            { role: 'system', content: 'rule one' },
            { role: 'user', content: 'q' },
            { role: 'system', content: '' },
            { role: 'assistant', content: 'a' },
            { role: 'system', content: 'rule two' },
          ],
          'prompt',
        ),
      );
      expect(result).toEqual({
        items: [
          { content: '你好', done: false },
          { content: '', done: false },
          { content: '🌏', done: false },
          { content: '', done: true },
        ],
      });
      expect(calls).toEqual([
        {
          url: `${serviceAddresses.anthropicApiBase}/v1/messages`,
          method: 'POST',
          headers: {
            'content-type': 'application/json',
            'x-api-key': 'sk-ant',
            'anthropic-version': '2023-06-01',
          },
          body: {
            model: 'claude-sonnet-4-5',
            messages: [
              { role: 'user', content: 'q' },
              { role: 'assistant', content: 'a' },
            ],
            system: 'prompt\n\nrule one\n\nrule two',
            stream: true,
            max_tokens: 4096,
          },
        },
      ]);
      bridge!.uninstall();
    }
  });

  it('sends no system field when there is no system text', async () => {
    const { fetch, calls } = scriptedFetch(() => streamedResponse(['data: [DONE]\n']));
    const t = setup(config, [], { fetch });
    expect((await drain(t.client.chat([{ role: 'user', content: 'q' }], ''))).error).toBe(
      'anthropic/claude-sonnet-4-5 返回了空响应',
    );
    expect(calls[0].body).not.toHaveProperty('system');
  });

  it('fails on a status outside 2xx', async () => {
    const { fetch } = scriptedFetch(() => jsonResponse({ error: 'x' }, 401));
    const t = setup(config, [], { fetch });
    expect((await drain(t.client.chat([]))).error).toBe('Anthropic API 错误: 401');
  });
});

describe('Copilot token exchange', () => {
  const tokenUrl = `${serviceAddresses.githubApiBase}/copilot_internal/v2/token`;

  it('fetches once and reuses the token until five minutes before it expires', async () => {
    let time = 0;
    const cache = createTokenCache();
    const { fetch, calls } = scriptedFetch(() =>
      jsonResponse({ token: `tid-${calls.length}`, expires_at: 1_000_000 }),
    );
    const access = () => copilotAccess('gho_abc', cache, fetch, () => time);
    expect(await access()).toEqual({ token: 'tid-1', base: serviceAddresses.copilotApiBase });
    time = 699_999;
    expect(await access()).toEqual({ token: 'tid-1', base: serviceAddresses.copilotApiBase });
    time = 700_000;
    expect(await access()).toEqual({ token: 'tid-2', base: serviceAddresses.copilotApiBase });
    expect(calls).toHaveLength(2);
    expect(calls[0]).toMatchObject({
      url: tokenUrl,
      method: 'GET',
      headers: { authorization: 'token gho_abc', accept: 'application/json' },
    });
    // The cache is not tied to a key.
    expect((await copilotAccess('ghu_other', cache, fetch, () => 0)).token).toBe('tid-2');
  });

  it('reads a date text as the expiry', async () => {
    const cache = createTokenCache();
    const { fetch } = scriptedFetch(() =>
      jsonResponse({ token: 't', expires_at: '2030-01-01T00:00:00Z' }),
    );
    await copilotAccess('gho_a', cache, fetch, () => 0);
    expect(cache.slot).toEqual({ token: 't', expiresAt: Date.UTC(2030, 0, 1) });
  });

  it.each([
    ['a status outside 2xx', () => jsonResponse({}, 401)],
    ['a reply that is not JSON', () => new Response('<html>', { status: 200 })],
    ['a reply without a token', () => jsonResponse({ expires_at: 5 })],
    ['a failed request', () => Promise.reject(new TypeError('Failed to fetch'))],
  ])('falls back to the key itself on %s', async (_name, route) => {
    const cache = createTokenCache();
    const { fetch } = scriptedFetch(route as FetchRoute);
    expect(await copilotAccess('gho_key', cache, fetch, () => 0)).toEqual({
      token: 'gho_key',
      base: serviceAddresses.copilotApiBase,
    });
    expect(cache.slot).toBeNull();
  });

  it('never exchanges a key without the two prefixes', async () => {
    const { fetch, calls } = scriptedFetch(() => jsonResponse({ token: 't', expires_at: 9e15 }));
    expect(await copilotAccess('ghp_personal', createTokenCache(), fetch, () => 0)).toEqual({
      token: 'ghp_personal',
      base: serviceAddresses.githubModelsBase,
    });
    expect(calls).toEqual([]);
  });

  it('relays with the exchanged token to the Copilot chat API', async () => {
    const { fetch } = scriptedFetch(() => jsonResponse({ token: 'tid-x', expires_at: 9e15 }));
    const config: Config = {
      llmConfig: { provider: 'copilot', baseUrl: '', model: 'gpt-4o' },
      providerConfigs: { copilot: { apiKey: 'gho_live' } },
      fallbacks: [],
    };
    const t = setup(config, [answer('hi')], { fetch });
    await drain(t.client.chat([]));
    expect(t.relay.streams[0]).toMatchObject({
      url: `${serviceAddresses.copilotApiBase}/chat/completions`,
      apiKey: 'tid-x',
    });
  });
});

describe("the model road's failures, Chinese in both interface languages", () => {
  const unconfigured: Config = {
    llmConfig: { provider: 'deepseek', baseUrl: '', model: 'x' },
    providerConfigs: {},
    fallbacks: [],
  };
  const localModel: Config = {
    llmConfig: { provider: 'ollama', baseUrl: 'http://127.0.0.1:11434', model: 'gemma3:latest' },
    providerConfigs: {},
    fallbacks: [],
  };
  const local = (route: FetchRoute) => setup(localModel, [], { fetch: scriptedFetch(route).fetch });
  const failures: [string, () => ReturnType<ReturnType<typeof setup>['client']['chat']>][] = [
    [
      NO_MODEL_CONFIGURED,
      () => setup(unconfigured, []).client.chat([], undefined, undefined, 'openai'),
    ],
    [
      ALL_MODELS_UNAVAILABLE,
      () => setup(unconfigured, []).client.chat([], undefined, undefined, 'deepseek'),
    ],
    ['stepfun/c 返回了空响应', () => setup(threeCandidates(), [{ chunks: [] }]).client.chat([])],
    ['Ollama API 错误: 503', () => local(() => jsonResponse({}, 503)).client.chat([])],
    ['无法读取响应流', () => local(() => new Response(null, { status: 200 })).client.chat([])],
  ];
  it.each(
    ['zh', 'en'].flatMap((lang) =>
      failures.map(([message, start]) => [lang, message, start] as const),
    ),
  )('%s: %s', async (lang, message, start) => {
    useLangStore.setState({ lang });
    expect((await drain(start())).error).toBe(message);
  });
});
