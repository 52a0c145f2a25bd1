// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CONFIG_STORAGE_KEY, createConfigStore } from './configStore';
import {
  KEY_APPLY_ORDER,
  PROVIDER_IDS,
  PROVIDERS,
  providerTable,
  type ProviderRow,
} from './providers';

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

const stored = (state: unknown, version: unknown = 0) => JSON.stringify({ state, version });

const defaults = {
  llmConfig: { provider: 'ollama', baseUrl: 'http://127.0.0.1:11434', model: 'gemma3:latest' },
  providerConfigs: {},
  fallbacks: [],
  theme: 'dark',
};

function fields(store: ReturnType<typeof createConfigStore>) {
  const { llmConfig, providerConfigs, fallbacks, theme } = store.getState();
  return { llmConfig, providerConfigs, fallbacks, theme };
}

describe('ConfigStore loading', () => {
  it.each([
    ['no entry', null, defaults],
    ['another version', stored({ theme: 'light' }, 1), defaults],
    ['invalid JSON', '{"state":', defaults],
    ['a state that is no object', stored([1]), defaults],
    [
      'a full valid entry',
      stored({
        llmConfig: { provider: 'openai', baseUrl: 'https://x/v1', model: 'gpt-4o' },
        providerConfigs: { openai: { model: 'gpt-4o' } },
        fallbacks: [{ provider: 'deepseek', model: 'deepseek-chat' }],
        theme: 'light',
      }),
      {
        llmConfig: { provider: 'openai', baseUrl: 'https://x/v1', model: 'gpt-4o' },
        providerConfigs: { openai: { model: 'gpt-4o' } },
        fallbacks: [{ provider: 'deepseek', model: 'deepseek-chat' }],
        theme: 'light',
      },
    ],
    [
      'a partial entry: the stored llmConfig replaces the default, its missing fields filled',
      stored({ llmConfig: { provider: 'deepseek' } }),
      { ...defaults, llmConfig: { ...defaults.llmConfig, provider: 'deepseek' } },
    ],
    [
      'fields of the wrong kind',
      stored({ llmConfig: 'x', providerConfigs: [], fallbacks: {}, theme: 3 }),
      defaults,
    ],
    [
      'keys written by hand',
      stored({
        llmConfig: { provider: 'openai', baseUrl: 'b', model: 'm', apiKey: 'sk-hand' },
        providerConfigs: { openai: { apiKey: 'sk-hand', model: 'm' } },
      }),
      {
        ...defaults,
        llmConfig: { provider: 'openai', baseUrl: 'b', model: 'm' },
        providerConfigs: { openai: { model: 'm' } },
      },
    ],
  ])('%s', (_name, entry, expected) => {
    if (entry !== null) localStorage.setItem(CONFIG_STORAGE_KEY, entry);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    const store = createConfigStore();
    expect(fields(store)).toEqual(expected);
    expect(setItem).not.toHaveBeenCalled();
    expect(localStorage.getItem(CONFIG_STORAGE_KEY)).toBe(entry);
  });
});

