// A Gaussian blur, as a frost under the home view's controls: the picture is reduced by a whole
// factor (by the canvas, averaging), blurred there by three box passes each way in premultiplied
// colour, as a CSS blur works, and shown stretched back. Its cost follows the reduced size.
import type { Picture } from './stillNebula';

/** The factor the picture is reduced by, and the radius of the box passes there, for a blur of
 * standard deviation `sigma`. */
export function blurSteps(sigma: number): { factor: number; radius: number } {
  const factor = Math.max(1, Math.round(sigma / 4));
  const reduced = sigma / factor;
  // Three passes of a box 2r + 1 wide have a variance of 3 ((2r + 1)^2 - 1) / 12.
  const radius = Math.max(0, Math.round((Math.sqrt(4 * reduced * reduced + 1) - 1) / 2));
  return { factor, radius };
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

/** `picture` blurred by three box passes of `radius` each way, in premultiplied colour, edges
 * held: nearly a Gaussian, of the standard deviation that `boxSpread` gives. */
export function boxBlurred(picture: Picture, radius: number): Picture {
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
  for (let pass = 0; pass < 3; pass += 1) {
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

/** The standard deviation of three box passes of `radius`. */
export const boxSpread = (radius: number) => Math.sqrt(((2 * radius + 1) ** 2 - 1) / 4);
