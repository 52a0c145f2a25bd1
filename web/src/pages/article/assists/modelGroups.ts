// The models the assists offer, grouped by provider, and the choice kept among them. The offer
// rules are the picker's own: they look only at each provider's stored entry.
import type { ConfigFields } from '../../../store/configStore';
import type { ProviderId } from '../../../store/providers';

export interface ModelGroup {
  provider: ProviderId;
  /** Non-empty, each name once. */
  models: string[];
}

export interface ModelChoice {
  /** Empty when there is no choice. */
  provider: string;
  model: string;
}

export const NO_CHOICE: ModelChoice = Object.freeze({ provider: '', model: '' });

const filled = (value: unknown): boolean => typeof value === 'string' && value.trim() !== '';

function offered(provider: string, record: { apiKey?: unknown; baseUrl?: unknown }): boolean {
  if (provider === 'ollama') return true;
  if (provider === 'anthropic' || provider === 'copilot') return filled(record.apiKey);
  return filled(record.apiKey) && filled(record.baseUrl);
}

/** One group per offered provider with a model, in the stored entries' order. */
export function modelGroups(providerConfigs: ConfigFields['providerConfigs']): ModelGroup[] {
  const groups: ModelGroup[] = [];
  for (const [provider, record] of Object.entries(providerConfigs)) {
    if (record === null || typeof record !== 'object' || !offered(provider, record)) continue;
    const names = [record.model, ...(Array.isArray(record.models) ? record.models : [])].filter(
      (name): name is string => filled(name),
    );
    const models = [...new Set(names)];
    if (models.length > 0) groups.push({ provider: provider as ProviderId, models });
  }
  return groups;
}

/**
 * The choice after the groups or the active provider and model changed: kept while its group
 * still lists it, else the active provider's group (or the first) with the active model when
 * listed (or the group's first).
 */
export function checkModelChoice(
  choice: ModelChoice,
  groups: ModelGroup[],
  active: { provider: string; model: string },
): ModelChoice {
  const kept = groups.find((group) => group.provider === choice.provider);
  if (kept && kept.models.includes(choice.model)) return choice;
  const group = groups.find((g) => g.provider === active.provider) ?? groups[0];
  if (!group) return NO_CHOICE;
  return {
    provider: group.provider,
    model: group.models.includes(active.model) ? active.model : group.models[0],
  };
}
