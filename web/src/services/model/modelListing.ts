// The model listing behind the settings dialog's "Test connection".
import { providerInfo } from '../../store/providers';
import { serviceAddresses } from '../serviceAddresses';
import { copilotAccess, type TokenCache } from './copilotToken';
import { withoutV1 } from './directTransports';
import type { FetchLike } from './types';

/** Model ids Copilot offers beyond those its list answers. */
export const COPILOT_SUPPLEMENT: readonly string[] = [
  'gpt-4o',
  'gpt-4o-mini',
  'gpt-4.1',
  'gpt-4.1-mini',
  'gpt-4.1-nano',
  'o1',
  'o1-mini',
  'o3',
  'o3-mini',
  'o4-mini',
  'claude-3-5-sonnet',
  'claude-3-7-sonnet',
  'claude-sonnet-4-5',
  'claude-sonnet-4-6',
  'gemini-2.0-flash',
  'gemini-2.5-flash-preview',
  'gemini-2.5-pro-preview',
  'meta-llama-3.3-70b-instruct',
  'meta-llama-3.1-405b-instruct',
  'mistral-large-2411',
  'mistral-nemo',
  'deepseek-v3',
  'deepseek-r1',
  'phi-4',
  'phi-4-mini',
];

export const LOCAL_MODEL_LISTING_BASE = 'http://localhost:11434';

export interface ListingDeps {
  fetch: FetchLike;
  tokenCache: TokenCache;
  now: () => number;
}

function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

function field(item: unknown, name: string): unknown {
  return typeof item === 'object' && item !== null
    ? (item as Record<string, unknown>)[name]
    : undefined;
}

function textsOf(items: unknown[], name: string): string[] {
  return items.map((item) => field(item, name)).filter((v): v is string => typeof v === 'string');
}

async function ollamaModels(baseUrl: string, deps: ListingDeps): Promise<string[]> {
  const base = withoutV1(baseUrl === '' ? LOCAL_MODEL_LISTING_BASE : baseUrl);
  const response = await deps.fetch(`${base}/api/tags`, { method: 'GET' });
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  const reply = await response.json();
  return textsOf(listOf(field(reply, 'models')), 'name');
}

/** The name a Copilot list entry contributes: the part after "/models/" when it has one. */
function copilotName(name: string): string {
  const at = name.indexOf('/models/');
  if (at < 0) return name;
  const rest = name.slice(at + '/models/'.length);
  const slash = rest.indexOf('/');
  return slash < 0 ? rest : rest.slice(0, slash);
}

async function copilotModels(apiKey: string, deps: ListingDeps): Promise<string[]> {
  const { token } = await copilotAccess(apiKey, deps.tokenCache, deps.fetch, deps.now);
  const response = await deps.fetch(`${serviceAddresses.copilotApiBase}/models`, {
    method: 'GET',
    headers: { Authorization: `Bearer ${token}` },
  });
  const names: string[] = [];
  const add = (name: string) => {
    if (!names.includes(name)) names.push(name);
  };
  if (response.ok) {
    const reply: unknown = await response.json();
    const items = Array.isArray(reply) ? reply : listOf(field(reply, 'data'));
    for (const item of items) {
      const name = field(item, 'id') ?? field(item, 'name');
      if (typeof name === 'string') add(copilotName(name));
    }
  }
  COPILOT_SUPPLEMENT.forEach(add);
  return names;
}

async function siliconflowModels(apiKey: string, deps: ListingDeps): Promise<string[]> {
  const response = await deps.fetch(`${serviceAddresses.siliconflowApiBase}/v1/models`, {
    method: 'GET',
    headers: { Authorization: `Bearer ${apiKey}` },
  });
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  const reply = await response.json();
  return textsOf(listOf(field(reply, 'data')), 'id');
}

/** The ids an OpenAI-compatible base lists, or null for any other outcome. */
async function compatibleModels(
  baseUrl: string,
  apiKey: string,
  deps: ListingDeps,
): Promise<string[] | null> {
  const base = baseUrl.replace(/\/+$/, '');
  const url = base.endsWith('/v1') ? `${base}/models` : `${base}/v1/models`;
  try {
    const headers: Record<string, string> = {};
    if (apiKey !== '') headers.Authorization = `Bearer ${apiKey}`;
    const response = await deps.fetch(url, { method: 'GET', headers });
    if (!response.ok) return null;
    const ids = listOf(field(await response.json(), 'data'))
      .map((m) => field(m, 'id'))
      .filter((id): id is string => typeof id === 'string' && id !== '');
    return ids.length > 0 ? ids : null;
  } catch {
    // A base that cannot be reached or answers with no JSON lists nothing: the caller falls
    // back to the provider's known models.
    return null;
  }
}

/** The model ids of one provider, given that provider's own base URL and key. */
export async function listProviderModelsWith(
  deps: ListingDeps,
  provider: string,
  baseUrl?: string,
  apiKey?: string,
): Promise<string[]> {
  const base = baseUrl ?? '';
  const key = apiKey ?? '';
  if (provider === 'ollama') return ollamaModels(base, deps);
  if (provider === 'copilot') return copilotModels(key, deps);
  if (provider === 'siliconflow' && key !== '') return siliconflowModels(key, deps);
  if (base !== '' && (key !== '' || provider === 'custom')) {
    const ids = await compatibleModels(base, key, deps);
    if (ids) return ids;
  }
  return [...(providerInfo(provider)?.builtInModels ?? [])];
}
