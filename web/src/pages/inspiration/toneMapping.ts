// The colour pipeline of the star field's WebGL drawing, for the frame drawn on the CPU: ACES
// filmic tone mapping (three.js's form of it) and the sRGB output encoding.

const rrtAndOdtFit = (v: number) =>
  (v * (v + 0.0245786) - 0.000090537) / (v * (0.983729 * v + 0.432951) + 0.238081);

const saturate = (v: number) => Math.min(1, Math.max(0, v));

const srgbEncode = (v: number) =>
  v <= 0.0031308 ? v * 12.92 : Math.pow(v, 0.41666) * 1.055 - 0.055;

/** Linear colour → ACES filmic tone mapping at `exposure` → sRGB, into `out`. */
export function toneMapped(
  r: number,
  g: number,
  b: number,
  exposure: number,
  out: Float64Array,
): void {
  const k = exposure / 0.6;
  r *= k;
  g *= k;
  b *= k;
  const ir = rrtAndOdtFit(0.59719 * r + 0.35458 * g + 0.04823 * b);
  const ig = rrtAndOdtFit(0.076 * r + 0.90834 * g + 0.01566 * b);
  const ib = rrtAndOdtFit(0.0284 * r + 0.13383 * g + 0.83777 * b);
  out[0] = srgbEncode(saturate(1.60475 * ir - 0.53108 * ig - 0.07367 * ib));
  out[1] = srgbEncode(saturate(-0.10208 * ir + 1.10813 * ig - 0.00605 * ib));
  out[2] = srgbEncode(saturate(-0.00327 * ir - 0.07276 * ig + 1.07602 * ib));
}
