// The settings dialog's own state: the open tab, the model listing and its message, and the busy
// flag of a key save. One session per opening: an answer that arrives after the dialog closed
// (or opened again) changes nothing.
import { create } from 'zustand';
import { appTextsFor } from '../../i18n/appTexts';
import { useLangStore, type Lang } from '../../i18n/langStore';
import { listProviderModels } from '../../services/model';
import { failureString } from '../../services/failureText';
import { useConfigStore } from '../../store/configStore';
import type { ProviderId } from '../../store/providers';
import { createPageSession } from '../../store/pageSession';
import { flushPendingEdits } from '../../store/pendingEdits';

export const SETTINGS_TABS = [
  'llm',
  'fallback',
  'weread',
  'skills',
  'kb',
  'memory',
  'about',
] as const;
export type SettingsTab = (typeof SETTINGS_TABS)[number];

interface SettingsDialogState {
  tab: SettingsTab;
  fetchedModels: string[];
  listing: boolean;
  testMessage: string;
  busy: boolean;
}

const initial: SettingsDialogState = {
  tab: 'llm',
  fetchedModels: [],
  listing: false,
  testMessage: '',
  busy: false,
};

/** What the dialog reads and asks; the app gives the real ones, tests their own. */
export interface SettingsDialogDeps {
  config: Pick<typeof useConfigStore, 'getState'>;
  listModels: typeof listProviderModels;
  lang: () => Lang;
  /** Hands what the fields show to the settings store. */
  flushEdits: () => void;
}

export function createSettingsDialog(deps: SettingsDialogDeps) {
  const useStore = create<SettingsDialogState>()(() => initial);
  const set = (fields: Partial<SettingsDialogState>) => useStore.setState(fields);
  const session = createPageSession<SettingsDialogState>(set);
  const config = () => deps.config.getState();

  /** Starts a session of the dialog, or ends it: either way the state starts afresh. */
  function resetSettingsSession(): void {
    session.open();
    useStore.setState(initial);
  }

  function changeProvider(provider: ProviderId): void {
    deps.flushEdits();
    const { llmConfig, providerConfigs, setProviderConfig } = config();
    // The model of the provider left stays in its record when the record has none (the first
    // start's local model has no record): else it would be lost from the settings, and from every
    // model choice that was made of it.
    const left = providerConfigs[llmConfig.provider];
    if (provider !== llmConfig.provider && llmConfig.model.trim() !== '' && !left?.model?.trim())
      setProviderConfig(llmConfig.provider, { ...left, model: llmConfig.model });
    const record = config().providerConfigs[provider];
    config().setLlmConfig({
      provider,
      model: record?.model ?? '',
      apiKey: record?.apiKey,
    });
    set({ fetchedModels: [], testMessage: '' });
  }

  /** Lists the active provider's models; the list is stored in the provider's record. */
  async function testConnection(): Promise<void> {
    // The test reads the address and model that the fields show.
    deps.flushEdits();
    const page = session.current();
    const provider = config().llmConfig.provider;
    const record = config().providerConfigs[provider] ?? {};
    set({ listing: true, fetchedModels: [], testMessage: '' });
    // Answers for a provider that is no longer the active one are kept in its record only.
    const stillActive = () => page.live() && config().llmConfig.provider === provider;
    try {
      const models = await deps.listModels(provider, record.baseUrl, record.apiKey);
      if (stillActive()) set({ fetchedModels: models });
      const fresh = config().providerConfigs[provider] ?? {};
      config().setProviderConfig(provider, { ...fresh, models });
    } catch (error) {
      if (stillActive()) {
        set({ testMessage: appTextsFor(deps.lang()).settings.testFail(failureString(error)) });
      }
    } finally {
      page.setIn({ listing: false });
    }
  }

  return {
    useStore,
    resetSettingsSession,
    chooseTab: (tab: SettingsTab) => set({ tab }),
    setSettingsBusy: (busy: boolean) => set({ busy }),
    changeProvider,
    testConnection,
  };
}

export const settingsDialog = createSettingsDialog({
  config: useConfigStore,
  listModels: listProviderModels,
  lang: () => useLangStore.getState().lang,
  flushEdits: flushPendingEdits,
});
