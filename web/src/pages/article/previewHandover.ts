// When the preview frame takes its new document. The frame parses, lays out and paints on the
// page thread that also draws the editor, and a long document holds that thread for as long as
// that takes. A document is therefore handed over only once the writer has paused for at least
// the time the document is expected to cost, so that keys arriving faster than the frame takes
// up documents never wait behind one. The newest document waiting replaces any older one; the
// last document offered always reaches the frame at the next such pause.
//
// The cost measured is the document's own: from the hand-over until the frame has parsed it and
// the page has drawn it once. The article's pictures load after that, each from its own host,
// and are never waited for: a host that answers late or never does not hold the preview.

export interface HandoverClock {
  now: () => number;
  setTimer: (run: () => void, ms: number) => number;
  clearTimer: (id: number) => void;
}

export interface PreviewHandover {
  /** A new complete document for the frame. */
  offer: (document: string) => void;
  /** The writer pressed a key or changed the text. */
  input: () => void;
  /** The frame has parsed document `number` and the page has drawn it once. */
  drawn: (number: number) => void;
  /** Nothing reaches the frame after this. */
  dispose: () => void;
}

/** The expected cost of a document of `length` characters, from the last one measured. */
export function expectedLoadMs(
  last: { length: number; ms: number } | null,
  length: number,
): number {
  if (!last || last.length <= 0 || !(last.ms > 0)) return 0;
  return (last.ms * length) / last.length;
}

/**
 * `show` gets each document handed over with its number; the frame reports the number back
 * through `drawn`, so that a late report of an earlier document measures nothing.
 */
export function createPreviewHandover(
  clock: HandoverClock,
  show: (document: string, number: number) => void,
): PreviewHandover {
  let waiting: string | null = null;
  let lastInput = Number.NEGATIVE_INFINITY;
  let timer: number | null = null;
  let count = 0;
  let handed: { number: number; length: number; at: number } | null = null;
  let lastLoad: { length: number; ms: number } | null = null;
  let disposed = false;

  const stopTimer = () => {
    if (timer !== null) clock.clearTimer(timer);
    timer = null;
  };

  const tryHand = () => {
    stopTimer();
    if (disposed || waiting === null) return;
    const due = lastInput + expectedLoadMs(lastLoad, waiting.length);
    const now = clock.now();
    if (now < due) {
      timer = clock.setTimer(tryHand, due - now);
      return;
    }
    const document = waiting;
    waiting = null;
    count += 1;
    handed = { number: count, length: document.length, at: now };
    show(document, count);
  };

  return {
    offer: (document) => {
      waiting = document;
      tryHand();
    },
    input: () => {
      lastInput = clock.now();
      if (waiting !== null) tryHand();
    },
    drawn: (number) => {
      if (!handed || handed.number !== number) return;
      lastLoad = { length: handed.length, ms: clock.now() - handed.at };
      handed = null;
    },
    dispose: () => {
      disposed = true;
      stopTimer();
    },
  };
}
