// The home view's backdrop: CSS glows and gradients, and the WebGL star field over them when the
// web view can draw it. Without WebGL the glows stay and the page works on.
import { useEffect, useRef } from 'react';
import { startStarField } from './starField';

export function DeepSpaceBackground() {
  const host = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const element = host.current;
    if (!element) return undefined;
    const reducedMotion = window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false;
    let stopField: (() => void) | null = null;
    try {
      element.dataset.field = reducedMotion ? 'still' : 'on';
      stopField = startStarField(element, {
        reducedMotion,
        onStill: () => {
          element.dataset.field = 'still';
        },
      });
    } catch {
      element.dataset.field = 'off';
    }
    return () => stopField?.();
  }, []);

  return <div ref={host} className="deep-space-background" aria-hidden="true" />;
}
