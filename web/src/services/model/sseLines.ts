// Line framing and item extraction of the chat-completion event stream the relay delivers.
import { parseJsonText } from '../jsonText';
import type { ChatChunk } from './types';

/** Splits text arriving in pieces into complete lines; CR LF counts as LF. */
export class LineBuffer {
  private rest = '';

  /** Adds a piece; answers the lines it completed, without their line ends. */
  push(piece: string): string[] {
    const text = (this.rest + piece).replace(/\r\n/g, '\n');
    const lines = text.split('\n');
    // A CR ending the kept rest joins an LF that starts the next piece.
    this.rest = lines.pop() ?? '';
    return lines;
  }

  /** The unfinished last line. */
  get pending(): string {
    return this.rest;
  }
}

function nonEmptyText(value: unknown): value is string {
  return typeof value === 'string' && value !== '';
}

/** The JSON value of a `data:` line; undefined for any other line, `[DONE]` and bad JSON. */
function sseLineEvent(line: string): unknown {
  const trimmed = line.trim();
  if (!trimmed.startsWith('data:')) return undefined;
  const payload = trimmed.slice('data:'.length).trim();
  if (payload === '' || payload === '[DONE]') return undefined;
  return parseJsonText(payload)?.value;
}

/**
 * The server's message when the line is an error event (a `data:` line whose object holds
 * `error`, as OpenAI-compatible servers send inside a 200 stream), else null.
 */
function errorOfEvent(event: unknown): string | null {
  if (typeof event !== 'object' || event === null || !('error' in event)) return null;
  const error = (event as { error: unknown }).error;
  if (error === null || error === undefined || error === false) return null;
  if (nonEmptyText(error)) return error;
  const message = (error as { message?: unknown }).message;
  return nonEmptyText(message) ? message : JSON.stringify(error);
}

/** The items of one complete event-stream line: reasoning first, then content. */
export function chunksOfSseLine(line: string): ChatChunk[] {
  return chunksOfEvent(sseLineEvent(line));
}

/** One line read once: the server's error message when it is an error event, else its items. */
export function readSseLine(line: string): { error: string | null; chunks: ChatChunk[] } {
  const event = sseLineEvent(line);
  const error = errorOfEvent(event);
  return { error, chunks: error === null ? chunksOfEvent(event) : [] };
}

function chunksOfEvent(event: unknown): ChatChunk[] {
  if (event === undefined) return [];
  const choices = (event as { choices?: unknown } | null)?.choices;
  const first: unknown = Array.isArray(choices) ? choices[0] : undefined;
  const delta = (first as { delta?: unknown } | null | undefined)?.delta as
    Record<string, unknown> | null | undefined;
  if (typeof delta !== 'object' || delta === null) return [];
  const reasoning =
    delta.reasoning_content === undefined || delta.reasoning_content === null
      ? delta.reasoning
      : delta.reasoning_content;
  const items: ChatChunk[] = [];
  if (nonEmptyText(reasoning)) items.push({ content: '', reasoning, done: false });
  if (nonEmptyText(delta.content)) items.push({ content: delta.content, done: false });
  return items;
}
