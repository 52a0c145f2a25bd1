// Where the star field stands still, the home view draws the blurs behind its composer and its
// buttons itself: the background (the glows, the field's frame, the vignette) cut to the shapes
// of the controls above it, with the field's frame blurred. A backdrop blur would keep a web view
// that draws in software compositing, and a CSS blur would be painted again under every key
// typed into the composer; this blur is computed once, and again only when the controls move or
// the frame changes. The glows and the vignette are smooth enough to show unblurred.
import { useEffect, useLayoutEffect, useRef } from 'react';
import { blurSteps, boxBlurred } from './frostBlur';

export interface Shape {
  x: number;
  y: number;
  width: number;
  height: number;
  radius: number;
}

/** An SVG path of the shapes as rounded rectangles, moved by (-dx, -dy). */
export function shapesPath(shapes: readonly Shape[], dx: number, dy: number): string {
  const n = (v: number) => String(Math.round(v * 100) / 100);
  return shapes
    .map(({ x, y, width: w, height: h, radius }) => {
      const r = Math.max(0, Math.min(radius, w / 2, h / 2));
      const l = x - dx;
      const t = y - dy;
      return (
        `M${n(l + r)} ${n(t)}H${n(l + w - r)}A${n(r)} ${n(r)} 0 0 1 ${n(l + w)} ${n(t + r)}` +
        `V${n(t + h - r)}A${n(r)} ${n(r)} 0 0 1 ${n(l + w - r)} ${n(t + h)}` +
        `H${n(l + r)}A${n(r)} ${n(r)} 0 0 1 ${n(l)} ${n(t + h - r)}` +
        `V${n(t + r)}A${n(r)} ${n(r)} 0 0 1 ${n(l + r)} ${n(t)}Z`
      );
    })
    .join('');
}

/** The box around the shapes, `margin` wider on each side, kept inside width x height. */
export function frostBox(shapes: readonly Shape[], margin: number, width: number, height: number) {
  const left = Math.max(0, Math.min(...shapes.map((s) => s.x)) - margin);
  const top = Math.max(0, Math.min(...shapes.map((s) => s.y)) - margin);
  const right = Math.min(width, Math.max(...shapes.map((s) => s.x + s.width)) + margin);
  const bottom = Math.min(height, Math.max(...shapes.map((s) => s.y + s.height)) + margin);
  return { left, top, width: Math.max(0, right - left), height: Math.max(0, bottom - top) };
}

export interface StillFrostProps {
  /** The blur's radius (standard deviation) in pixels, as the controls' backdrop blur. */
  radius: number;
  /** The controls that stand over this blur, inside the home view. */
  selector: string;
  /** The canvas showing the field's still frame, and how often it has been drawn. */
  frame: { canvas: HTMLCanvasElement; count: number } | null;
}

