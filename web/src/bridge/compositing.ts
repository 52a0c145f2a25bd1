import { invokeCommand, isDesktop } from './commands';
import { drawsInSoftware } from './shellBridge';

// A web view drawing in software holds its whole page in layers, some hundred megabytes, while
// it composites, and once it has started compositing it keeps on until the shell hands it its
// settings again. The shell does that when asked; the view then leaves compositing when the
// last layer that needs it goes. Asking is useful only once such a layer is on screen (a ring
// turned in 3-D, WebGL, a backdrop blur, a running transition or animation of transform or
// opacity), and it must come before that layer goes.

let pending = false;

/**
 * Starts the view's next full compositing pass, where it leaves compositing when no layer needs
 * it: the root scrolls by a pixel and back within this task, over an element that makes room for
 * it, so nothing is drawn moved. Without it a view handed its settings after its last layer went
 * would stay in compositing until the next such pass, and when that pass is a change of the
 * window's size, WebKit leaves compositing in the middle of it and its web process crashes.
 */
export function startCompositingPass(): void {
  const root = document.scrollingElement ?? document.documentElement;
  const room = document.createElement('div');
  room.style.cssText = 'position:absolute;left:0;top:100%;width:1px;height:1px;visibility:hidden';
  document.documentElement.append(room);
  const top = root.scrollTop;
  root.scrollTop = top + 1;
  root.scrollTop = top;
  room.remove();
}

/**
 * Asks the shell, after the next two frames (by when the layer of something just shown has been
 * drawn), to let the view leave compositing once nothing needs it. Calls meanwhile are one.
 */
export function releaseCompositingSoon(): void {
  if (pending || !isDesktop() || !drawsInSoftware()) return;
  pending = true;
  requestAnimationFrame(() =>
    requestAnimationFrame(() => {
      pending = false;
      invokeCommand('release_compositing').then(startCompositingPass, () => undefined);
    }),
  );
}

/** The properties whose transitions WebKit runs on a layer of their own. */
export const COMPOSITED_PROPERTIES: ReadonlySet<string> = new Set([
  'transform',
  'translate',
  'rotate',
  'scale',
  'opacity',
  'filter',
  'backdrop-filter',
]);

/**
 * In a web view drawing in software: after every animation and every transition of a property in
 * COMPOSITED_PROPERTIES that starts, the view may leave compositing once they are over. Answers
 * the function that stops watching.
 */
export function watchCompositedMotion(root: Document = document): () => void {
  if (!isDesktop() || !drawsInSoftware()) return () => undefined;
  const onTransition = (event: Event) => {
    if (COMPOSITED_PROPERTIES.has((event as TransitionEvent).propertyName)) {
      releaseCompositingSoon();
    }
  };
  const onAnimation = () => releaseCompositingSoon();
  root.addEventListener('transitionstart', onTransition, true);
  root.addEventListener('animationstart', onAnimation, true);
  return () => {
    root.removeEventListener('transitionstart', onTransition, true);
    root.removeEventListener('animationstart', onAnimation, true);
  };
}
