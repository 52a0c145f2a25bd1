// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CONFIG_STORAGE_KEY, createConfigStore } from './configStore';
import { PROVIDER_IDS, PROVIDERS } from './providers';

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
      'a partial entry: each stored field replaces its default whole',
      stored({ llmConfig: { provider: 'deepseek' } }),
      { ...defaults, llmConfig: { provider: 'deepseek' } },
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
      { ...defaults, llmConfig: {} },
    ],
    [
      'llmConfig: fields of the wrong kind skipped, the rest kept, the default still replaced',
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
      { ...defaults, llmConfig: { provider: 'openai', imageModel: 'i' } },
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
    expect(llmConfig).toEqual({});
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
  it('lists the 13 providers in select order', () => {
    expect(PROVIDERS.map((p) => p.id)).toEqual([...PROVIDER_IDS]);
    expect(PROVIDER_IDS).toHaveLength(13);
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
