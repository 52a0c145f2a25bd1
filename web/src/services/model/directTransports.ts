// The two transports the page calls itself: the local model server and the messages API.
import { serviceAddresses } from '../serviceAddresses';
import { parseJsonText } from '../jsonText';
import { bodyLines, pageRequest } from './bodyLines';
import { modelTexts } from './modelTexts';
import {
  END_MARKER,
  ModelChatError,
  type ChatChunk,
  type ChatMessage,
  type FetchLike,
  type StopSignal,
} from './types';

/** One trailing "/v1" (with or without a final "/") removed. */
export function withoutV1(base: string): string {
  return base.replace(/\/v1\/?$/, '');
}

function withSystemFirst(messages: ChatMessage[], system: string | undefined): ChatMessage[] {
  return system ? [{ role: 'system', content: system }, ...messages] : messages;
}

function parseJson(text: string): unknown {
  return parseJsonText(text)?.value;
}

function textOr(value: unknown, fallback: string): string {
  return typeof value === 'string' ? value : fallback;
}

/** What both direct transports are given besides their address or key. */
export interface DirectRequest {
  model: string;
  messages: ChatMessage[];
  system: string | undefined;
  fetch: FetchLike;
  stop: StopSignal;
}

export async function* localModelStream(
  base: string,
  { model, messages, system, fetch: fetchFn, stop }: DirectRequest,
): AsyncGenerator<ChatChunk> {
  const response = await pageRequest(
    fetchFn,
    `${withoutV1(base)}/api/chat`,
    {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ model, messages: withSystemFirst(messages, system), stream: true }),
    },
    stop,
  );
  if (!response.ok) throw new ModelChatError(modelTexts.apiError('Ollama', response.status));
  for await (const line of bodyLines(response, stop)) {
    if (line.trim() === '') continue;
    const item = parseJson(line) as { message?: { content?: unknown }; done?: unknown } | undefined;
    if (typeof item !== 'object' || item === null) continue;
    yield { content: textOr(item.message?.content, ''), done: item.done === true };
  }
}

/** The system text of the messages API and the messages it sends. */
export function messagesApiParts(
  messages: ChatMessage[],
  system: string | undefined,
): { system: string | undefined; messages: ChatMessage[] } {
  const parts = [
    system ?? '',
    ...messages.filter((m) => m.role === 'system').map((m) => m.content),
  ];
  const text = parts.filter((p) => typeof p === 'string' && p !== '').join('\n\n');
  return {
    system: text === '' ? undefined : text,
    messages: messages.filter((m) => m.role !== 'system'),
  };
}

export async function* messagesApiStream(
  key: string,
  { model, messages, system, fetch: fetchFn, stop }: DirectRequest,
): AsyncGenerator<ChatChunk> {
  const parts = messagesApiParts(messages, system);
  const body: Record<string, unknown> = { model, messages: parts.messages };
  if (parts.system !== undefined) body.system = parts.system;
  body.stream = true;
  body.max_tokens = 4096;
  const response = await pageRequest(
    fetchFn,
    `${serviceAddresses.anthropicApiBase}/v1/messages`,
    {
      method: 'POST',
      headers: {
        'Content-Type': 'application/json',
        'x-api-key': key,
        'anthropic-version': '2023-06-01',
      },
      body: JSON.stringify(body),
    },
    stop,
  );
  if (!response.ok) throw new ModelChatError(modelTexts.apiError('Anthropic', response.status));
  for await (const line of bodyLines(response, stop)) {
    if (!line.startsWith('data: ')) continue;
    const payload = line.slice('data: '.length);
    if (payload === '[DONE]') {
      yield { ...END_MARKER };
      return;
    }
    const event = parseJson(payload) as { type?: unknown; delta?: { text?: unknown } } | undefined;
    if (typeof event !== 'object' || event === null || event.type !== 'content_block_delta')
      continue;
    yield { content: textOr(event.delta?.text, ''), done: false };
  }
}
