// The configured model list of the card studio's model selectors, and the text model it picks.
import type { ProviderConfig } from '../../../store/configStore';

/** The active provider and model of the settings, with the active key and base URL. */
export interface ActiveModel {
  provider: string;
  model: string;
  apiKey?: string;
  baseUrl?: string;
}

export interface ModelOption {
  provider: string;
  model: string;
  /** provider "::" model */
  value: string;
  /** provider " / " model */
  label: string;
}

type ProviderRecord = ProviderConfig & { pinnedModels?: unknown };

const filled = (value: unknown): value is string =>
  typeof value === 'string' && value.trim() !== '';

/** Whether a provider can be called with this key and base URL. */
function qualifies(provider: string, apiKey: unknown, baseUrl: unknown): boolean {
  if (provider === 'ollama') return true;
  if (provider === 'anthropic' || provider === 'copilot') return filled(apiKey);
  return filled(apiKey) && filled(baseUrl);
}

const names = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

const option = (provider: string, model: string): ModelOption => ({
  provider,
  model,
  value: `${provider}::${model}`,
  label: `${provider} / ${model}`,
});

/**
 * Every qualifying provider's model, pinned models and listed models, in the order of the
 * providers' keys; the active pair first when it qualifies; each pair once. The active
 * provider's key is read as the settings hold it: the key save of the settings dialog writes it
 * to the provider's record only, so the record's key (empty once removed) comes before the one
 * `llmConfig` took at start or at a provider switch.
 */
export function configuredModels(
  llmConfig: ActiveModel,
  providerConfigs: Readonly<Record<string, ProviderRecord | undefined>>,
): ModelOption[] {
  const pairs: ModelOption[] = [];
  for (const [provider, record] of Object.entries(providerConfigs)) {
    if (!record || !qualifies(provider, record.apiKey, record.baseUrl)) continue;
    const seen = new Set<string>();
    for (const model of [record.model, ...names(record.pinnedModels), ...names(record.models)]) {
      if (!filled(model) || seen.has(model)) continue;
      seen.add(model);
      pairs.push(option(provider, model));
    }
  }
  const activeKey = providerConfigs[llmConfig.provider]?.apiKey ?? llmConfig.apiKey;
  if (qualifies(llmConfig.provider, activeKey, llmConfig.baseUrl) && filled(llmConfig.model)) {
    pairs.unshift(option(llmConfig.provider, llmConfig.model.trim()));
  }
  const firsts = new Map<string, ModelOption>();
  for (const pair of pairs) if (!firsts.has(pair.value)) firsts.set(pair.value, pair);
  return [...firsts.values()];
}

/** The selection kept when still listed; else the active pair, else the first, else none. */
export function pickTextModel(
  selected: string,
  options: readonly ModelOption[],
  active: ActiveModel,
): string {
  if (selected !== '' && options.some((o) => o.value === selected)) return selected;
  const activeValue = `${active.provider}::${active.model.trim()}`;
  if (options.some((o) => o.value === activeValue)) return activeValue;
  return options[0]?.value ?? '';
}

/** The provider and model of an option value. */
export function splitModelValue(value: string): { provider: string; model: string } {
  const at = value.indexOf('::');
  return at === -1
    ? { provider: '', model: value }
    : { provider: value.slice(0, at), model: value.slice(at + 2) };
}
