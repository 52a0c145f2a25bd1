// Reading a streamed reply body of the page's own requests as complete UTF-8 lines.
import { modelTexts } from './modelTexts';
import { ModelChatError, Stopped, type StopSignal } from './types';

/**
 * The complete LF-ended lines of a body as it arrives; a character split between two pieces is
 * decoded whole and an unfinished last line is dropped. Ends with Stopped once `stop` fires.
 */
export async function* bodyLines(response: Response, stop: StopSignal): AsyncGenerator<string> {
  if (!response.body) throw new ModelChatError(modelTexts.unreadableBody);
  const reader = response.body.getReader();
  const decoder = new TextDecoder('utf-8');
  const dropStop = stop.onStop(() => {
    reader.cancel().catch(() => undefined);
  });
  let rest = '';
  let finished = false;
  try {
    for (;;) {
      let piece: ReadableStreamReadResult<Uint8Array>;
      try {
        piece = await reader.read();
      } catch (error) {
        if (stop.stopped) throw new Stopped();
        throw error;
      }
      if (stop.stopped) throw new Stopped();
      if (piece.done) break;
      const lines = (rest + decoder.decode(piece.value, { stream: true })).split('\n');
      rest = lines.pop() ?? '';
      for (const line of lines) yield line;
    }
    finished = true;
  } finally {
    dropStop();
    if (!finished) reader.cancel().catch(() => undefined);
  }
}

/** Runs a request of the page, turning a stop during the wait into Stopped. */
export async function pageRequest(
  fetchFn: (input: string, init?: RequestInit) => Promise<Response>,
  url: string,
  init: RequestInit,
  stop: StopSignal,
): Promise<Response> {
  try {
    return await fetchFn(url, { ...init, signal: stop.signal });
  } catch (error) {
    if (stop.stopped) throw new Stopped();
    throw error;
  }
}
