// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../testing/fakeBridge';
import { CONFIG_STORAGE_KEY, createConfigStore } from './configStore';
import { KEY_APPLY_ORDER, PROVIDER_IDS } from './providers';
import {
  llmClearKey,
  llmGetKey,
  llmKeyStatus,
  llmSaveKey,
  loadStoredKeys,
  wereadClearKey,
  wereadKeyStatus,
  wereadSaveKey,
} from './storedKeys';

let bridge: FakeBridge | undefined;

beforeEach(() => localStorage.clear());
afterEach(() => {
  bridge?.uninstall();
  bridge = undefined;
  vi.restoreAllMocks();
});

/** A bridge whose llm_get_key answers from `answers`: a value, or {reject: text}. */
function keyBridge(answers: Record<string, unknown>) {
  bridge = installFakeBridge({
    llm_get_key: (args) => {
      const answer = answers[args.provider as string];
      if (answer && typeof answer === 'object' && 'reject' in answer) {
        throw (answer as { reject: string }).reject;
      }
      return answer ?? null;
    },
  });
  return bridge;
}

describe('loadStoredKeys', () => {
  it.each([
    ['no keys', {}, {}, undefined],
    [
      'keys for the active provider and another',
      { openai: 'sk-open', deepseek: 'sk-deep' },
      { openai: 'sk-open', deepseek: 'sk-deep' },
      'sk-open',
    ],
    ['a null answer', { openai: null, deepseek: 'sk-deep' }, { deepseek: 'sk-deep' }, undefined],
    ['a blank answer', { openai: '   ', deepseek: '' }, {}, undefined],
    [
      'one rejected read',
      { openai: { reject: '无法读取 openai 凭据: x' }, deepseek: 'sk-deep', custom: 'c-key' },
      { deepseek: 'sk-deep', custom: 'c-key' },
      undefined,
    ],
  ])('%s', async (_name, answers, expectedKeys, activeKey) => {
    const store = createConfigStore();
    store.getState().setLlmConfig({ provider: 'openai' });
    keyBridge(answers);
    await loadStoredKeys(store);
    const configs = store.getState().providerConfigs;
    const keys = Object.fromEntries(Object.entries(configs).map(([id, c]) => [id, c?.apiKey]));
    expect(keys).toEqual(expectedKeys);
    expect(store.getState().llmConfig.apiKey).toBe(activeKey);
    for (const record of Object.values(configs)) expect(record).toHaveProperty('apiKey');
  });

  it('reads every provider at once, before any answer', async () => {
    const pending: (() => void)[] = [];
    bridge = installFakeBridge({
      llm_get_key: () => new Promise((resolve) => pending.push(() => resolve('k'))),
    });
    const store = createConfigStore();
    const done = loadStoredKeys(store);
    await vi.waitFor(() => expect(pending).toHaveLength(PROVIDER_IDS.length));
    expect(bridge.calls.map((c) => c.args)).toEqual(PROVIDER_IDS.map((provider) => ({ provider })));
    pending.slice(0, -1).forEach((release) => release());
    await Promise.resolve();
    expect(store.getState().providerConfigs).toEqual({});
    pending.at(-1)!();
    await done;
    expect(Object.keys(store.getState().providerConfigs)).toEqual([...KEY_APPLY_ORDER]);
  });

  it('applies keys in its own order, over the records as they stand after the reads', async () => {
    let releaseAll: () => void = () => undefined;
    const gate = new Promise<void>((r) => (releaseAll = r));
    bridge = installFakeBridge({
      llm_get_key: async (args) => {
        await gate;
        return ['openai', 'anthropic', 'custom'].includes(args.provider as string)
          ? `key-${args.provider}`
          : null;
      },
    });
    const store = createConfigStore();
    store.getState().setProviderConfig('custom', { baseUrl: 'http://localhost:1234/v1' });
    const applied: string[] = [];
    const done = loadStoredKeys(store);
    // A change while the reads are in flight is kept.
    store.getState().setProviderConfig('openai', { model: 'gpt-4.1' });
    store.getState().setLlmConfig({ provider: 'anthropic' });
    const original = store.getState().setProviderConfig;
    store.setState({
      setProviderConfig: (provider, config) => {
        applied.push(provider);
        original(provider, config);
      },
    });
    releaseAll();
    await done;
    expect(applied).toEqual(['anthropic', 'openai', 'custom']);
    expect(store.getState().providerConfigs).toEqual({
      custom: { baseUrl: 'http://localhost:1234/v1', apiKey: 'key-custom' },
      openai: { model: 'gpt-4.1', apiKey: 'key-openai' },
      anthropic: { apiKey: 'key-anthropic' },
    });
    expect(store.getState().llmConfig.apiKey).toBe('key-anthropic');
  });

  it('never lets a key reach local storage', async () => {
    const store = createConfigStore();
    store.getState().setLlmConfig({ provider: 'deepseek' });
    keyBridge({ deepseek: 'sk-deep-secret', openai: 'sk-open-secret' });
    await loadStoredKeys(store);
    store.getState().setProviderConfig('openai', {
      ...store.getState().providerConfigs.openai,
      baseUrl: 'https://api.example.test/v1',
    });
    const text = localStorage.getItem(CONFIG_STORAGE_KEY)!;
    expect(JSON.parse(text).version).toBe(0);
    expect(JSON.parse(text).state.providerConfigs.openai).toEqual({
      baseUrl: 'https://api.example.test/v1',
    });
    expect(text).not.toContain('secret');
    expect(text).not.toContain('apiKey');
    for (let i = 0; i < localStorage.length; i++) {
      expect(localStorage.getItem(localStorage.key(i)!)).not.toContain('secret');
    }
  });

  it('loads nothing after a restart until it runs', async () => {
    const first = createConfigStore();
    keyBridge({ ollama: 'o-secret' });
    await loadStoredKeys(first);
    expect(first.getState().llmConfig.apiKey).toBe('o-secret');
    const second = createConfigStore();
    expect(second.getState().llmConfig.apiKey).toBeUndefined();
    expect(second.getState().providerConfigs.ollama).toEqual({});
  });
});

describe('key-command wrappers', () => {
  it.each([
    ['llm_key_status', () => llmKeyStatus('openai'), { provider: 'openai' }],
    ['llm_get_key', () => llmGetKey('deepseek'), { provider: 'deepseek' }],
    ['llm_save_key', () => llmSaveKey('custom', ' k '), { provider: 'custom', apiKey: ' k ' }],
    ['llm_clear_key', () => llmClearKey('copilot'), { provider: 'copilot' }],
    ['weread_key_status', () => wereadKeyStatus(), {}],
    ['weread_save_key', () => wereadSaveKey('abc-1'), { apiKey: 'abc-1' }],
    ['weread_clear_key', () => wereadClearKey(), {}],
  ])('%s sends exactly its arguments and hands back the answer', async (cmd, call, args) => {
    bridge = installFakeBridge({ [cmd]: () => 'answer' });
    await expect(call()).resolves.toBe('answer');
    expect(bridge.calls).toEqual([{ cmd, args }]);
  });

  it('passes a rejection through unchanged', async () => {
    bridge = installFakeBridge({
      llm_save_key: () => {
        throw 'API Key 不能为空';
      },
    });
    await expect(llmSaveKey('openai', '')).rejects.toBe('API Key 不能为空');
  });
});
