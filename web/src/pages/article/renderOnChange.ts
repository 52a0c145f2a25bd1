// The article's render loop: a render 350 ms after the loop starts and after the last change of
// any render input.

/** Wait after the last change of a render input before the article is rendered. */
export const RENDER_DELAY_MS = 350;

export interface RenderLoopSource {
  /** The values whose change asks for a render, compared one by one. */
  inputs: () => readonly unknown[];
  /** Each subscribes a listener to a store the inputs come from and returns its stop. */
  watch: readonly ((changed: () => void) => () => void)[];
  /** Renders with the inputs of the moment. */
  render: () => void;
}

/** Starts the loop; returns its stop, after which nothing renders. */
export function startRenderLoop(source: RenderLoopSource): () => void {
  let last = source.inputs();
  let timer = setTimeout(source.render, RENDER_DELAY_MS);
  const changed = () => {
    const now = source.inputs();
    if (now.length === last.length && now.every((value, at) => Object.is(value, last[at]))) return;
    last = now;
    clearTimeout(timer);
    timer = setTimeout(source.render, RENDER_DELAY_MS);
  };
  const stops = source.watch.map((watch) => watch(changed));
  return () => {
    for (const stop of stops) stop();
    clearTimeout(timer);
  };
}