describe('ConfigStore loading skips what does not fit', () => {
  it.each([
    [
      'an unknown theme, a fallback without its fields, an unknown provider',
      { theme: 'purple', fallbacks: [{ x: 1 }], llmConfig: { provider: 'nope' } },
      defaults,
    ],
    [
      'llmConfig: fields of the wrong kind take their first-start values, the rest kept',
      {
        llmConfig: {
          provider: 'openai',
          baseUrl: 7,
          model: null,
          imageProvider: 'x',
          imageModel: 'i',
          extra: 1,
        },
      },
      {
        ...defaults,
        llmConfig: {
          provider: 'openai',
          imageModel: 'i',
          baseUrl: defaults.llmConfig.baseUrl,
          model: defaults.llmConfig.model,
        },
      },
    ],
    [
      'providerConfigs: unknown ids and records that are no object skipped',
      {
        providerConfigs: {
          nope: { model: 'a' },
          openai: 'x',
          deepseek: { model: 'b' },
          OpenAI: {},
        },
      },
      { ...defaults, providerConfigs: { deepseek: { model: 'b' } } },
    ],
    [
      'providerConfigs: fields of the wrong kind and model names that are no text skipped',
      {
        providerConfigs: {
          custom: { baseUrl: ['u'], model: 'm', models: ['a', 1, 'b', null], other: true },
          openai: { models: 'gpt-4o' },
        },
      },
      { ...defaults, providerConfigs: { custom: { model: 'm', models: ['a', 'b'] }, openai: {} } },
    ],
    [
      'fallbacks: entries with an unknown provider or no model skipped, extra fields dropped',
      {
        fallbacks: [
          { provider: 'openai', model: 'gpt-4o', note: 'x' },
          { provider: 'nope', model: 'm' },
          { provider: 'deepseek' },
          { provider: 'deepseek', model: 5 },
          'openai',
          null,
          { provider: 'custom', model: '' },
        ],
      },
      {
        ...defaults,
        fallbacks: [
          { provider: 'openai', model: 'gpt-4o' },
          { provider: 'custom', model: '' },
        ],
      },
    ],
    ['theme: another colour theme name', { theme: 'Light' }, defaults],
    [
      'unknown top-level fields',
      { lang: 'en', version: 3, theme: 'light' },
      { ...defaults, theme: 'light' },
    ],
  ])('%s', (_name, state, expected) => {
    const entry = stored(state);
    localStorage.setItem(CONFIG_STORAGE_KEY, entry);
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    const store = createConfigStore();
    expect(fields(store)).toEqual(expected);
    expect(setItem).not.toHaveBeenCalled();
    expect(localStorage.getItem(CONFIG_STORAGE_KEY)).toBe(entry);
  });

  it('takes no record from a "__proto__" field', () => {
    localStorage.setItem(
      CONFIG_STORAGE_KEY,
      '{"state":{"providerConfigs":{"__proto__":{"model":"m"}},"llmConfig":{"__proto__":{"provider":"openai"}}},"version":0}',
    );
    const { llmConfig, providerConfigs } = createConfigStore().getState();
    expect(llmConfig).toEqual(defaults.llmConfig);
    expect(Object.getPrototypeOf(llmConfig)).toBe(Object.prototype);
    expect(providerConfigs).toEqual({});
    expect(Object.getPrototypeOf(providerConfigs)).toBe(Object.prototype);
  });

  it('writes a loaded value back in the order it was stored', () => {
    localStorage.setItem(
      CONFIG_STORAGE_KEY,
      stored({
        llmConfig: { model: 'm', provider: 'custom', baseUrl: 'http://localhost:1/v1' },
        providerConfigs: { deepseek: { model: 'b' }, custom: { models: ['x'], baseUrl: 'u' } },
      }),
    );
    createConfigStore().getState().setTheme('light');
    expect(localStorage.getItem(CONFIG_STORAGE_KEY)).toBe(
      '{"state":{"llmConfig":{"model":"m","provider":"custom","baseUrl":"http://localhost:1/v1"},' +
        '"providerConfigs":{"deepseek":{"model":"b"},"custom":{"models":["x"],"baseUrl":"u"}},' +
        '"fallbacks":[],"theme":"light"},"version":0}',
    );
  });
});

describe('ConfigStore stored forms', () => {
  it.each([
    [
      'setLlmConfig merges fields and keeps the key out',
      (s: ReturnType<typeof createConfigStore>) =>
        s.getState().setLlmConfig({ model: 'qwen', apiKey: 'sk-secret' }),
      {
        ...defaults,
        llmConfig: { provider: 'ollama', baseUrl: 'http://127.0.0.1:11434', model: 'qwen' },
      },
    ],
    [
      'setProviderConfig replaces the record whole and keeps the key out',
      (s: ReturnType<typeof createConfigStore>) => {
        s.getState().setProviderConfig('openai', { baseUrl: 'https://a/v1', apiKey: 'sk-1' });
        s.getState().setProviderConfig('openai', { model: 'gpt-4o', apiKey: 'sk-1' });
      },
      { ...defaults, providerConfigs: { openai: { model: 'gpt-4o' } } },
    ],
    [
      'setFallbacks replaces the list',
      (s: ReturnType<typeof createConfigStore>) => {
        s.getState().setFallbacks([{ provider: 'openai', model: 'a' }]);
        s.getState().setFallbacks([{ provider: 'deepseek', model: 'b' }]);
      },
      { ...defaults, fallbacks: [{ provider: 'deepseek', model: 'b' }] },
    ],
    [
      'setTheme',
      (s: ReturnType<typeof createConfigStore>) => s.getState().setTheme('light'),
      { ...defaults, theme: 'light' },
    ],
  ])('%s', (_name, change, expectedState) => {
    const store = createConfigStore();
    change(store);
    const text = localStorage.getItem(CONFIG_STORAGE_KEY)!;
    expect(JSON.parse(text)).toEqual({ state: expectedState, version: 0 });
    expect(text).not.toContain('apiKey');
    expect(text).not.toContain('sk-');
  });

  it('writes the fields in the order llmConfig, providerConfigs, fallbacks, theme', () => {
    const store = createConfigStore();
    store.getState().setTheme('light');
    expect(localStorage.getItem(CONFIG_STORAGE_KEY)).toBe(
      '{"state":{"llmConfig":{"provider":"ollama","baseUrl":"http://127.0.0.1:11434","model":"gemma3:latest"},' +
        '"providerConfigs":{},"fallbacks":[],"theme":"light"},"version":0}',
    );
  });

  it('keeps the key in memory while leaving it out of storage', () => {
    const store = createConfigStore();
    store.getState().setProviderConfig('deepseek', { apiKey: 'sk-mem' });
    expect(store.getState().providerConfigs.deepseek).toEqual({ apiKey: 'sk-mem' });
    expect(JSON.parse(localStorage.getItem(CONFIG_STORAGE_KEY)!).state.providerConfigs).toEqual({
      deepseek: {},
    });
  });

  it('survives a reload', () => {
    const first = createConfigStore();
    first.getState().setLlmConfig({ provider: 'custom', baseUrl: 'http://localhost:8080/v1' });
    first.getState().setTheme('light');
    const second = createConfigStore();
    expect(second.getState().llmConfig.provider).toBe('custom');
    expect(second.getState().llmConfig.baseUrl).toBe('http://localhost:8080/v1');
    expect(second.getState().theme).toBe('light');
  });
});

