// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { createConfigStore } from '../../store/configStore';
import { createSettingsDialog } from './settingsDialogStore';

/** A listing the test answers: the models, or a failure with its text (as the bridge rejects). */
function listing() {
  const asked: string[] = [];
  let settle: { ok: (models: string[]) => void; fail: (text: string) => void } | null = null;
  const listModels = (provider: string) => {
    asked.push(provider);
    return new Promise<string[]>((ok, fail) => {
      settle = { ok, fail };
    });
  };
  const answer = () => {
    if (!settle) throw new Error('no listing was asked for');
    return settle;
  };
  return { asked, listModels, answer };
}

function setup() {
  localStorage.clear();
  const config = createConfigStore();
  const models = listing();
  const dialog = createSettingsDialog({
    config,
    listModels: models.listModels,
    lang: () => 'en',
    flushEdits: () => {},
  });
  dialog.resetSettingsSession();
  return { config, models, dialog };
}

/** What happens in the dialog while the listing is under way. */
const between: {
  name: string;
  act: (dialog: ReturnType<typeof setup>['dialog']) => void;
  shown: boolean;
}[] = [
  { name: 'nothing', act: () => {}, shown: true },
  { name: 'the dialog closed', act: (d) => d.resetSettingsSession(), shown: false },
  {
    name: 'the dialog closed and opened again',
    act: (d) => {
      d.resetSettingsSession();
      d.resetSettingsSession();
    },
    shown: false,
  },
  { name: 'another provider was chosen', act: (d) => d.changeProvider('deepseek'), shown: false },
];

describe('settings dialog: a model listing that answers late', () => {
  beforeEach(() => localStorage.clear());

  for (const { name, act, shown } of between) {
    it(`${name}: the list is ${shown ? 'shown' : 'kept only in the record'}`, async () => {
      const { config, models, dialog } = setup();
      const testing = dialog.testConnection();
      expect(dialog.useStore.getState().listing).toBe(true);
      act(dialog);
      models.answer().ok(['m1', 'm2']);
      await testing;
      expect(models.asked).toEqual(['ollama']);
      expect(dialog.useStore.getState()).toMatchObject({
        fetchedModels: shown ? ['m1', 'm2'] : [],
        listing: false,
      });
      expect(config.getState().providerConfigs.ollama?.models).toEqual(['m1', 'm2']);
    });

    it(`${name}: a failure is ${shown ? 'shown' : 'dropped'}`, async () => {
      const { models, dialog } = setup();
      const testing = dialog.testConnection();
      act(dialog);
      models.answer().fail('refused');
      await testing;
      expect(dialog.useStore.getState().testMessage).toBe(shown ? 'Failed: refused' : '');
    });
  }

  it('a late answer leaves the listing of the new opening under way', async () => {
    const { models, dialog } = setup();
    const old = dialog.testConnection();
    const oldAnswer = models.answer();
    dialog.resetSettingsSession();
    const fresh = dialog.testConnection();
    oldAnswer.ok(['old']);
    await old;
    expect(dialog.useStore.getState()).toMatchObject({ listing: true, fetchedModels: [] });
    models.answer().ok(['new']);
    await fresh;
    expect(dialog.useStore.getState()).toMatchObject({
      listing: false,
      fetchedModels: ['new'],
    });
  });
});

describe('settings dialog: a provider switch', () => {
  it('hands a model id typed just before it to the provider it was typed for', () => {
    localStorage.clear();
    const config = createConfigStore();
    // The model field's edit, not yet handed over: the field hands it over when asked to, or
    // later on its own (its blur), to whatever provider is active then.
    let typed: string | null = 'my-local-model';
    const flushField = () => {
      if (typed === null) return;
      const model = typed;
      typed = null;
      const { llmConfig, providerConfigs, setLlmConfig, setProviderConfig } = config.getState();
      setLlmConfig({ model });
      setProviderConfig(llmConfig.provider, { ...providerConfigs[llmConfig.provider], model });
    };
    config.getState().setProviderConfig('openai', { model: 'gpt-4o' });
    const dialog = createSettingsDialog({
      config,
      listModels: listing().listModels,
      lang: () => 'en',
      flushEdits: flushField,
    });
    dialog.resetSettingsSession();
    dialog.changeProvider('openai');
    flushField();
    const { llmConfig, providerConfigs } = config.getState();
    expect(llmConfig).toMatchObject({ provider: 'openai', model: 'gpt-4o' });
    expect(providerConfigs.openai?.model).toBe('gpt-4o');
    expect(providerConfigs.ollama?.model).toBe('my-local-model');
  });
});
