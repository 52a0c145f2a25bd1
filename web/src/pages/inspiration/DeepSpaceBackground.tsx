// The home view's backdrop: CSS glows and gradients, and the WebGL star field over them when the
// web view can draw it. Without WebGL the glows stay and the page works on. Under reduced motion,
// and where the web view draws in software (the flight would cost a core), the field's still
// frame is drawn on the CPU instead, without three.js.
// The field comes after the page's first frame is drawn; its moving form's code (three.js) is a
// chunk of its own, so that neither it nor the WebGL set-up delays that frame.
import { useEffect, useRef } from 'react';
import { releaseCompositingSoon } from '../../bridge/compositing';
import { drawsInSoftware } from '../../bridge/shellBridge';
import { afterNextFrame } from '../../services/afterNextFrame';
import { showStillStarFrame } from './stillStarFrame';

/** Whether the field draws one still frame: under reduced motion, and where the view draws in
 * software. */
export function fieldStandsStill(): boolean {
  return (
    (window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false) || drawsInSoftware()
  );
}

export interface DeepSpaceBackgroundProps {
  /** Called with the canvas showing the still frame each time it is drawn. */
  onStillFrame?: (frame: HTMLCanvasElement) => void;
}

export function DeepSpaceBackground({ onStillFrame }: DeepSpaceBackgroundProps) {
  const host = useRef<HTMLDivElement>(null);
  const stillFrame = useRef(onStillFrame);
  stillFrame.current = onStillFrame;

  useEffect(() => {
    const element = host.current;
    if (!element) return undefined;
    const reducedMotion = fieldStandsStill();
    let gone = false;
    let stopField: (() => void) | null = null;
    element.dataset.field = 'loading';
    const cancel = afterNextFrame(() => {
      if (reducedMotion) {
        try {
          stopField = showStillStarFrame(element, {
            onStillFrame: (frame) => stillFrame.current?.(frame),
          });
          element.dataset.field = 'still';
        } catch {
          element.dataset.field = 'off';
        }
        return;
      }
      import('./starField').then(
        ({ startStarField }) => {
          if (gone) return;
          try {
            element.dataset.field = 'on';
            stopField = startStarField(element, {
              onStill: () => {
                element.dataset.field = 'still';
              },
            });
            // A moving field's WebGL canvas composites while it is shown.
            releaseCompositingSoon();
          } catch {
            // A web view that cannot give the field a WebGL context throws here, in whatever
            // form three.js reports it; the home view then stands on its plain background.
            element.dataset.field = 'off';
          }
        },
        () => {
          if (!gone) element.dataset.field = 'off';
        },
      );
    });
    return () => {
      gone = true;
      cancel();
      stopField?.();
    };
  }, []);

  return <div ref={host} className="deep-space-background" aria-hidden="true" />;
}
