// The stars of the star field as the WebGL drawing adds them, for the still frame drawn on the
// CPU: each a mipmapped sprite of a size that shrinks with depth, tinted, tone mapped, fogged and
// added to the frame.
import {
  BACKGROUND,
  CAMERA_Z,
  FOG_DENSITY,
  SPRITE_SIZE,
  STAR_SIZE,
  TAN_HALF_FOV,
  type ThemeLook,
  linearColour,
  srgbToLinear,
} from './starFieldLook';
import type { Picture } from './stillNebula';
import { toneMapped } from './toneMapping';

const NEAR = 0.1;
const FAR = 240;
const ALPHA_TEST = 0.008;

/** The sprite as the GPU samples it: linear RGBA levels from 64 x 64 down to 1 x 1. */
export interface SpriteTexels {
  levels: Float32Array[];
}

/** Texels of an sRGB RGBA image (not premultiplied), with box-filtered levels below it. */
export function spriteTexels(rgba: ArrayLike<number>, size: number): SpriteTexels {
  let level = new Float32Array(size * size * 4);
  for (let i = 0; i < size * size; i += 1) {
    for (let c = 0; c < 3; c += 1) level[i * 4 + c] = srgbToLinear(rgba[i * 4 + c] / 255);
    level[i * 4 + 3] = rgba[i * 4 + 3] / 255;
  }
  const levels = [level];
  for (let n = size; n > 1; n /= 2) {
    const half = n / 2;
    const next = new Float32Array(half * half * 4);
    for (let y = 0; y < half; y += 1) {
      for (let x = 0; x < half; x += 1) {
        for (let c = 0; c < 4; c += 1) {
          const at = (yy: number, xx: number) => level[(yy * n + xx) * 4 + c];
          next[(y * half + x) * 4 + c] =
            (at(2 * y, 2 * x) +
              at(2 * y, 2 * x + 1) +
              at(2 * y + 1, 2 * x) +
              at(2 * y + 1, 2 * x + 1)) /
            4;
        }
      }
    }
    levels.push(next);
    level = next;
  }
  return { levels };
}

export interface StillFrameScene {
  /** The drawing buffer's size in pixels. */
  width: number;
  height: number;
  look: ThemeLook;
  positions: Float32Array;
  colours: Float32Array;
  /** Null: the sprite is an empty texture and the stars add nothing. */
  sprite: SpriteTexels | null;
}

/** Bilinear sample of one level, clamped at the edges, into `out`. */
function sampleLevel(level: Float32Array, n: number, u: number, v: number, out: Float64Array) {
  const x = Math.min(n - 1, Math.max(0, u * n - 0.5));
  const y = Math.min(n - 1, Math.max(0, v * n - 0.5));
  const x0 = Math.floor(x);
  const y0 = Math.floor(y);
  const x1 = Math.min(n - 1, x0 + 1);
  const y1 = Math.min(n - 1, y0 + 1);
  const tx = x - x0;
  const ty = y - y0;
  for (let c = 0; c < 4; c += 1) {
    const top = level[(y0 * n + x0) * 4 + c] * (1 - tx) + level[(y0 * n + x1) * 4 + c] * tx;
    const bottom = level[(y1 * n + x0) * 4 + c] * (1 - tx) + level[(y1 * n + x1) * 4 + c] * tx;
    out[c] = top * (1 - ty) + bottom * ty;
  }
}

/** The sprite at point coordinate (u, v), mipmapped at level `lod`, into `out`. */
function sampleSprite(sprite: SpriteTexels, u: number, v: number, lod: number, out: Float64Array) {
  const lower = Math.floor(lod);
  const upper = Math.min(sprite.levels.length - 1, lower + 1);
  sampleLevel(sprite.levels[lower], SPRITE_SIZE >> lower, u, v, out);
  const t = lod - lower;
  if (t === 0 || upper === lower) return;
  const r = out[0];
  const g = out[1];
  const b = out[2];
  const a = out[3];
  sampleLevel(sprite.levels[upper], SPRITE_SIZE >> upper, u, v, out);
  out[0] = r + (out[0] - r) * t;
  out[1] = g + (out[1] - g) * t;
  out[2] = b + (out[2] - b) * t;
  out[3] = a + (out[3] - a) * t;
}

const overlap = (a0: number, a1: number, b0: number, b1: number) =>
  Math.max(0, Math.min(a1, b1) - Math.max(a0, b0));

/**
 * Adds every star's sprite to `frame` as additive blending adds it: colour times alpha to the
 * premultiplied colour, alpha to alpha, each clamped as an 8-bit buffer clamps.
 */
export function addStars(frame: Picture, scene: StillFrameScene): void {
  const { look, positions, colours, sprite } = scene;
  const { width, height, data } = frame;
  if (!sprite) return;
  const aspect = width / height;
  const fog = linearColour(BACKGROUND);
  const texel = new Float64Array(4);
  const mapped = new Float64Array(3);
  for (let i = 0; i < positions.length / 3; i += 1) {
    const depth = CAMERA_Z - positions[i * 3 + 2];
    if (depth <= NEAR || depth >= FAR) continue;
    const ndcX = positions[i * 3] / (depth * TAN_HALF_FOV * aspect);
    const ndcY = positions[i * 3 + 1] / (depth * TAN_HALF_FOV);
    // A point is clipped with its centre.
    if (Math.abs(ndcX) > 1 || Math.abs(ndcY) > 1) continue;
    const size = Math.max(1, (STAR_SIZE * height) / 2 / depth);
    const lod = Math.min(sprite.levels.length - 1, Math.max(0, Math.log2(SPRITE_SIZE / size)));
    const left = ((ndcX + 1) / 2) * width - size / 2;
    const top = ((1 - ndcY) / 2) * height - size / 2;
    const fogFactor = 1 - Math.exp(-(FOG_DENSITY * depth) * (FOG_DENSITY * depth));
    const x0 = Math.max(0, Math.floor(left));
    const x1 = Math.min(width, Math.ceil(left + size));
    const y0 = Math.max(0, Math.floor(top));
    const y1 = Math.min(height, Math.ceil(top + size));
    for (let y = y0; y < y1; y += 1) {
      const coverY = overlap(y, y + 1, top, top + size);
      const v = (y + 0.5 - top) / size;
      for (let x = x0; x < x1; x += 1) {
        const cover = coverY * overlap(x, x + 1, left, left + size);
        if (cover <= 0) continue;
        sampleSprite(sprite, (x + 0.5 - left) / size, v, lod, texel);
        const alpha = look.starOpacity * texel[3];
        if (alpha < ALPHA_TEST) continue;
        toneMapped(
          texel[0] * colours[i * 3],
          texel[1] * colours[i * 3 + 1],
          texel[2] * colours[i * 3 + 2],
          look.exposure,
          mapped,
        );
        const at = (y * width + x) * 4;
        const weight = alpha * cover;
        const before = data[at + 3] / 255;
        const after = Math.min(1, before + weight);
        for (let c = 0; c < 3; c += 1) {
          const added = (mapped[c] + (fog[c] - mapped[c]) * fogFactor) * weight;
          const premultiplied = Math.min(1, (data[at + c] / 255) * before + added);
          data[at + c] = (255 * premultiplied) / after;
        }
        data[at + 3] = 255 * after;
      }
    }
  }
}
