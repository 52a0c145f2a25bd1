// The Copilot token exchange and its one-slot cache, shared by every page for the run.
import { serviceAddresses } from '../serviceAddresses';
import type { FetchLike } from './types';

/** The GitHub OAuth-token and user-to-server-token prefixes: such keys are exchanged. */
const EXCHANGED_PREFIXES = ['gho_', 'ghu_'];

/** A cached token is used until this long before it expires. */
export const TOKEN_MARGIN_MS = 300_000;

export interface CopilotAccess {
  token: string;
  base: string;
}

export interface TokenCache {
  slot: { token: string; expiresAt: number } | null;
}

export function createTokenCache(): TokenCache {
  return { slot: null };
}

function expiryOf(value: unknown): number {
  if (typeof value === 'number') return value;
  if (typeof value === 'string') return new Date(value).getTime();
  return Number.NaN;
}

/**
 * The token and base for a key. Keys without the exchanged prefixes go to the GitHub Models
 * endpoint as they are; any failed exchange falls back to the key itself, silently.
 */
export async function copilotAccess(
  key: string,
  cache: TokenCache,
  fetchFn: FetchLike,
  now: () => number,
  signal?: AbortSignal,
): Promise<CopilotAccess> {
  if (!EXCHANGED_PREFIXES.some((prefix) => key.startsWith(prefix))) {
    return { token: key, base: serviceAddresses.githubModelsBase };
  }
  const chatBase = serviceAddresses.copilotApiBase;
  if (cache.slot && now() < cache.slot.expiresAt - TOKEN_MARGIN_MS) {
    return { token: cache.slot.token, base: chatBase };
  }
  try {
    const response = await fetchFn(`${serviceAddresses.githubApiBase}/copilot_internal/v2/token`, {
      method: 'GET',
      headers: { Authorization: `token ${key}`, Accept: 'application/json' },
      signal,
    });
    if (response.ok) {
      const reply = (await response.json()) as { token?: unknown; expires_at?: unknown } | null;
      if (typeof reply?.token === 'string') {
        cache.slot = { token: reply.token, expiresAt: expiryOf(reply.expires_at) };
        return { token: reply.token, base: chatBase };
      }
    }
  } catch (error) {
    if (signal?.aborted) throw error;
  }
  return { token: key, base: chatBase };
}
