// When the preview frame takes its new document. The frame lays out and paints on the page
// thread that also draws the editor, and a long document holds that thread for as long as its
// load takes. A document is therefore handed over only once the writer has paused for at least
// the time its load is expected to take, so that keys arriving faster than the frame loads never
// wait behind a load. The newest document waiting replaces any older one; the last document
// offered always reaches the frame at the next such pause.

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
  /** The frame has loaded the document last handed to it. */
  loaded: () => void;
  /** Nothing reaches the frame after this. */
  dispose: () => void;
}

/** The expected load time of a document of `length` characters, from the last load measured. */
export function expectedLoadMs(
  last: { length: number; ms: number } | null,
  length: number,
): number {
  if (!last || last.length <= 0 || !(last.ms > 0)) return 0;
  return (last.ms * length) / last.length;
}

export function createPreviewHandover(
  clock: HandoverClock,
  show: (document: string) => void,
): PreviewHandover {
  let waiting: string | null = null;
  let lastInput = Number.NEGATIVE_INFINITY;
  let timer: number | null = null;
  let handed: { length: number; at: number } | null = null;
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
    handed = { length: document.length, at: now };
    show(document);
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
    loaded: () => {
      if (!handed) return;
      lastLoad = { length: handed.length, ms: clock.now() - handed.at };
      handed = null;
    },
    dispose: () => {
      disposed = true;
      stopTimer();
    },
  };
}
