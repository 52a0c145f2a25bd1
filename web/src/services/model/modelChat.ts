// ModelChat: the one road from the interface to a language model. Picks the provider and model,
// walks the fallback chain past unconfigured and cooling candidates, and streams the answer of
// the first candidate that produces output.
import { useConfigStore, type ConfigFields } from '../../store/configStore';
import { serviceAddresses } from '../serviceAddresses';
import { failureMessage } from '../failureText';
import { copilotAccess, createTokenCache, type TokenCache } from './copilotToken';
import { CoolDownTable } from './coolDowns';
import { localModelStream, messagesApiStream } from './directTransports';
import { embedTextWith } from './embedding';
import { listProviderModelsWith } from './modelListing';
import { modelTexts } from './modelTexts';
import { relayStream } from './relayClient';
import { buildChain, pickPrimary, providerBase, providerKey, type Candidate } from './resolution';
import {
  ModelChatError,
  Stopped,
  StopSignal,
  type ChatChunk,
  type ChatMessage,
  type FetchLike,
} from './types';

export const COPILOT_HEADERS: Readonly<Record<string, string>> = {
  'editor-version': 'vscode/1.96.0',
  'editor-plugin-version': 'copilot/1.256.0',
  'openai-organization': 'github-copilot',
};

export interface ModelChatDeps {
  /** The settings read when a chat starts. */
  config: () => Pick<ConfigFields, 'llmConfig' | 'providerConfigs' | 'fallbacks'>;
  fetch: FetchLike;
  now: () => number;
  random: () => number;
  coolDowns: CoolDownTable;
  tokenCache: TokenCache;
}

/** An answer stream: read it item by item; `return()` (a loop's `break`) stops it at once. */
export type ChatStream = AsyncIterableIterator<ChatChunk> & {
  return(): Promise<IteratorResult<ChatChunk>>;
};

function openAiCompatibleBody(model: string, messages: ChatMessage[], system: string | undefined) {
  let sent = messages;
  if (model === 'deepseek-reasoner')
    sent = messages.map(({ role, content }) => ({ role, content }));
  if (system) sent = [{ role: 'system', content: system }, ...sent];
  return { model, messages: sent, stream: true };
}

function transportFor(
  deps: ModelChatDeps,
  config: ReturnType<ModelChatDeps['config']>,
  candidate: Candidate,
  messages: ChatMessage[],
  system: string | undefined,
  stop: StopSignal,
): AsyncGenerator<ChatChunk> {
  const { provider, model } = candidate;
  const key = providerKey(config, provider);
  const base = providerBase(config, provider) ?? '';
  const relay = (
    endpointBase: string,
    relayKey: string | undefined,
    extraHeaders?: Record<string, string>,
  ) =>
    relayStream(
      {
        endpoint: `${endpointBase}/chat/completions`,
        key: relayKey,
        body: openAiCompatibleBody(model, messages, system),
        extraHeaders,
      },
      stop,
      deps.random,
    );

  const direct = { model, messages, system, fetch: deps.fetch, stop };
  switch (provider) {
    case 'ollama':
      return localModelStream(base, direct);
    case 'anthropic':
      return messagesApiStream(key ?? '', direct);
    case 'copilot':
      return (async function* copilot() {
        const access = await copilotAccess(
          key ?? '',
          deps.tokenCache,
          deps.fetch,
          deps.now,
          stop.signal,
        ).catch((error: unknown) => {
          if (stop.stopped) throw new Stopped();
          throw error;
        });
        yield* relay(access.base, access.token, { ...COPILOT_HEADERS });
      })();
    case 'openrouter':
      return relay(base, key, {
        'HTTP-Referer': serviceAddresses.productSiteUrl,
        'X-Title': 'Quorvel',
      });
    case 'custom':
      return relay(base, key === '' ? undefined : key);
    default:
      return relay(base, key);
  }
}

async function* walkChain(
  deps: ModelChatDeps,
  messages: ChatMessage[],
  system: string | undefined,
  model: string | undefined,
  provider: string | undefined,
  stop: StopSignal,
): AsyncGenerator<ChatChunk> {
  const config = deps.config();
  const primary = pickPrimary(config, model, provider);
  if (primary.model === '') throw new ModelChatError(modelTexts.noModelConfigured);

  let lastFailure: string | null = null;
  for (const candidate of buildChain(config, primary)) {
    if (deps.coolDowns.isCooling(candidate.provider, candidate.model)) continue;
    let output = false;
    try {
      for await (const chunk of transportFor(deps, config, candidate, messages, system, stop)) {
        if (stop.stopped) return;
        if (chunk.content !== '' || (typeof chunk.reasoning === 'string' && chunk.reasoning !== ''))
          output = true;
        yield chunk;
        if (stop.stopped) return;
      }
    } catch (error) {
      if (stop.stopped || error instanceof Stopped) return;
      lastFailure = failureMessage(error);
      deps.coolDowns.recordFailure(candidate.provider, candidate.model);
      if (output) throw new ModelChatError(lastFailure);
      continue;
    }
    if (stop.stopped) return;
    if (output) {
      deps.coolDowns.recordOutput(candidate.provider, candidate.model);
      return;
    }
    lastFailure = modelTexts.emptyReply(candidate.provider, candidate.model);
    deps.coolDowns.recordFailure(candidate.provider, candidate.model);
  }
  throw new ModelChatError(lastFailure ?? modelTexts.allModelsUnavailable);
}

export interface ModelChatClient {
  chat(messages: ChatMessage[], system?: string, model?: string, provider?: string): ChatStream;
  listProviderModels(provider: string, baseUrl?: string, apiKey?: string): Promise<string[]>;
  embedText(text: string, settings: { baseUrl: string; model: string }): Promise<number[]>;
}

export function createModelChat(overrides: Partial<ModelChatDeps> = {}): ModelChatClient {
  const now = overrides.now ?? (() => Date.now());
  const deps: ModelChatDeps = {
    config: () => useConfigStore.getState(),
    fetch: (input, init) => globalThis.fetch(input, init),
    random: Math.random,
    coolDowns: new CoolDownTable(now),
    tokenCache: createTokenCache(),
    ...overrides,
    now,
  };
  return {
    chat(messages, system, model, provider) {
      const stop = new StopSignal();
      const inner = walkChain(deps, messages, system, model, provider, stop);
      const stream: ChatStream = {
        next: () =>
          stop.stopped ? Promise.resolve({ done: true, value: undefined }) : inner.next(),
        return: async () => {
          stop.stop();
          await inner.return(undefined).catch(() => undefined);
          return { done: true, value: undefined };
        },
        [Symbol.asyncIterator]() {
          return stream;
        },
      };
      return stream;
    },
    listProviderModels: (provider, baseUrl, apiKey) =>
      listProviderModelsWith(deps, provider, baseUrl, apiKey),
    embedText: (text, settings) => embedTextWith(deps.fetch, text, settings),
  };
}

/** The model client shared by every page: one cool-down table and token cache for the run. */
export const ModelChat: ModelChatClient = createModelChat();

export const chat = ModelChat.chat;
export const listProviderModels = ModelChat.listProviderModels;
export const embedText = ModelChat.embedText;
