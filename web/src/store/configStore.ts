import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { isPlainObject, localPersistence } from './persistence';
import { LOCAL_MODEL_SERVER_URL, PROVIDER_IDS, type ProviderId } from './providers';
import { fieldsOf, listOf, mapOf, oneOf, text, type Reader } from './storedFields';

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

const providerId = oneOf(PROVIDER_IDS);

const readLlmConfigFields = fieldsOf<Omit<LlmConfig, 'apiKey'>>({
  provider: providerId,
  baseUrl: text,
  model: text,
  imageProvider: providerId,
  imageModel: text,
});

/**
 * A stored `llmConfig` made whole: a provider, base URL or model that is missing or does not
 * fit takes its first-start value, so that every reader finds text where it expects it. The
 * stored fields keep their order; the filled ones follow.
 */
const readLlmConfig: Reader<LlmConfig> = (value) => {
  const read = readLlmConfigFields(value);
  if (read === undefined) return undefined;
  const whole = read as LlmConfig;
  const defaults = defaultLlmConfig();
  if (whole.provider === undefined) whole.provider = defaults.provider;
  if (whole.baseUrl === undefined) whole.baseUrl = defaults.baseUrl;
  if (whole.model === undefined) whole.model = defaults.model;
  return whole;
};

const readProviderConfig = fieldsOf<Omit<ProviderConfig, 'apiKey'>>({
  baseUrl: text,
  model: text,
  models: listOf(text),
});

const readFallback = fieldsOf<FallbackEntry>({ provider: providerId, model: text }, [
  'provider',
  'model',
]);

/**
 * The stored fields laid over the defaults, one top-level field at a time. Each field is
 * checked against its type and allowed values: what fits is kept, the rest skipped (a list
 * entry, a record field, or the whole field). A stored `llmConfig` replaces the default, its
 * missing fields filled. Keys are never taken from storage: no reader knows `apiKey`.
 */
const pickStoredConfig = fieldsOf<ConfigFields>({
  llmConfig: readLlmConfig,
  providerConfigs: mapOf(providerId, readProviderConfig),
  fallbacks: listOf(readFallback as Reader<FallbackEntry>),
  theme: oneOf<ColourTheme>(['dark', 'light']),
});

export function createConfigStore() {
  return create<ConfigState>()(
    persist(
      (set) => ({
        llmConfig: defaultLlmConfig(),
        providerConfigs: {},
        fallbacks: [],
        theme: 'dark',
        setLlmConfig: (fields) =>
          set((state) => ({ llmConfig: { ...state.llmConfig, ...fields } })),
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
