// Whether the window is in use: shown and focused. While it is not, the page's animations stay
// paused (the root element's `data-motion` is "paused"), so a program left in the background or
// minimised draws nothing.

export interface ActivitySource {
  document: Pick<Document, 'hidden' | 'hasFocus' | 'addEventListener' | 'removeEventListener'>;
  window: Pick<Window, 'addEventListener' | 'removeEventListener'>;
}

const browserSource = (): ActivitySource => ({ document, window });

export function windowActive(source: ActivitySource = browserSource()): boolean {
  return !source.document.hidden && source.document.hasFocus();
}

/**
 * Calls `onChange` with the new state whenever the window is shown, hidden, focused or left;
 * answers the function that stops watching.
 */
export function watchWindowActivity(
  onChange: (active: boolean) => void,
  source: ActivitySource = browserSource(),
): () => void {
  let active = windowActive(source);
  const update = () => {
    const now = windowActive(source);
    if (now === active) return;
    active = now;
    onChange(now);
  };
  source.document.addEventListener('visibilitychange', update);
  source.window.addEventListener('focus', update);
  source.window.addEventListener('blur', update);
  return () => {
    source.document.removeEventListener('visibilitychange', update);
    source.window.removeEventListener('focus', update);
    source.window.removeEventListener('blur', update);
  };
}

/** Keeps the root element's `data-motion` on "on" or "paused" with the window's state. */
export function markWindowActivity(
  root: HTMLElement = document.documentElement,
  source: ActivitySource = browserSource(),
): () => void {
  const mark = (active: boolean) => {
    root.dataset.motion = active ? 'on' : 'paused';
  };
  mark(windowActive(source));
  return watchWindowActivity(mark, source);
}
