import { describe, expect, it } from 'vitest';
import { configuredModels, pickTextModel, splitModelValue } from './modelOptions';

const ollamaActive = {
  provider: 'ollama',
  model: 'gemma3:latest',
  baseUrl: 'http://127.0.0.1:11434',
};

describe('configuredModels', () => {
  it.each<
    [
      string,
      Parameters<typeof configuredModels>[0],
      Parameters<typeof configuredModels>[1],
      string[],
    ]
  >([
    ['nothing configured but the active local model', ollamaActive, {}, ['ollama::gemma3:latest']],
    [
      'providers in key order; model, pinned, listed; repeats and blanks dropped',
      { provider: 'openai', model: ' ', baseUrl: '' },
      {
        deepseek: {
          apiKey: 'k',
          baseUrl: 'https://d/v1',
          model: 'deepseek-chat',
          models: ['deepseek-chat', '', 'deepseek-reasoner'],
        },
        ollama: { model: 'qwen', pinnedModels: ['llama', 'qwen'], models: ['mistral'] } as never,
      },
      [
        'deepseek::deepseek-chat',
        'deepseek::deepseek-reasoner',
        'ollama::qwen',
        'ollama::llama',
        'ollama::mistral',
      ],
    ],
    [
      'key-only providers need a key; the others a key and a base URL',
      { provider: 'ollama', model: ' ', baseUrl: '' },
      {
        anthropic: { apiKey: 'k', model: 'claude-sonnet-4-5' },
        copilot: { apiKey: ' ', model: 'gpt-4o' },
        openai: { apiKey: 'k', model: 'gpt-4o' },
        custom: { apiKey: 'k', baseUrl: 'http://x', model: 'm' },
      },
      ['anthropic::claude-sonnet-4-5', 'custom::m'],
    ],
    [
      'the active pair first, trimmed, and only once',
      { provider: 'custom', model: ' m ', baseUrl: 'http://x', apiKey: 'k' },
      {
        ollama: { model: 'qwen' },
        custom: { apiKey: 'k', baseUrl: 'http://x', model: 'm', models: ['n'] },
      },
      ['custom::m', 'ollama::qwen', 'custom::n'],
    ],
    [
      'the active pair first with the key the settings saved on its record in this run',
      { provider: 'custom', model: 'm', baseUrl: 'http://127.0.0.1:11434' },
      {
        ollama: { model: 'qwen' },
        custom: { apiKey: 'k', baseUrl: 'http://x', model: 'n' },
      },
      ['custom::m', 'ollama::qwen', 'custom::n'],
    ],
    [
      'an active provider whose key was removed in this run is not put first',
      { provider: 'openai', model: 'gpt-4o', baseUrl: 'https://o/v1', apiKey: 'old' },
      { ollama: { model: 'qwen' }, openai: { apiKey: '', baseUrl: 'https://o/v1' } },
      ['ollama::qwen'],
    ],
    [
      'an active provider without its key is not put first',
      { provider: 'anthropic', model: 'claude-haiku-4-5', baseUrl: '' },
      { ollama: { model: 'qwen' } },
      ['ollama::qwen'],
    ],
  ])('%s', (_name, llmConfig, providerConfigs, values) => {
    expect(configuredModels(llmConfig, providerConfigs).map((o) => o.value)).toEqual(values);
  });

  it('labels an option with provider / model', () => {
    expect(configuredModels(ollamaActive, {})[0].label).toBe('ollama / gemma3:latest');
  });
});

describe('pickTextModel', () => {
  const options = configuredModels(ollamaActive, { ollama: { model: 'a', models: ['b'] } });
  it.each<[string, string, string]>([
    ['a selection still listed stays', 'ollama::b', 'ollama::b'],
    ['a selection no longer listed gives the active pair', 'openai::gone', 'ollama::gemma3:latest'],
    ['no selection gives the active pair', '', 'ollama::gemma3:latest'],
  ])('%s', (_name, selected, picked) => {
    expect(pickTextModel(selected, options, ollamaActive)).toBe(picked);
  });

  it('takes the first pair when the active one is not listed, and nothing from an empty list', () => {
    const list = configuredModels(
      { provider: 'openai', model: 'x', baseUrl: '' },
      { ollama: { model: 'a' } },
    );
    expect(pickTextModel('', list, { provider: 'openai', model: 'x' })).toBe('ollama::a');
    expect(pickTextModel('ollama::a', [], ollamaActive)).toBe('');
  });

  it('splits a value at the first "::"', () => {
    expect(splitModelValue('ollama::qwen::7b')).toEqual({ provider: 'ollama', model: 'qwen::7b' });
  });
});
