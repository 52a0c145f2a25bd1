// Which provider and model answer, with which key and base: resolution, the configured test,
// the pick of the primary and the fallback chain.
import type { ConfigFields, ProviderConfig } from '../../store/configStore';
import { providerInfo, type ProviderId } from '../../store/providers';

export interface Candidate {
  provider: string;
  model: string;
}

type Config = Pick<ConfigFields, 'llmConfig' | 'providerConfigs' | 'fallbacks'>;

function recordOf(config: Config, provider: string): ProviderConfig | undefined {
  return config.providerConfigs[provider as ProviderId];
}

function has<K extends keyof ProviderConfig>(
  record: ProviderConfig | undefined,
  field: K,
): boolean {
  return (
    record !== undefined && record !== null && Object.prototype.hasOwnProperty.call(record, field)
  );
}

/** Whether the provider's transport sends a key with its base (all but ollama and keyless custom). */
function sendsKeyWithBase(config: Config, provider: string): boolean {
  if (provider === 'ollama') return false;
  if (provider === 'custom') return (providerKey(config, provider) ?? '') !== '';
  return true;
}

/** The provider's own key; the active provider falls back to the key held in `llmConfig`. */
export function providerKey(config: Config, provider: string): string | undefined {
  const record = recordOf(config, provider);
  if (has(record, 'apiKey')) return record!.apiKey;
  if (provider === config.llmConfig.provider) return config.llmConfig.apiKey;
  return undefined;
}

/**
 * The provider's base, less one trailing "/chat/completions" and then one trailing "/". The
 * active provider may fall back to the base of `llmConfig`, but only where no key travels with
 * it: that base is the local model server's by default, and a key goes only to its own
 * provider's address.
 */
export function providerBase(config: Config, provider: string): string | undefined {
  const record = recordOf(config, provider);
  let base: string | undefined;
  if (has(record, 'baseUrl')) base = record!.baseUrl;
  else if (provider === config.llmConfig.provider && !sendsKeyWithBase(config, provider)) {
    base = config.llmConfig.baseUrl;
  }
  if (typeof base !== 'string') return undefined;
  return base.replace(/\/chat\/completions\/?$/, '').replace(/\/$/, '');
}

const filled = (value: string | undefined): boolean => typeof value === 'string' && value !== '';

/** Whether (provider, model) has a model and the credentials its provider needs. */
export function isConfigured(config: Config, provider: string, model: string | undefined): boolean {
  if (!filled(model)) return false;
  const needs = providerInfo(provider)?.needs ?? 'keyAndBaseUrl';
  const key = filled(providerKey(config, provider));
  const base = filled(providerBase(config, provider));
  switch (needs) {
    case 'baseUrl':
    case 'baseUrlOptionalKey':
      return base;
    case 'key':
      return key;
    case 'keyAndBaseUrl':
      return key && base;
    default: {
      const unknown: never = needs;
      return unknown;
    }
  }
}

/** The primary candidate from the optional provider and model arguments. */
export function pickPrimary(config: Config, model?: string, provider?: string): Candidate {
  const active = config.llmConfig.provider;
  if (typeof provider === 'string' && provider !== '') {
    const record = recordOf(config, provider);
    let picked = '';
    if (model !== undefined) picked = model;
    else if (has(record, 'model')) picked = record!.model ?? '';
    else if (provider === active) picked = config.llmConfig.model;
    return { provider, model: picked };
  }
  const activeRecord = recordOf(config, active);
  let picked: string;
  if (model !== undefined) picked = model;
  else if (has(activeRecord, 'model')) picked = activeRecord!.model ?? '';
  else picked = config.llmConfig.model;
  if (isConfigured(config, active, picked)) return { provider: active, model: picked };
  for (const [id, record] of Object.entries(config.providerConfigs)) {
    if (record && isConfigured(config, id, record.model))
      return { provider: id, model: record.model! };
  }
  return { provider: active, model: '' };
}

/** The primary and the fallbacks, unconfigured and repeated pairs dropped. */
export function buildChain(config: Config, primary: Candidate): Candidate[] {
  const chain: Candidate[] = [];
  for (const entry of [primary, ...config.fallbacks]) {
    if (!entry || !isConfigured(config, entry.provider, entry.model)) continue;
    if (chain.some((c) => c.provider === entry.provider && c.model === entry.model)) continue;
    chain.push({ provider: entry.provider, model: entry.model });
  }
  return chain;
}
