// The relay client: one streamed request through the back end's `llm_stream` command and its
// chunk, done and error events, read as a chat-completion event stream.
import { invokeCommand, listenEvent } from '../../bridge/commands';
import type { Unlisten } from '../../bridge/shellBridge';
import { failureMessage } from '../failureText';
import { LineBuffer, readSseLine } from './sseLines';
import { END_MARKER, ModelChatError, Stopped, type ChatChunk, type StopSignal } from './types';

export interface RelayRequest {
  endpoint: string;
  /** Left out of the command when undefined; an empty key is sent as the empty text. */
  key?: string;
  body: unknown;
  extraHeaders?: Record<string, string>;
}

type RelayEvent =
  { kind: 'chunk'; text: string } | { kind: 'done' } | { kind: 'error'; text: string };

const BASE36 = '0123456789abcdefghijklmnopqrstuvwxyz';

/** Eight random base-36 characters, new for every request. */
export function newStreamId(random: () => number = Math.random): string {
  let id = '';
  for (let i = 0; i < 8; i += 1) id += BASE36[Math.floor(random() * 36) % 36];
  return id;
}

/** Events in arrival order, with one reader waiting for the next. */
class EventQueue {
  private readonly items: RelayEvent[] = [];
  private wake: (() => void) | null = null;

  put(event: RelayEvent): void {
    this.items.push(event);
    this.wake?.();
    this.wake = null;
  }

  async take(stop: StopSignal): Promise<RelayEvent> {
    while (this.items.length === 0) {
      if (stop.stopped) throw new Stopped();
      await new Promise<void>((resolve) => {
        const drop = stop.onStop(resolve);
        this.wake = () => {
          drop();
          resolve();
        };
      });
    }
    return this.items.shift()!;
  }
}

export async function* relayStream(
  request: RelayRequest,
  stop: StopSignal,
  random: () => number = Math.random,
): AsyncGenerator<ChatChunk> {
  const id = newStreamId(random);
  const queue = new EventQueue();
  const unlisteners: Unlisten[] = [];
  try {
    try {
      unlisteners.push(
        await listenEvent(`llm-chunk-${id}`, (p) =>
          queue.put({ kind: 'chunk', text: String(p ?? '') }),
        ),
      );
      unlisteners.push(await listenEvent(`llm-done-${id}`, () => queue.put({ kind: 'done' })));
      unlisteners.push(
        await listenEvent(`llm-error-${id}`, (p) =>
          queue.put({ kind: 'error', text: String(p ?? '') }),
        ),
      );
    } catch (error) {
      throw new ModelChatError(failureMessage(error));
    }
    if (stop.stopped) return;

    const args: Record<string, unknown> = {
      url: request.endpoint,
      body: JSON.stringify(request.body),
      eventId: id,
      extraHeaders: request.extraHeaders ?? null,
    };
    if (request.key !== undefined) args.apiKey = request.key;
    invokeCommand('llm_stream', args).catch((error: unknown) =>
      queue.put({ kind: 'error', text: failureMessage(error) }),
    );

    const lines = new LineBuffer();
    for (;;) {
      let event: RelayEvent;
      try {
        event = await queue.take(stop);
      } catch (error) {
        if (error instanceof Stopped) return;
        throw error;
      }
      if (event.kind === 'error') throw new ModelChatError(event.text);
      if (event.kind === 'done') {
        yield { ...END_MARKER };
        return;
      }
      for (const line of lines.push(event.text)) {
        const { error, chunks } = readSseLine(line);
        if (error !== null) throw new ModelChatError(error);
        for (const chunk of chunks) yield chunk;
      }
    }
  } finally {
    for (const unlisten of unlisteners) unlisten();
  }
}
