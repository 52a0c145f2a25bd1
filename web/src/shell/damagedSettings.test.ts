// @vitest-environment jsdom
// Stored settings damaged by hand, by another version or by a broken write: whatever shape the
// stored record has, the settings load whole and what the first page and the settings dialog
// read of them at once works.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { initialSelection, modelEntries } from '../pages/inspiration/chatLogic';
import { createSettingsDialog } from '../dialogs/settings/settingsDialogStore';
import { CONFIG_STORAGE_KEY, createConfigStore, defaultLlmConfig } from '../store/configStore';
import { PROVIDER_IDS } from '../store/providers';

beforeEach(() => localStorage.clear());

const whole = { provider: 'openai', baseUrl: 'https://x/v1', model: 'gpt-4o' };
const without = (field: string) =>
  Object.fromEntries(Object.entries(whole).filter(([name]) => name !== field));

// [what is damaged, the stored state, the llmConfig it loads as]
const damaged: [string, unknown, Record<string, unknown>][] = [
  ...['provider', 'baseUrl', 'model'].flatMap(
    (field): [string, unknown, Record<string, unknown>][] => [
      [
        `llmConfig without ${field}`,
        { llmConfig: without(field) },
        { ...whole, [field]: defaultLlmConfig()[field as 'provider'] },
      ],
      [
        `llmConfig with ${field} of the wrong type`,
        { llmConfig: { ...whole, [field]: 42 } },
        { ...whole, [field]: defaultLlmConfig()[field as 'provider'] },
      ],
    ],
  ),
  [
    'llmConfig with an unknown provider',
    { llmConfig: { ...whole, provider: 'nope' } },
    { ...whole, provider: 'ollama' },
  ],
  ['llmConfig with an unknown field', { llmConfig: { ...whole, extra: { a: 1 } } }, whole],
  [
    'llmConfig with image fields of the wrong type',
    { llmConfig: { ...whole, imageProvider: 7, imageModel: [] } },
    whole,
  ],
  ['an empty llmConfig', { llmConfig: {} }, defaultLlmConfig() as never],
  ['llmConfig that is a list', { llmConfig: ['openai'] }, defaultLlmConfig() as never],
  ['llmConfig that is null', { llmConfig: null }, defaultLlmConfig() as never],
  ['no llmConfig', { theme: 'light' }, defaultLlmConfig() as never],
  ['providerConfigs of the wrong type', { llmConfig: whole, providerConfigs: 'openai' }, whole],
  [
    'a provider record with fields of the wrong type and unknown fields',
    {
      llmConfig: whole,
      providerConfigs: { openai: { model: 5, models: 'gpt-4o', baseUrl: null, x: 1 }, nope: {} },
    },
    whole,
  ],
  ['fallbacks of the wrong type', { llmConfig: whole, fallbacks: { 0: 'x' } }, whole],
  [
    'fallback entries without their fields',
    { llmConfig: whole, fallbacks: [{}, { provider: 'openai' }, { model: 'm' }, 3] },
    whole,
  ],
  ['a theme of the wrong type', { llmConfig: whole, theme: ['dark'] }, whole],
  ['unknown top-level fields', { llmConfig: whole, apiKeys: { openai: 'sk' }, x: null }, whole],
];

describe('damaged stored settings', () => {
  it.each(damaged)('%s load whole and are read without a failure', (_name, state, expected) => {
    localStorage.setItem(CONFIG_STORAGE_KEY, JSON.stringify({ state, version: 0 }));
    const config = createConfigStore();
    const { llmConfig, providerConfigs, fallbacks, theme } = config.getState();
    expect(llmConfig).toEqual(expected);
    expect(PROVIDER_IDS).toContain(llmConfig.provider);
    expect(typeof providerConfigs).toBe('object');
    expect(Array.isArray(fallbacks)).toBe(true);
    expect(['dark', 'light']).toContain(theme);

    // The first page's model list and a provider switch in the dialog (the card page's list is
    // read in the desktop check that starts on such settings).
    expect(() => initialSelection(config.getState())).not.toThrow();
    expect(modelEntries(config.getState())[0]).toMatchObject({ model: llmConfig.model });
    const dialog = createSettingsDialog({
      config,
      listModels: vi.fn(async () => []),
      lang: () => 'en',
      flushEdits: () => {},
    });
    dialog.resetSettingsSession();
    const other = llmConfig.provider === 'deepseek' ? 'openai' : 'deepseek';
    dialog.changeProvider(other);
    expect(config.getState().llmConfig.provider).toBe(other);
  });
});
