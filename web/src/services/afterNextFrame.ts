// Work that waits for the page's next drawing: an animation frame runs before the frame is laid
// out and painted, and a timer set there runs once the page thread is free after it.

/** Runs `then` after the next frame has been drawn; answers the function that cancels it. */
export function afterNextFrame(then: () => void): () => void {
  let timer = 0;
  const frame = requestAnimationFrame(() => {
    timer = window.setTimeout(then, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    window.clearTimeout(timer);
  };
}
