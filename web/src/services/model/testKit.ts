// Test helpers of the model client: a scripted fetch, streamed bodies and a relay that plays
// event streams through the fake bridge.
import { installFakeBridge, type FakeBridge } from '../../testing/fakeBridge';
import type { ChatChunk } from './types';

export interface FetchCall {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: unknown;
}

export type FetchRoute = (call: FetchCall) => Response | Promise<Response>;

/** A fetch that records each request and answers from `route`; it honours an abort signal. */
export function scriptedFetch(route: FetchRoute) {
  const calls: FetchCall[] = [];
  const fetch = async (input: string, init: RequestInit = {}) => {
    const headers: Record<string, string> = {};
    new Headers(init.headers).forEach((value, name) => {
      headers[name] = value;
    });
    const call: FetchCall = {
      url: input,
      method: init.method ?? 'GET',
      headers,
      body: typeof init.body === 'string' ? JSON.parse(init.body) : undefined,
    };
    calls.push(call);
    if (init.signal?.aborted) throw new DOMException('aborted', 'AbortError');
    return route(call);
  };
  return { fetch, calls };
}

/** A reply whose body arrives in the given pieces (texts become UTF-8 bytes). */
export function streamedResponse(pieces: (string | Uint8Array)[], status = 200): Response {
  const encoder = new TextEncoder();
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const piece of pieces)
        controller.enqueue(typeof piece === 'string' ? encoder.encode(piece) : piece);
      controller.close();
    },
  });
  return new Response(body, { status });
}

/** A reply whose body never ends until the request is aborted. */
export function hangingResponse(first: string, signalOf: () => AbortSignal | undefined): Response {
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      controller.enqueue(new TextEncoder().encode(first));
      signalOf()?.addEventListener('abort', () =>
        controller.error(new DOMException('aborted', 'AbortError')),
      );
    },
  });
  return new Response(body, { status: 200 });
}

export const jsonResponse = (value: unknown, status = 200) =>
  new Response(JSON.stringify(value), { status, headers: { 'Content-Type': 'application/json' } });

/** The bytes of a text cut at every offset: [head, tail] for 0..length. */
export function everyByteSplit(text: string): Uint8Array[][] {
  const bytes = new TextEncoder().encode(text);
  const splits: Uint8Array[][] = [];
  for (let i = 0; i <= bytes.length; i += 1) splits.push([bytes.slice(0, i), bytes.slice(i)]);
  return splits;
}

export type RelayScript =
  { chunks: string[]; end?: 'done' | { error: string } | 'hang' } | { reject: string };

/**
 * A fake bridge whose `llm_stream` plays one script per call, in order (the last repeats):
 * chunk events, then done, an error or nothing. Events are emitted after the invocation.
 */
export function relayBridge(
  scripts: RelayScript[],
  handlers: Record<string, (a: Record<string, unknown>) => unknown> = {},
) {
  let call = 0;
  const streams: Record<string, unknown>[] = [];
  let bridge: FakeBridge;
  bridge = installFakeBridge({
    ...handlers,
    llm_stream: async (args) => {
      streams.push(args);
      const script = scripts[Math.min(call, scripts.length - 1)];
      call += 1;
      if ('reject' in script) throw script.reject;
      const id = String(args.eventId);
      setTimeout(() => {
        for (const chunk of script.chunks) bridge.emit(`llm-chunk-${id}`, chunk);
        const end = script.end ?? 'done';
        if (end === 'done') bridge.emit(`llm-done-${id}`);
        else if (end !== 'hang') bridge.emit(`llm-error-${id}`, end.error);
      }, 0);
      return null;
    },
  });
  return { bridge, streams };
}

/** Reads a stream to its end: the items, and the failure text when it failed. */
export async function drain(
  stream: AsyncIterable<ChatChunk>,
): Promise<{ items: ChatChunk[]; error?: string }> {
  const items: ChatChunk[] = [];
  try {
    for await (const item of stream) items.push(item);
    return { items };
  } catch (error) {
    return { items, error: (error as Error).message };
  }
}

/** A data line of the chat-completion stream carrying `delta`. */
export const sse = (delta: Record<string, unknown>) =>
  `data: ${JSON.stringify({ choices: [{ delta }] })}\n\n`;
