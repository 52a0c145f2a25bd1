// Test-only page that draws the star field's first frame both ways, with three.js in WebGL and
// on the CPU as the still frame, from the same seeded stars, and keeps what each drew.
// `window.__starField.draw(name, kind, scene)` draws one; `blocks`, `peaks` read what was kept.
import { startStarField } from '../pages/inspiration/starField';
import { showStillStarFrame } from '../pages/inspiration/stillStarFrame';

interface Scene {
  width: number;
  height: number;
  theme: 'dark' | 'light';
  /** 'empty': every star is placed out of view, so that the nebula alone is drawn. */
  stars: 'seeded' | 'empty';
}

function seeded(): () => number {
  let seed = 7;
  return () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
}

/** Per star: radius, angle, depth, colour, brightness; these put every star straight above the
 * view at the nearest depth, out of it. */
function outOfView(): () => number {
  const draws = [0.1, 0.25, 0, 0.5, 0.5];
  let i = 0;
  return () => draws[i++ % draws.length];
}

const frames = new Map<string, ImageData>();

function host(scene: Scene): HTMLElement {
  document.documentElement.setAttribute('data-theme', scene.theme);
  const element = document.createElement('div');
  Object.assign(element.style, { width: `${scene.width}px`, height: `${scene.height}px` });
  document.body.replaceChildren(element);
  return element;
}

function read(canvas: HTMLCanvasElement): ImageData {
  const copy = document.createElement('canvas');
  copy.width = canvas.width;
  copy.height = canvas.height;
  const context = copy.getContext('2d', { willReadFrequently: true });
  if (!context) throw new Error('no 2-D context to read the frame with');
  context.drawImage(canvas, 0, 0);
  return context.getImageData(0, 0, copy.width, copy.height);
}

const drawnAny = (image: ImageData) => image.data.some((value, i) => i % 4 === 3 && value > 0);

async function draw(name: string, kind: 'webgl' | 'cpu', scene: Scene): Promise<void> {
  const element = host(scene);
  const random = scene.stars === 'empty' ? outOfView() : seeded();
  if (kind === 'cpu') {
    const stop = showStillStarFrame(element, { random });
    frames.set(name, read(element.querySelector('canvas') as HTMLCanvasElement));
    stop();
    return;
  }
  // The field's frames come after its shaders. Each is read right after the field's frame
  // callback drew it, before the page shows it and the drawing buffer is cleared. The first ones
  // differ from the still frame by less than a pixel's move of the nearest star.
  const original = window.requestAnimationFrame;
  let stop = () => {};
  const image = await new Promise<ImageData>((resolve, reject) => {
    const timer = window.setTimeout(
      () => reject(new Error('the WebGL field drew nothing')),
      30_000,
    );
    window.requestAnimationFrame = (callback) =>
      original((now) => {
        callback(now);
        const canvas = element.querySelector('canvas');
        const image = canvas && canvas.width > 1 ? read(canvas) : null;
        if (image && drawnAny(image)) {
          window.clearTimeout(timer);
          resolve(image);
        }
      });
    try {
      stop = startStarField(element, {
        random,
        windowActive: () => true,
        watchWindowActivity: () => () => undefined,
      });
    } catch (error) {
      reject(error);
    }
  }).finally(() => {
    window.requestAnimationFrame = original;
  });
  stop();
  frames.set(name, image);
}

/** Mean R, G, B, A of each `size` x `size` block of a kept frame, row by row. */
function blocks(name: string, size: number): number[][] {
  const image = frames.get(name);
  if (!image) throw new Error(`no frame ${name}`);
  const out: number[][] = [];
  for (let top = 0; top + size <= image.height; top += size) {
    for (let left = 0; left + size <= image.width; left += size) {
      const sum = [0, 0, 0, 0];
      for (let y = top; y < top + size; y += 1) {
        for (let x = left; x < left + size; x += 1) {
          for (let c = 0; c < 4; c += 1) sum[c] += image.data[(y * image.width + x) * 4 + c];
        }
      }
      out.push(sum.map((value) => value / (size * size)));
    }
  }
  return out;
}

/**
 * The stars of `name` over the nebula alone of `base`: the premultiplied light each pixel gains,
 * its sum, and the `count` brightest pixels that are local maxima, as x, y and light.
 */
function peaks(name: string, base: string, count: number) {
  const image = frames.get(name);
  const nebula = frames.get(base);
  if (!image || !nebula) throw new Error(`no frames ${name}, ${base}`);
  const { width, height } = image;
  const light = new Float64Array(width * height);
  let total = 0;
  for (let i = 0; i < width * height; i += 1) {
    let gain = 0;
    for (let c = 0; c < 3; c += 1) {
      gain +=
        (image.data[i * 4 + c] * image.data[i * 4 + 3] -
          nebula.data[i * 4 + c] * nebula.data[i * 4 + 3]) /
        (255 * 255);
    }
    light[i] = Math.max(0, gain / 3);
    total += light[i];
  }
  const found: { x: number; y: number; light: number }[] = [];
  for (let y = 1; y < height - 1; y += 1) {
    for (let x = 1; x < width - 1; x += 1) {
      const here = light[y * width + x];
      if (here <= 0.02) continue;
      let highest = true;
      for (let dy = -1; dy <= 1 && highest; dy += 1) {
        for (let dx = -1; dx <= 1; dx += 1) {
          if ((dx || dy) && light[(y + dy) * width + x + dx] > here) highest = false;
        }
      }
      if (highest) found.push({ x, y, light: here });
    }
  }
  found.sort((a, b) => b.light - a.light);
  return { total, peaks: found.slice(0, count) };
}

declare global {
  interface Window {
    __starField: { draw: typeof draw; blocks: typeof blocks; peaks: typeof peaks };
  }
}

window.__starField = { draw, blocks, peaks };
