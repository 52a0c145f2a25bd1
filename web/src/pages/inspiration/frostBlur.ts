// A Gaussian blur, as a frost under the home view's controls: the picture is halved by the canvas
// (each halving averages two by two), blurred there by three box passes each way in premultiplied
// colour, as a CSS blur works, and shown stretched back. Its cost follows the reduced size.
import type { Picture } from './stillNebula';

/** The variance of one box pass of `radius`: a box 2r + 1 wide. */
const boxVariance = (radius: number) => ((2 * radius + 1) ** 2 - 1) / 12;

/** The standard deviation reached by reducing by `factor`, then box passes of `radii` there. */
export const reachedSpread = (factor: number, radii: readonly number[]) =>
  Math.sqrt(
    factor * factor * radii.reduce((sum, r) => sum + boxVariance(r), 0) +
      (factor * factor - 1) / 12,
  );

/**
 * For a blur of standard deviation `sigma`: the factor the picture is reduced by, a power of two
 * (halving by the canvas averages exactly), and the radii of the three box passes at that size
 * that come nearest, the reducing's own spread counted in.
 */
export function blurSteps(sigma: number): { factor: number; radii: number[] } {
  const factor = 2 ** Math.max(0, Math.round(Math.log2(sigma / 4)));
  let best = { radii: [0, 0, 0], error: Infinity };
  for (let radius = 0; radius <= 12; radius += 1) {
    for (let wider = 0; wider <= 3; wider += 1) {
      const radii = [0, 1, 2].map((pass) => (pass < wider ? radius + 1 : radius));
      const error = Math.abs(reachedSpread(factor, radii) - sigma);
      if (error < best.error) best = { radii, error };
    }
  }
  return { factor, radii: best.radii };
}

/** One box pass of `radius` along the rows or the columns, edges held, in place. */
function boxPass(
  values: Float32Array,
  width: number,
  height: number,
  radius: number,
  along: 'rows' | 'columns',
  line: Float32Array,
): void {
  const count = along === 'rows' ? width : height;
  const lines = along === 'rows' ? height : width;
  const stride = along === 'rows' ? 4 : width * 4;
  const span = 2 * radius + 1;
  for (let l = 0; l < lines; l += 1) {
    const start = along === 'rows' ? l * width * 4 : l * 4;
    for (let c = 0; c < 4; c += 1) {
      for (let i = 0; i < count; i += 1) line[i] = values[start + i * stride + c];
      let sum = 0;
      for (let i = -radius; i <= radius; i += 1) sum += line[Math.min(count - 1, Math.max(0, i))];
      for (let i = 0; i < count; i += 1) {
        values[start + i * stride + c] = sum / span;
        sum += line[Math.min(count - 1, i + radius + 1)] - line[Math.max(0, i - radius)];
      }
    }
  }
}

/** `picture` blurred by a box pass of each of `radii` each way, in premultiplied colour, edges
 * held: with three passes nearly a Gaussian. */
export function boxBlurred(picture: Picture, radii: readonly number[]): Picture {
  const { width, height, data } = picture;
  const values = new Float32Array(width * height * 4);
  for (let i = 0; i < width * height; i += 1) {
    const alpha = data[i * 4 + 3] / 255;
    values[i * 4] = data[i * 4] * alpha;
    values[i * 4 + 1] = data[i * 4 + 1] * alpha;
    values[i * 4 + 2] = data[i * 4 + 2] * alpha;
    values[i * 4 + 3] = data[i * 4 + 3];
  }
  const line = new Float32Array(Math.max(width, height));
  for (const radius of radii) {
    boxPass(values, width, height, radius, 'rows', line);
    boxPass(values, width, height, radius, 'columns', line);
  }
  const out = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < width * height; i += 1) {
    const alpha = values[i * 4 + 3];
    if (alpha <= 0) continue;
    out[i * 4] = (255 * values[i * 4]) / alpha;
    out[i * 4 + 1] = (255 * values[i * 4 + 1]) / alpha;
    out[i * 4 + 2] = (255 * values[i * 4 + 2]) / alpha;
    out[i * 4 + 3] = alpha;
  }
  return { width, height, data: out };
}
