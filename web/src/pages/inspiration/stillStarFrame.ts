// The star field's still frame, drawn on the CPU: the scene that the WebGL field draws (the
// nebula plane's shader, the additive star sprites with their fog, ACES filmic tone mapping and
// sRGB output) computed into a 2-D canvas. A web view that draws in software then needs neither
// three.js nor a GL context for a frame that never moves.
import {
  MAX_PIXEL_RATIO,
  SPRITE_SIZE,
  spriteCanvas,
  starPositions,
  themeLook,
} from './starFieldLook';
import { type Picture, nebulaPicture } from './stillNebula';
import { type StillFrameScene, addStars, spriteTexels } from './stillStars';

/** `picture` stretched over width x height, each pixel filled in from the four nearest of its
 * pixels, as a texture is magnified. */
export function stretched(picture: Picture, width: number, height: number): Picture {
  const data = new Uint8ClampedArray(width * height * 4);
  const pixels = new Uint32Array(data.buffer);
  const source = picture.data;
  const columns = picture.width;
  // Per column of the result: the picture's column left of it, and the weight of the one right.
  const lefts = new Int32Array(width);
  const rights = new Int32Array(width);
  const weights = new Float32Array(width);
  for (let x = 0; x < width; x += 1) {
    const at = Math.min(columns - 1, Math.max(0, ((x + 0.5) * columns) / width - 0.5));
    lefts[x] = Math.floor(at) * 4;
    rights[x] = Math.min(columns - 1, Math.floor(at) + 1) * 4;
    weights[x] = at - Math.floor(at);
  }
  const row = new Float32Array(columns * 4);
  // Bytes in memory order, R G B A, whatever the machine's byte order.
  const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
  for (let y = 0; y < height; y += 1) {
    const at = Math.min(
      picture.height - 1,
      Math.max(0, ((y + 0.5) * picture.height) / height - 0.5),
    );
    const top = Math.floor(at) * columns * 4;
    const bottom = Math.min(picture.height - 1, Math.floor(at) + 1) * columns * 4;
    const t = at - Math.floor(at);
    for (let i = 0; i < columns * 4; i += 1) {
      row[i] = source[top + i] + (source[bottom + i] - source[top + i]) * t + 0.5;
    }
    let out = y * width;
    for (let x = 0; x < width; x += 1) {
      const l = lefts[x];
      const r = rights[x];
      const w = weights[x];
      const red = (row[l] + (row[r] - row[l]) * w) | 0;
      const green = (row[l + 1] + (row[r + 1] - row[l + 1]) * w) | 0;
      const blue = (row[l + 2] + (row[r + 2] - row[l + 2]) * w) | 0;
      const alpha = (row[l + 3] + (row[r + 3] - row[l + 3]) * w) | 0;
      pixels[out] = littleEndian
        ? (alpha << 24) | (blue << 16) | (green << 8) | red
        : (red << 24) | (green << 16) | (blue << 8) | alpha;
      out += 1;
    }
  }
  return { width, height, data };
}

/** The whole still frame, width x height, as ImageData holds it. */
export function stillFramePicture(scene: StillFrameScene): Picture {
  const frame = stretched(
    nebulaPicture(scene.width, scene.height, scene.look),
    scene.width,
    scene.height,
  );
  addStars(frame, scene);
  return frame;
}

export interface StillStarFrameOptions {
  /** Called with the canvas after each draw. */
  onStillFrame?: (frame: HTMLCanvasElement) => void;
  random?: () => number;
}

/**
 * Shows the still frame in `host`, drawn again when the host's size or the colour theme
 * changes; answers the function that removes it. Throws when no 2-D drawing context can be had.
 */
export function showStillStarFrame(
  host: HTMLElement,
  { onStillFrame, random = Math.random }: StillStarFrameOptions,
): () => void {
  const canvas = document.createElement('canvas');
  // A canvas marked as read back often is drawn by the page on the CPU, without compositing.
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) throw new Error('no 2-D drawing context');
  canvas.style.display = 'block';
  canvas.style.width = '100%';
  canvas.style.height = '100%';
  const { positions, colours } = starPositions(random);
  const spriteImage = spriteCanvas()
    ?.getContext('2d', { willReadFrequently: true })
    ?.getImageData(0, 0, SPRITE_SIZE, SPRITE_SIZE);
  const sprite = spriteImage ? spriteTexels(spriteImage.data, SPRITE_SIZE) : null;
  host.appendChild(canvas);

  let drawnAs = '';
  const draw = () => {
    const ratio = Math.min(window.devicePixelRatio || 1, MAX_PIXEL_RATIO);
    const width = Math.max(1, Math.floor(Math.max(1, Math.floor(host.clientWidth)) * ratio));
    const height = Math.max(1, Math.floor(Math.max(1, Math.floor(host.clientHeight)) * ratio));
    const look = themeLook(document.documentElement.getAttribute('data-theme'));
    const key = `${width}x${height} ${look.light}`;
    if (key === drawnAs) return;
    drawnAs = key;
    const frame = stillFramePicture({ width, height, look, positions, colours, sprite });
    canvas.width = width;
    canvas.height = height;
    context.putImageData(new ImageData(frame.data, width, height), 0, 0);
    onStillFrame?.(canvas);
  };
  // Sizes that change frame by frame (a window dragged larger) are drawn once per frame.
  let pending = 0;
  const drawSoon = () => {
    if (!pending) {
      pending = requestAnimationFrame(() => {
        pending = 0;
        draw();
      });
    }
  };
  const resizeObserver =
    typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(drawSoon);
  resizeObserver?.observe(host);
  const themeObserver = new MutationObserver(draw);
  themeObserver.observe(document.documentElement, {
    attributes: true,
    attributeFilter: ['data-theme'],
  });
  draw();
  return () => {
    cancelAnimationFrame(pending);
    resizeObserver?.disconnect();
    themeObserver.disconnect();
    canvas.remove();
  };
}
