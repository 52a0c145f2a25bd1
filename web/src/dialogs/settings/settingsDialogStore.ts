// The settings dialog's own state: the open tab, the model listing and its message, and the busy
// flag of a key save. One session per opening: an answer that arrives after the dialog closed
// (or opened again) changes nothing.
import { create } from 'zustand';
import { appTextsFor } from '../../i18n/appTexts';
import { useLangStore } from '../../i18n/langStore';
import { listProviderModels } from '../../services/model';
import { failureString } from '../../services/failureText';
import { useConfigStore } from '../../store/configStore';
import type { ProviderId } from '../../store/providers';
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

export const useSettingsDialog = create<SettingsDialogState>()(() => initial);

const set = (fields: Partial<SettingsDialogState>) => useSettingsDialog.setState(fields);
let session = 0;

/** Starts a session of the dialog, or ends it: either way the state starts afresh. */
export function resetSettingsSession(): void {
  session += 1;
  useSettingsDialog.setState(initial);
}

export const chooseTab = (tab: SettingsTab) => set({ tab });
export const setSettingsBusy = (busy: boolean) => set({ busy });

export function changeProvider(provider: ProviderId): void {
  flushPendingEdits();
  const { llmConfig, providerConfigs, setProviderConfig } = useConfigStore.getState();
  // The model of the provider left stays in its record when the record has none (the first
  // start's local model has no record): else it would be lost from the settings, and from every
  // model choice that was made of it.
  const left = providerConfigs[llmConfig.provider];
  if (provider !== llmConfig.provider && llmConfig.model.trim() !== '' && !left?.model?.trim())
    setProviderConfig(llmConfig.provider, { ...left, model: llmConfig.model });
  const record = useConfigStore.getState().providerConfigs[provider];
  useConfigStore.getState().setLlmConfig({
    provider,
    model: record?.model ?? '',
    apiKey: record?.apiKey,
  });
  set({ fetchedModels: [], testMessage: '' });
}

/** Lists the active provider's models; the list is stored in the provider's record. */
export async function testConnection(): Promise<void> {
  // The test reads the address and model that the fields show.
  flushPendingEdits();
  const mine = session;
  const provider = useConfigStore.getState().llmConfig.provider;
  const record = useConfigStore.getState().providerConfigs[provider] ?? {};
  set({ listing: true, fetchedModels: [], testMessage: '' });
  // Answers for a provider that is no longer the active one are kept in its record only.
  const stillActive = () =>
    mine === session && useConfigStore.getState().llmConfig.provider === provider;
  try {
    const models = await listProviderModels(provider, record.baseUrl, record.apiKey);
    if (stillActive()) set({ fetchedModels: models });
    const fresh = useConfigStore.getState().providerConfigs[provider] ?? {};
    useConfigStore.getState().setProviderConfig(provider, { ...fresh, models });
  } catch (error) {
    if (stillActive()) {
      set({
        testMessage: appTextsFor(useLangStore.getState().lang).settings.testFail(
          failureString(error),
        ),
      });
    }
  } finally {
    if (mine === session) set({ listing: false });
  }
}
