// Runs inside the sandboxed article preview frame, in its own opaque origin. It takes up the
// reading position that the page carried over from the previous render, and reports each new
// position to the page, so that a new render keeps the writer's place. It runs once the document
// is parsed and tells the page so, with the document's number: the page then knows what the
// document itself cost, without waiting for its pictures.
(() => {
  const script = document.currentScript;
  const start = Math.max(0, Number(script && script.dataset.scrollTop) || 0);
  const number = Number(script && script.dataset.document);
  let userMoved = false;
  let pending = 0;

  const restore = () => {
    if (start > 0 && !userMoved) window.scrollTo(0, start);
  };
  const report = () => {
    pending = 0;
    window.parent.postMessage({ previewScrollTop: Math.round(window.scrollY) }, '*');
  };

  for (const type of ['wheel', 'keydown', 'pointerdown', 'touchstart']) {
    window.addEventListener(type, () => { userMoved = true; }, { passive: true, capture: true });
  }
  // A timer, not an animation frame: frames wait while the web view does not paint.
  window.addEventListener('scroll', () => {
    if (!pending) pending = setTimeout(report, 80);
  }, { passive: true });
  // Pictures that load late move the text below them: take the place up again unless the
  // writer has scrolled in between.
  window.addEventListener('load', restore);
  restore();
  if (Number.isSafeInteger(number)) window.parent.postMessage({ previewDocument: number }, '*');
})();