describe('provider table', () => {
  it('lists the providers in select order, the local server first and the custom endpoint last', () => {
    expect(PROVIDERS.map((p) => p.id)).toEqual([...PROVIDER_IDS]);
    expect(new Set(PROVIDER_IDS).size).toBe(PROVIDER_IDS.length);
    expect(PROVIDER_IDS[0]).toBe('ollama');
    expect(PROVIDER_IDS.at(-1)).toBe('custom');
  });

  it('applies loaded keys in its own order: every provider once, anthropic before openai', () => {
    expect([...KEY_APPLY_ORDER].sort()).toEqual([...PROVIDER_IDS].sort());
    expect(KEY_APPLY_ORDER.slice(0, 4)).toEqual(['ollama', 'anthropic', 'openai', 'deepseek']);
  });

  const row = (over: Partial<ProviderRow>): ProviderRow => ({
    id: 'acme',
    label: 'acme',
    needs: 'keyAndBaseUrl',
    keyOrder: 0,
    apiBase: 'https://api.acme.test/v1',
    models: [],
    ...over,
  });

  it.each([
    ['an id with capitals', [row({ id: 'Acme' })], 'provider 0 (Acme): no plain id'],
    ['an id with a space', [row({ id: 'ac me' })], 'provider 0 (ac me): no plain id'],
    ['an id listed twice', [row({}), row({ keyOrder: 1 })], 'provider 1 (acme): listed twice'],
    ['unknown needs', [row({ needs: 'token' })], 'provider 0 (acme): unknown needs "token"'],
    [
      'a plain-http API base',
      [row({ apiBase: 'http://api.acme.test/v1' })],
      'provider 0 (acme): API base is no https address',
    ],
    [
      'a key order past the end',
      [row({ keyOrder: 1 })],
      'provider acme: key order 1 is not 0 to 0',
    ],
    [
      'a key order taken twice',
      [row({}), row({ id: 'beta', keyOrder: 0 })],
      'provider beta: key order 0 is taken',
    ],
  ])('refuses a data file with %s', (_, rows, message) => {
    expect(() => providerTable(rows)).toThrow(message);
  });

  it('derives the fields and the hint from what a provider needs', () => {
    const { providers, keyApplyOrder } = providerTable([
      row({ id: 'local', needs: 'baseUrl', keyOrder: 2, apiBase: null }),
      row({ id: 'fixed', needs: 'key', keyOrder: 0, apiBase: null, models: ['m1'] }),
      row({ id: 'open', keyOrder: 1 }),
      row({ id: 'own', label: 'Own', needs: 'baseUrlOptionalKey', keyOrder: 3, apiBase: null }),
    ]);
    expect(keyApplyOrder).toEqual(['fixed', 'open', 'local', 'own']);
    expect(
      providers.map((p) => [p.id, p.showBaseUrl, p.showApiKey, p.apiKeyOptional, p.baseUrlHint]),
    ).toEqual([
      ['local', true, false, false, 'http://127.0.0.1:11434'],
      ['fixed', false, true, false, null],
      ['open', true, true, false, 'https://api.acme.test/v1'],
      ['own', true, true, true, null],
    ]);
    expect(providers[1].builtInModels).toEqual(['m1']);
    expect(providers[3].label).toBe('Own');
  });

  it.each([
    ['ollama', true, false, 'http://127.0.0.1:11434'],
    ['anthropic', false, true, null],
    ['copilot', false, true, null],
    ['custom', true, true, null],
    ['openrouter', true, true, '/api/v1'],
    ['bailian', true, true, '/compatible-mode/v1'],
    ['volcengine', true, true, '/api/v3'],
    ['openai', true, true, '/v1'],
  ])('%s: base URL field %s, key field %s, hint %s', (id, showBaseUrl, showApiKey, hint) => {
    const p = PROVIDERS.find((x) => x.id === id)!;
    expect(p.showBaseUrl).toBe(showBaseUrl);
    expect(p.showApiKey).toBe(showApiKey);
    if (hint === null) expect(p.baseUrlHint).toBeNull();
    else if (hint.startsWith('http')) expect(p.baseUrlHint).toBe(hint);
    else {
      expect(p.baseUrlHint).toMatch(/^https:\/\/[^/]+/);
      expect(new URL(p.baseUrlHint!).pathname).toBe(hint);
    }
  });

  it('labels the custom provider and marks its key optional', () => {
    const custom = PROVIDERS.find((p) => p.id === 'custom')!;
    expect(custom.label).toBe('Custom Endpoint');
    expect(custom.apiKeyOptional).toBe(true);
    expect(PROVIDERS.filter((p) => p.apiKeyOptional)).toHaveLength(1);
  });
});
