// The text of a field that shows every key at once and hands it to its store later: after a
// pause in typing, when the field loses focus or goes away, and whenever a reader flushes the
// pending edits. A key press thus costs the field's own render only: no store write, no stored
// copy, no render of whatever else reads the store.
import { useCallback, useEffect, useRef, useState } from 'react';
import { holdPendingEdit } from '../store/pendingEdits';

/** Pause in typing after which a field's text goes to its store. */
export const DRAFT_DELAY_MS = 250;

export interface DraftText {
  value: string;
  /** The field's new text, as typed. */
  change: (text: string) => void;
  /** Hands the pending text to the store now (the field's blur). */
  flush: () => void;
}

/**
 * `stored` is the store's value; it replaces the shown text whenever it changes while nothing is
 * pending (a provider switch, a reset, an answer that fills the field). `commit` writes a text to
 * the store; the one of the latest render is used.
 */
export function useDraftText(
  stored: string,
  commit: (text: string) => void,
  delayMs = DRAFT_DELAY_MS,
): DraftText {
  const [value, setValue] = useState(stored);
  const pending = useRef<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const commitRef = useRef(commit);
  commitRef.current = commit;

  const flush = useCallback(() => {
    clearTimeout(timer.current);
    timer.current = undefined;
    const text = pending.current;
    if (text === null) return;
    pending.current = null;
    commitRef.current(text);
  }, []);

  useEffect(() => {
    if (pending.current === null) setValue(stored);
  }, [stored]);

  // Going away hands the last keys to the store.
  useEffect(() => {
    const release = holdPendingEdit(flush);
    return () => {
      release();
      flush();
    };
  }, [flush]);

  const change = useCallback(
    (text: string) => {
      setValue(text);
      pending.current = text;
      clearTimeout(timer.current);
      timer.current = setTimeout(flush, delayMs);
    },
    [flush, delayMs],
  );

  return { value, change, flush };
}
