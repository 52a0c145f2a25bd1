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
