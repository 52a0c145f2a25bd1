import { invokeCommand } from '../bridge/commands';
import { useConfigStore, type ConfigStore } from './configStore';
import { KEY_APPLY_ORDER, PROVIDER_IDS, type ProviderId } from './providers';

// Thin wrappers of the key commands; a rejection passes through unchanged.
export const llmKeyStatus = (provider: ProviderId) =>
  invokeCommand<boolean>('llm_key_status', { provider });
export const llmGetKey = (provider: ProviderId) =>
  invokeCommand<string | null>('llm_get_key', { provider });
export const llmSaveKey = (provider: ProviderId, apiKey: string) =>
  invokeCommand<null>('llm_save_key', { provider, apiKey });
export const llmClearKey = (provider: ProviderId) =>
  invokeCommand<null>('llm_clear_key', { provider });
export const wereadKeyStatus = () => invokeCommand<boolean>('weread_key_status', {});

const wereadKeyListeners = new Set<() => void>();
const wereadKeyChanged = () => wereadKeyListeners.forEach((listener) => listener());

/** Calls `listener` after each attempt to save or remove the WeChat Read key; returns the undo. */
export function onWereadKeyChange(listener: () => void): () => void {
  wereadKeyListeners.add(listener);
  return () => void wereadKeyListeners.delete(listener);
}

export const wereadSaveKey = (apiKey: string) =>
  invokeCommand<null>('weread_save_key', { apiKey }).finally(wereadKeyChanged);
export const wereadClearKey = () =>
  invokeCommand<null>('weread_clear_key', {}).finally(wereadKeyChanged);

/**
 * Reads every provider's stored key into memory: all the reads at once, applied together once
 * the last has answered. A rejected read counts as no key. Keys reach memory only.
 */
export async function loadStoredKeys(store: ConfigStore = useConfigStore): Promise<void> {
  const answers = await Promise.all(
    PROVIDER_IDS.map((provider) => llmGetKey(provider).catch(() => null)),
  );
  const keys = new Map<ProviderId, string>();
  PROVIDER_IDS.forEach((provider, i) => {
    const key = answers[i];
    if (typeof key === 'string' && key.trim() !== '') keys.set(provider, key);
  });

  const { llmConfig, providerConfigs } = store.getState();
  for (const provider of KEY_APPLY_ORDER) {
    const key = keys.get(provider);
    if (key === undefined) continue;
    store
      .getState()
      .setProviderConfig(provider, { ...(providerConfigs[provider] ?? {}), apiKey: key });
    if (provider === llmConfig.provider) store.getState().setLlmConfig({ apiKey: key });
  }
}
