import providerList from '../../../config/providers.json';

/** What the model client needs to reach a provider. */
export type ProviderNeeds = 'baseUrl' | 'key' | 'keyAndBaseUrl' | 'baseUrlOptionalKey';

/** A provider's id: one of `PROVIDER_IDS` (config/providers.json, which the shell reads too). */
export type ProviderId = string;

export interface ProviderInfo {
  id: ProviderId;
  label: string;
  needs: ProviderNeeds;
  showBaseUrl: boolean;
  showApiKey: boolean;
  apiKeyOptional: boolean;
  /** Placeholder of the empty Base URL field; never stored, never used as an address. */
  baseUrlHint: string | null;
  /** What the model listing answers when the provider's own list cannot be had. */
  builtInModels: readonly string[];
}

export const LOCAL_MODEL_SERVER_URL = 'http://127.0.0.1:11434';

/** A row of config/providers.json. */
export interface ProviderRow {
  id: string;
  label: string;
  needs: string;
  /** Where loaded keys are applied, counted from 0. */
  keyOrder: number;
  /** The public OpenAI-compatible API base, where the provider has one. */
  apiBase: string | null;
  models: readonly string[];
}

const FIELDS: Record<
  ProviderNeeds,
  Pick<ProviderInfo, 'showBaseUrl' | 'showApiKey' | 'apiKeyOptional'>
> = {
  baseUrl: { showBaseUrl: true, showApiKey: false, apiKeyOptional: false },
  key: { showBaseUrl: false, showApiKey: true, apiKeyOptional: false },
  keyAndBaseUrl: { showBaseUrl: true, showApiKey: true, apiKeyOptional: false },
  baseUrlOptionalKey: { showBaseUrl: true, showApiKey: true, apiKeyOptional: true },
};

const isNeeds = (needs: string): needs is ProviderNeeds => Object.hasOwn(FIELDS, needs);

/**
 * The provider table from the rows of the data file, in their order, and the order in which
 * loaded keys are applied. Throws on a row that cannot be a provider, naming it.
 */
export function providerTable(rows: readonly ProviderRow[]): {
  providers: ProviderInfo[];
  keyApplyOrder: ProviderId[];
} {
  const providers = rows.map((row, i): ProviderInfo => {
    const fault = (what: string) => new Error(`provider ${i} (${String(row.id)}): ${what}`);
    if (typeof row.id !== 'string' || !/^[a-z0-9]+(-[a-z0-9]+)*$/.test(row.id)) {
      throw fault('no plain id');
    }
    if (rows.findIndex((other) => other.id === row.id) !== i) throw fault('listed twice');
    if (!isNeeds(row.needs)) throw fault(`unknown needs "${String(row.needs)}"`);
    if (row.apiBase !== null && !/^https:\/\/[^/?#]+/.test(row.apiBase)) {
      throw fault('API base is no https address');
    }
    return {
      id: row.id,
      label: row.label,
      needs: row.needs,
      ...FIELDS[row.needs],
      baseUrlHint: row.apiBase ?? (row.needs === 'baseUrl' ? LOCAL_MODEL_SERVER_URL : null),
      builtInModels: [...row.models],
    };
  });
  const keyApplyOrder: ProviderId[] = [];
  rows.forEach((row) => {
    if (!Number.isInteger(row.keyOrder) || row.keyOrder < 0 || row.keyOrder >= rows.length) {
      throw new Error(
        `provider ${row.id}: key order ${row.keyOrder} is not 0 to ${rows.length - 1}`,
      );
    }
    if (keyApplyOrder[row.keyOrder] !== undefined) {
      throw new Error(`provider ${row.id}: key order ${row.keyOrder} is taken`);
    }
    keyApplyOrder[row.keyOrder] = row.id;
  });
  return { providers, keyApplyOrder };
}

const table = providerTable(providerList.providers);

/** The model providers, in the order of the settings dialog's provider select. */
export const PROVIDERS: readonly ProviderInfo[] = table.providers;

export const PROVIDER_IDS: readonly ProviderId[] = PROVIDERS.map((p) => p.id);

/** The order in which loaded keys are applied to the store. */
export const KEY_APPLY_ORDER: readonly ProviderId[] = table.keyApplyOrder;

/** Public OpenAI-compatible API bases of the providers that have one. */
export const PUBLIC_API_BASES: Partial<Record<ProviderId, string>> = Object.fromEntries(
  providerList.providers.flatMap((row) => (row.apiBase !== null ? [[row.id, row.apiBase]] : [])),
);

export function providerInfo(id: string): ProviderInfo | undefined {
  return PROVIDERS.find((p) => p.id === id);
}

export function isProviderId(id: unknown): id is ProviderId {
  return typeof id === 'string' && (PROVIDER_IDS as readonly string[]).includes(id);
}
