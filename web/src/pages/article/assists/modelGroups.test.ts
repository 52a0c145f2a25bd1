import { describe, expect, it } from 'vitest';
import type { ConfigFields } from '../../../store/configStore';
import { checkModelChoice, modelGroups, type ModelGroup } from './modelGroups';

describe('modelGroups', () => {
  it("offers providers by their own entries, in the entries' order", () => {
    const configs = {
      deepseek: {
        apiKey: 'k',
        baseUrl: 'https://d.example/v1',
        model: 'ds-chat',
        models: ['ds-chat', ' ', 'ds-r1'],
      },
      ollama: { model: 'qwen' },
      anthropic: { apiKey: ' k ', model: 'claude' },
      copilot: { apiKey: '  ', model: 'gpt' },
      openai: { apiKey: 'k', baseUrl: ' ', model: 'gpt' },
      custom: { baseUrl: 'http://127.0.0.1:9/v1', model: 'local' },
      openrouter: { apiKey: 'k', baseUrl: 'https://o.example', models: [] },
      siliconflow: {
        apiKey: 'k',
        baseUrl: 'https://s.example',
        models: ['', 'sf-a', 'sf-a', 'sf-b'],
      },
    } as ConfigFields['providerConfigs'];
    expect(modelGroups(configs)).toEqual([
      { provider: 'deepseek', models: ['ds-chat', 'ds-r1'] },
      { provider: 'ollama', models: ['qwen'] },
      { provider: 'anthropic', models: ['claude'] },
      { provider: 'siliconflow', models: ['sf-a', 'sf-b'] },
    ]);
  });

  it('offers nothing without entries', () => {
    expect(modelGroups({})).toEqual([]);
  });
});

describe('checkModelChoice', () => {
  const groups: ModelGroup[] = [
    { provider: 'ollama', models: ['qwen', 'gemma'] },
    { provider: 'deepseek', models: ['ds-chat', 'ds-r1'] },
  ];
  const cases: [
    string,
    { provider: string; model: string },
    ModelGroup[],
    { provider: string; model: string },
    { provider: string; model: string },
  ][] = [
    [
      'a listed choice stays',
      { provider: 'ollama', model: 'gemma' },
      groups,
      { provider: 'deepseek', model: 'ds-r1' },
      { provider: 'ollama', model: 'gemma' },
    ],
    [
      'no choice takes the active pair',
      { provider: '', model: '' },
      groups,
      { provider: 'deepseek', model: 'ds-r1' },
      { provider: 'deepseek', model: 'ds-r1' },
    ],
    [
      "an unlisted active model gives the group's first",
      { provider: 'ollama', model: 'gone' },
      groups,
      { provider: 'deepseek', model: 'other' },
      { provider: 'deepseek', model: 'ds-chat' },
    ],
    [
      'an active provider without a group gives the first group',
      { provider: '', model: '' },
      groups,
      { provider: 'openai', model: 'gemma' },
      { provider: 'ollama', model: 'gemma' },
    ],
    [
      'no groups give no choice',
      { provider: 'ollama', model: 'qwen' },
      [],
      { provider: 'ollama', model: 'qwen' },
      { provider: '', model: '' },
    ],
  ];
  it.each(cases)('%s', (_name, choice, offered, active, expected) => {
    expect(checkModelChoice(choice, offered, active)).toEqual(expected);
  });
});
