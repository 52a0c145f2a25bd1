import { describe, expect, it } from 'vitest';
import type { ConfigFields } from '../../store/configStore';
import { buildChain, isConfigured, pickPrimary, providerBase, providerKey } from './resolution';

type Config = Pick<ConfigFields, 'llmConfig' | 'providerConfigs' | 'fallbacks'>;

function configOf(
  partial: Omit<Partial<Config>, 'llmConfig'> & { llmConfig?: Partial<Config['llmConfig']> },
): Config {
  return {
    llmConfig: {
      provider: 'ollama',
      baseUrl: 'http://127.0.0.1:11434',
      model: 'gemma3:latest',
      ...partial.llmConfig,
    },
    providerConfigs: partial.providerConfigs ?? {},
    fallbacks: partial.fallbacks ?? [],
  };
}

describe('key and base of a provider', () => {
  it.each([
    // name, config, provider, key, base
    [
      'own fields',
      configOf({ providerConfigs: { openai: { apiKey: 'k', baseUrl: 'https://a/v1' } } }),
      'openai',
      'k',
      'https://a/v1',
    ],
    [
      'an empty own key counts, even for the active provider',
      configOf({
        llmConfig: { provider: 'deepseek', apiKey: 'held' },
        providerConfigs: { deepseek: { apiKey: '', baseUrl: '' } },
      }),
      'deepseek',
      '',
      '',
    ],
    [
      'the active provider falls back to the held key',
      configOf({ llmConfig: { provider: 'anthropic', apiKey: 'held' } }),
      'anthropic',
      'held',
      undefined,
    ],
    [
      'another provider has no fallback',
      configOf({ llmConfig: { provider: 'openai', apiKey: 'held' } }),
      'deepseek',
      undefined,
      undefined,
    ],
    [
      'ollama inherits the base of llmConfig',
      configOf({}),
      'ollama',
      undefined,
      'http://127.0.0.1:11434',
    ],
    [
      'custom without a key inherits the base',
      configOf({ llmConfig: { provider: 'custom', baseUrl: 'http://localhost:8080/v1/' } }),
      'custom',
      undefined,
      'http://localhost:8080/v1',
    ],
    // A keyed provider never inherits the base of llmConfig: its key would go to that address.
    [
      'openai with a key inherits no base',
      configOf({
        llmConfig: { provider: 'openai' },
        providerConfigs: { openai: { apiKey: 'sk' } },
      }),
      'openai',
      'sk',
      undefined,
    ],
    [
      'custom with a key inherits no base',
      configOf({ llmConfig: { provider: 'custom', apiKey: 'ck' } }),
      'custom',
      'ck',
      undefined,
    ],
    [
      '"/chat/completions/" and then one "/" removed',
      configOf({ providerConfigs: { openai: { baseUrl: 'https://a/v1/chat/completions/' } } }),
      'openai',
      undefined,
      'https://a/v1',
    ],
    [
      'only one trailing "/" removed',
      configOf({ providerConfigs: { openai: { baseUrl: 'https://a/v1//' } } }),
      'openai',
      undefined,
      'https://a/v1/',
    ],
  ])('%s', (_name, config, provider, key, base) => {
    expect(providerKey(config, provider)).toBe(key);
    expect(providerBase(config, provider)).toBe(base);
  });
});

describe('configured test', () => {
  const full = configOf({
    providerConfigs: {
      ollama: { baseUrl: 'http://127.0.0.1:11434' },
      openai: { apiKey: 'k', baseUrl: 'https://a/v1' },
      deepseek: { apiKey: 'k' },
      minimax: { baseUrl: 'https://m/v1' },
      anthropic: { apiKey: 'k' },
      copilot: { apiKey: '' },
      custom: { baseUrl: 'http://localhost:1234' },
      stepfun: { apiKey: 'k', baseUrl: 'https://s/v1' },
    },
  });
  it.each([
    ['ollama', 'm', true],
    ['ollama', '', false],
    ['openai', 'm', true],
    ['openai', undefined, false],
    ['deepseek', 'm', false],
    ['minimax', 'm', false],
    ['anthropic', 'm', true],
    ['copilot', 'm', false],
    ['custom', 'm', true],
    ['stepfun', 'm', true],
    ['nvidia', 'm', false],
  ])('%s with model %s: %s', (provider, model, expected) => {
    expect(isConfigured(full, provider, model)).toBe(expected);
  });
});

describe('pick of the primary', () => {
  const openaiReady = { apiKey: 'k', baseUrl: 'https://a/v1', model: 'gpt-4o' };
  it.each([
    [
      'the given provider and model, untested',
      configOf({}),
      'x',
      'nvidia',
      { provider: 'nvidia', model: 'x' },
    ],
    [
      'the given provider with an empty model',
      configOf({}),
      '',
      'nvidia',
      { provider: 'nvidia', model: '' },
    ],
    [
      'the given provider, its record model',
      configOf({ providerConfigs: { nvidia: { model: 'n' } } }),
      undefined,
      'nvidia',
      { provider: 'nvidia', model: 'n' },
    ],
    [
      'the given active provider, the model of llmConfig',
      configOf({ llmConfig: { provider: 'nvidia', model: 'lm' } }),
      undefined,
      'nvidia',
      { provider: 'nvidia', model: 'lm' },
    ],
    [
      'the given inactive provider without a record',
      configOf({}),
      undefined,
      'nvidia',
      { provider: 'nvidia', model: '' },
    ],
    [
      'the active provider when configured',
      configOf({}),
      undefined,
      undefined,
      { provider: 'ollama', model: 'gemma3:latest' },
    ],
    [
      'the active record model wins over llmConfig',
      configOf({ providerConfigs: { ollama: { model: 'qwen' } } }),
      undefined,
      '',
      { provider: 'ollama', model: 'qwen' },
    ],
    [
      'the first configured record when the active one is not',
      configOf({
        llmConfig: { provider: 'deepseek' },
        providerConfigs: {
          nvidia: { model: 'n' },
          openai: openaiReady,
          anthropic: { apiKey: 'a', model: 'c' },
        },
      }),
      undefined,
      undefined,
      { provider: 'openai', model: 'gpt-4o' },
    ],
    [
      'nothing configured: the active provider and no model',
      configOf({ llmConfig: { provider: 'deepseek' } }),
      undefined,
      undefined,
      { provider: 'deepseek', model: '' },
    ],
    [
      'an empty model argument counts as given',
      configOf({}),
      '',
      undefined,
      { provider: 'ollama', model: '' },
    ],
  ])('%s', (_name, config, model, provider, expected) => {
    expect(pickPrimary(config, model, provider)).toEqual(expected);
  });
});

describe('chain', () => {
  it('drops unconfigured and repeated candidates, keeping the order', () => {
    const config = configOf({
      providerConfigs: {
        openai: { apiKey: 'k', baseUrl: 'https://a/v1' },
        deepseek: { apiKey: 'k' },
      },
      fallbacks: [
        { provider: 'ollama', model: 'gemma3:latest' },
        { provider: 'deepseek', model: 'deepseek-chat' },
        { provider: 'openai', model: 'gpt-4o' },
        { provider: 'openai', model: 'gpt-4o' },
        { provider: 'openai', model: '' },
      ],
    });
    expect(buildChain(config, { provider: 'ollama', model: 'gemma3:latest' })).toEqual([
      { provider: 'ollama', model: 'gemma3:latest' },
      { provider: 'openai', model: 'gpt-4o' },
    ]);
  });
});