export function StillFrost({ radius, selector, frame }: StillFrostProps) {
  const layer = useRef<HTMLDivElement>(null);
  const ground = useRef<HTMLDivElement>(null);
  const copy = useRef<HTMLCanvasElement>(null);

  const place = () => {
    const element = layer.current;
    const home = element?.parentElement;
    const backdrop = home?.querySelector<HTMLElement>('.deep-space-background');
    if (!element || !home || !backdrop || !ground.current) return;
    const origin = backdrop.getBoundingClientRect();
    const shapes: Shape[] = [...home.querySelectorAll<HTMLElement>(selector)].map((control) => {
      const box = control.getBoundingClientRect();
      return {
        x: box.left - origin.left,
        y: box.top - origin.top,
        width: box.width,
        height: box.height,
        radius: parseFloat(getComputedStyle(control).borderTopLeftRadius) || 0,
      };
    });
    if (shapes.length === 0) {
      element.style.display = 'none';
      return;
    }
    // Three radii hold all of a Gaussian blur that reaches the shapes.
    const box = frostBox(shapes, 3 * radius, origin.width, origin.height);
    Object.assign(element.style, {
      display: '',
      left: `${box.left}px`,
      top: `${box.top}px`,
      width: `${box.width}px`,
      height: `${box.height}px`,
      clipPath: `path('${shapesPath(shapes, box.left, box.top)}')`,
    });
    Object.assign(ground.current.style, {
      left: `${-box.left}px`,
      top: `${-box.top}px`,
      width: `${origin.width}px`,
      height: `${origin.height}px`,
    });
    paint(box, origin.width);
  };

  // The field's frame under the box, blurred.
  const painted = useRef('');
  const paint = (box: ReturnType<typeof frostBox>, width: number) => {
    const target = copy.current;
    const source = frame?.canvas;
    const targetContext = target?.getContext('2d', { willReadFrequently: true });
    if (!frame || !source || !target || !targetContext || width <= 0) return;
    const ratio = source.width / width;
    const steps = blurSteps(radius * ratio);
    // A whole number of reduced pixels; the box's margin spares the few cut off.
    const x = Math.max(0, Math.round(box.left * ratio));
    const y = Math.max(0, Math.round(box.top * ratio));
    const whole = (length: number) => length - (length % steps.factor);
    const w = whole(Math.min(source.width - x, Math.round(box.width * ratio)));
    const h = whole(Math.min(source.height - y, Math.round(box.height * ratio)));
    const key = `${frame.count} ${x} ${y} ${w} ${h}`;
    if (w <= 0 || h <= 0 || key === painted.current) return;
    painted.current = key;
    // Halved by the canvas until reduced (a canvas shrinks by sampling, which would keep a star
    // whole or lose it; an exact halving averages), blurred there, and stretched back by the page
    // as it shows the canvas at the box's size.
    // Without a reduction, one copy at full size.
    const halvings = Math.round(Math.log2(steps.factor));
    const copies = Math.max(1, halvings);
    const scale = halvings === 0 ? 1 : 2;
    let from: HTMLCanvasElement = source;
    let area = { x, y, w, h };
    for (let step = 1; step <= copies; step += 1) {
      const next = step === copies ? target : document.createElement('canvas');
      next.width = area.w / scale;
      next.height = area.h / scale;
      next
        .getContext('2d', { willReadFrequently: true })
        ?.drawImage(from, area.x, area.y, area.w, area.h, 0, 0, next.width, next.height);
      from = next;
      area = { x: 0, y: 0, w: next.width, h: next.height };
    }
    const { w: reducedWidth, h: reducedHeight } = area;
    const reduced = targetContext.getImageData(0, 0, reducedWidth, reducedHeight);
    const blurred = boxBlurred(reduced, steps.radii);
    targetContext.putImageData(new ImageData(blurred.data, reducedWidth, reducedHeight), 0, 0);
    Object.assign(target.style, {
      inset: 'auto',
      left: `${x / ratio}px`,
      top: `${y / ratio}px`,
      width: `${w / ratio}px`,
      height: `${h / ratio}px`,
    });
  };
  const placeRef = useRef(place);
  placeRef.current = place;

  // After every render of the home view (a category, the language, the hint).
  useLayoutEffect(() => placeRef.current());

  useEffect(() => {
    const home = layer.current?.parentElement;
    if (!home) return undefined;
    const again = () => placeRef.current();
    const sizes = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(again);
    const watch = () => {
      if (!sizes) return;
      sizes.disconnect();
      sizes.observe(home);
      for (const control of home.querySelectorAll(selector)) sizes.observe(control);
      const column = home.querySelector('.chat-home-column');
      if (column) sizes.observe(column);
    };
    watch();
    const controls = new MutationObserver(watch);
    controls.observe(home, { childList: true, subtree: true });
    // A move of the column (the hint going) is followed frame by frame.
    let frame = 0;
    const follow = () => {
      placeRef.current();
      frame = requestAnimationFrame(follow);
    };
    const onRun = () => {
      if (!frame) frame = requestAnimationFrame(follow);
    };
    const onEnd = () => {
      cancelAnimationFrame(frame);
      frame = 0;
      placeRef.current();
    };
    home.addEventListener('transitionrun', onRun);
    home.addEventListener('transitionend', onEnd);
    home.addEventListener('transitioncancel', onEnd);
    document.fonts?.addEventListener?.('loadingdone', again);
    return () => {
      sizes?.disconnect();
      controls.disconnect();
      cancelAnimationFrame(frame);
      home.removeEventListener('transitionrun', onRun);
      home.removeEventListener('transitionend', onEnd);
      home.removeEventListener('transitioncancel', onEnd);
      document.fonts?.removeEventListener?.('loadingdone', again);
    };
  }, [selector]);

  return (
    <div ref={layer} className="still-frost" aria-hidden="true">
      <div ref={ground} className="still-frost-ground">
        <canvas ref={copy} />
      </div>
    </div>
  );
}
