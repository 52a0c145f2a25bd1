// Line framing and item extraction of the chat-completion event stream the relay delivers.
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

/** The items of one complete event-stream line: reasoning first, then content. */
export function chunksOfSseLine(line: string): ChatChunk[] {
  const trimmed = line.trim();
  if (!trimmed.startsWith('data:')) return [];
  const payload = trimmed.slice('data:'.length).trim();
  if (payload === '' || payload === '[DONE]') return [];
  let event: unknown;
  try {
    event = JSON.parse(payload);
  } catch {
    return [];
  }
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
