import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { isPlainObject, localPersistence } from './persistence';
import { LOCAL_MODEL_SERVER_URL, type ProviderId } from './providers';

export const CONFIG_STORAGE_KEY = 'quorvel-config';

export interface LlmConfig {
  provider: ProviderId;
  baseUrl: string;
  model: string;
  /** Memory only: never written to storage. */
  apiKey?: string;
  imageProvider?: ProviderId;
  imageModel?: string;
}

export interface ProviderConfig {
  baseUrl?: string;
  /** Memory only: never written to storage. */
  apiKey?: string;
  model?: string;
  models?: string[];
}

export interface FallbackEntry {
  provider: ProviderId;
  model: string;
}

export type ColourTheme = 'dark' | 'light';

export interface ConfigFields {
  llmConfig: LlmConfig;
  providerConfigs: Partial<Record<ProviderId, ProviderConfig>>;
  fallbacks: FallbackEntry[];
  theme: ColourTheme;
}

export interface ConfigState extends ConfigFields {
  setLlmConfig: (fields: Partial<LlmConfig>) => void;
  setProviderConfig: (provider: ProviderId, config: ProviderConfig) => void;
  setFallbacks: (fallbacks: FallbackEntry[]) => void;
  setTheme: (theme: ColourTheme) => void;
}

export function defaultLlmConfig(): LlmConfig {
  return { provider: 'ollama', baseUrl: LOCAL_MODEL_SERVER_URL, model: 'gemma3:latest' };
}

function withoutKey<T extends { apiKey?: string }>(record: T): Omit<T, 'apiKey'> {
  const { apiKey: _dropped, ...rest } = record;
  return rest;
}

/** The persisted part: every `apiKey` left out. */
export function persistedConfig(state: ConfigFields): ConfigFields {
  const providerConfigs: ConfigFields['providerConfigs'] = {};
  for (const [id, record] of Object.entries(state.providerConfigs)) {
    providerConfigs[id as ProviderId] = isPlainObject(record) ? withoutKey(record) : record;
  }
  return {
    llmConfig: withoutKey(state.llmConfig) as LlmConfig,
    providerConfigs,
    fallbacks: state.fallbacks,
    theme: state.theme,
  };
}

/**
 * The stored fields laid over the defaults, one top-level field at a time. A field of the
 * wrong kind is skipped; keys are never taken from storage.
 */
function pickStoredConfig(stored: Record<string, unknown>): Partial<ConfigFields> {
  const picked: Partial<ConfigFields> = {};
  if (isPlainObject(stored.llmConfig)) {
    picked.llmConfig = withoutKey(stored.llmConfig as unknown as LlmConfig) as LlmConfig;
  }
  if (isPlainObject(stored.providerConfigs)) {
    const configs: ConfigFields['providerConfigs'] = {};
    for (const [id, record] of Object.entries(stored.providerConfigs)) {
      if (isPlainObject(record)) configs[id as ProviderId] = withoutKey(record as ProviderConfig);
    }
    picked.providerConfigs = configs;
  }
  if (Array.isArray(stored.fallbacks)) {
    picked.fallbacks = stored.fallbacks.filter(isPlainObject) as unknown as FallbackEntry[];
  }
  if (typeof stored.theme === 'string') picked.theme = stored.theme as ColourTheme;
  return picked;
}

export function createConfigStore() {
  return create<ConfigState>()(
    persist(
      (set) => ({
        llmConfig: defaultLlmConfig(),
        providerConfigs: {},
        fallbacks: [],
        theme: 'dark',
        setLlmConfig: (fields) => set((state) => ({ llmConfig: { ...state.llmConfig, ...fields } })),
        setProviderConfig: (provider, config) =>
          set((state) => ({ providerConfigs: { ...state.providerConfigs, [provider]: config } })),
        setFallbacks: (fallbacks) => set({ fallbacks }),
        setTheme: (theme) => set({ theme }),
      }),
      localPersistence<ConfigState, ConfigFields>(
        CONFIG_STORAGE_KEY,
        persistedConfig,
        pickStoredConfig,
      ),
    ),
  );
}

export type ConfigStore = ReturnType<typeof createConfigStore>;

export const useConfigStore = createConfigStore();
