// Shared shapes of the model client: messages, stream items, transports and their stop signal.

export interface ChatMessage {
  role: 'system' | 'user' | 'assistant' | string;
  content: string;
  /** Further fields a caller adds are passed on untouched. */
  [field: string]: unknown;
}

/** One item of an answer stream. */
export interface ChatChunk {
  content: string;
  /** Present only on reasoning items. */
  reasoning?: string;
  /** True on the end marker some transports send. */
  done: boolean;
}

export const END_MARKER: ChatChunk = Object.freeze({ content: '', done: true }) as ChatChunk;

/** The failure a stream ends with; its message is what the calling page shows. */
export class ModelChatError extends Error {
  constructor(message: string) {
    super(message);
  }
}

export type FetchLike = (input: string, init?: RequestInit) => Promise<Response>;

/**
 * Fired when the caller stops reading: every wait of a transport ends at once. `signal` aborts
 * the page's own requests.
 */
export class StopSignal {
  private readonly controller = new AbortController();
  private readonly hooks = new Set<() => void>();

  get stopped(): boolean {
    return this.controller.signal.aborted;
  }

  get signal(): AbortSignal {
    return this.controller.signal;
  }

  stop(): void {
    if (this.stopped) return;
    this.controller.abort();
    for (const hook of [...this.hooks]) hook();
    this.hooks.clear();
  }

  /** Runs `hook` on stop (at once when already stopped); answers a function that drops it. */
  onStop(hook: () => void): () => void {
    if (this.stopped) {
      hook();
      return () => undefined;
    }
    this.hooks.add(hook);
    return () => this.hooks.delete(hook);
  }
}

/** Thrown inside a transport when the caller stopped; never reaches the caller. */
export class Stopped extends Error {
  constructor() {
    super('stopped');
    this.name = 'Stopped';
  }
}
