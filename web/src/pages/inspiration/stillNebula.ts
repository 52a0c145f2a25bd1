// The nebula plane of the star field as its shader paints it, computed on the CPU for the still
// frame from the same numbers: octaves of value noise over a fractional-sine lattice hash, in
// three layers, at the time 0 and the pointer at rest.
import {
  CAMERA_Z,
  NEBULA,
  NEBULA_HEIGHT,
  NEBULA_WIDTH,
  NEBULA_Z,
  TAN_HALF_FOV,
  type ThemeLook,
} from './starFieldLook';
import { toneMapped } from './toneMapping';

/** The nebula changes slowly across the view: it is computed on a grid of at most this many
 * points and filled in between. */
export const NEBULA_GRID_POINTS = 60_000;

/** An image in RGBA, not premultiplied, as ImageData holds it. */
export interface Picture {
  width: number;
  height: number;
  data: Uint8ClampedArray<ArrayBuffer>;
}

const smoothstep = (edge0: number, edge1: number, x: number) => {
  const t = Math.min(1, Math.max(0, (x - edge0) / (edge1 - edge0)));
  return t * t * (3 - 2 * t);
};

const fract = (v: number) => v - Math.floor(v);

const [HASH_X, HASH_Y] = NEBULA.hashDot;
const hash = (x: number, y: number) => fract(Math.sin(x * HASH_X + y * HASH_Y) * NEBULA.hashScale);

/** The hashes of one octave's lattice points over a box of them. */
interface Lattice {
  left: number;
  top: number;
  width: number;
  values: Float64Array;
}

/** The points from `left`, `top` to one past `right`, `bottom`, with a point to spare around
 * them against rounding. */
function lattice(left: number, top: number, right: number, bottom: number): Lattice {
  const width = right - left + 4;
  const height = bottom - top + 4;
  const values = new Float64Array(width * height);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) values[y * width + x] = hash(left - 1 + x, top - 1 + y);
  }
  return { left: left - 1, top: top - 1, width, values };
}

function noise(grid: Lattice, x: number, y: number): number {
  const ix = Math.floor(x);
  const iy = Math.floor(y);
  const fx = x - ix;
  const fy = y - iy;
  const ux = fx * fx * (3 - 2 * fx);
  const uy = fy * fy * (3 - 2 * fy);
  const { values, width } = grid;
  const column = ix - grid.left;
  const at = (iy - grid.top) * width + column;
  const inside = column >= 0 && column + 1 < width && at >= 0 && at + width + 1 < values.length;
  const a = inside ? values[at] : hash(ix, iy);
  const b = inside ? values[at + 1] : hash(ix + 1, iy);
  const c = inside ? values[at + width] : hash(ix, iy + 1);
  const d = inside ? values[at + width + 1] : hash(ix + 1, iy + 1);
  const top = a + (b - a) * ux;
  return top + (c + (d - c) * ux - top) * uy;
}

const { octaves: OCTAVES, octaveScale: SCALE, octaveShift: SHIFT } = NEBULA;
const { cos: COS, sin: SIN } = NEBULA.turn;
const turnX = (x: number, y: number) => (COS * x - SIN * y) * SCALE + SHIFT;
const turnY = (x: number, y: number) => (SIN * x + COS * y) * SCALE + SHIFT;

/** One noise layer, `scale` times the texture coordinate plus `offset`, over the box of
 * coordinates it is asked for: octaves of value noise, each turned, scaled and shifted. */
function fbmLayer(
  scale: number,
  offsetX: number,
  offsetY: number,
  box: { x0: number; y0: number; x1: number; y1: number },
) {
  const grids: Lattice[] = [];
  let corners = [
    [box.x0, box.y0],
    [box.x1, box.y0],
    [box.x0, box.y1],
    [box.x1, box.y1],
  ].map(([x, y]) => [x * scale + offsetX, y * scale + offsetY]);
  for (let octave = 0; octave < OCTAVES; octave += 1) {
    const xs = corners.map(([x]) => x);
    const ys = corners.map(([, y]) => y);
    grids.push(
      lattice(
        Math.floor(Math.min(...xs)),
        Math.floor(Math.min(...ys)),
        Math.floor(Math.max(...xs)),
        Math.floor(Math.max(...ys)),
      ),
    );
    corners = corners.map(([x, y]) => [turnX(x, y), turnY(x, y)]);
  }
  return (u: number, v: number): number => {
    let x = u * scale + offsetX;
    let y = v * scale + offsetY;
    let value = 0;
    let amplitude: number = NEBULA.amplitude;
    for (let octave = 0; octave < OCTAVES; octave += 1) {
      value += amplitude * noise(grids[octave], x, y);
      const nx = turnX(x, y);
      y = turnY(x, y);
      x = nx;
      amplitude *= NEBULA.amplitudeGain;
    }
    return value;
  };
}

/** The nebula shader's three noise layers over the box of stretched coordinates they serve; the
 * two that drift stand at their place of the time 0. */
export function nebulaLayers(box: { x0: number; y0: number; x1: number; y1: number }) {
  const { base, detail, dust } = NEBULA;
  return {
    base: fbmLayer(base.scale, 0, 0, box),
    detail: fbmLayer(detail.scale, 0, 0, box),
    dust: fbmLayer(dust.scale, dust.offset[0], dust.offset[1], box),
  };
}

const mix = (a: number, b: number, t: number) => a + (b - a) * t;

/** The nebula shader's output at texture coordinate (u, v), centred: colour and opacity, into
 * `out`. */
export function nebulaPixel(
  layers: ReturnType<typeof nebulaLayers>,
  u: number,
  v: number,
  look: ThemeLook,
  out: Float64Array,
): void {
  const N = NEBULA;
  const x = u * N.stretch;
  const y = v;
  const base = layers.base(x, y);
  const detail = layers.detail(x, y);
  const cloud = smoothstep(
    N.cloud.edges[0],
    N.cloud.edges[1],
    N.cloud.weights[0] * base + N.cloud.weights[1] * detail,
  );
  const dust = smoothstep(N.dust.edges[0], N.dust.edges[1], layers.dust(x, y));
  const d = Math.abs(y + N.band.tilt * x);
  const band = Math.exp(-N.band.falloff * d * d) * (N.band.floor + N.band.weight * base);
  const warm = band * (N.bandDust.floor + N.bandDust.weight * dust);
  const shade = mix(N.shade.dark, N.shade.light, look.light);
  const channel = (c: number) =>
    (mix(N.clearSky[c], N.cloudColour[c], cloud) + N.warmColour[c] * warm) * shade;
  toneMapped(channel(0), channel(1), channel(2), look.exposure, out);
  const alpha =
    mix(N.opacity.clear, N.opacity.cloud, cloud) *
    mix(N.themeOpacity.dark, N.themeOpacity.light, look.light);
  out[3] = alpha;
}

/**
 * The nebula as a picture of at most NEBULA_GRID_POINTS pixels which, stretched over the
 * width x height buffer, shows it there: each of its pixels holds the shader's colour at the
 * centre of the part of the buffer it covers.
 */
export function nebulaPicture(width: number, height: number, look: ThemeLook): Picture {
  const step = Math.max(1, Math.sqrt((width * height) / NEBULA_GRID_POINTS));
  const columns = Math.max(1, Math.ceil(width / step));
  const rows = Math.max(1, Math.ceil(height / step));
  const data = new Uint8ClampedArray(columns * rows * 4);
  const distance = CAMERA_Z - NEBULA_Z;
  const halfHeight = distance * TAN_HALF_FOV;
  const halfWidth = halfHeight * (width / height);
  // The plane's texture coordinates, centred: the view shows -uMax … uMax across.
  const uMax = halfWidth / NEBULA_WIDTH;
  const vMax = halfHeight / NEBULA_HEIGHT;
  const layers = nebulaLayers({
    x0: -uMax * NEBULA.stretch,
    y0: -vMax,
    x1: uMax * NEBULA.stretch,
    y1: vMax,
  });
  const pixel = new Float64Array(4);
  for (let row = 0; row < rows; row += 1) {
    const v = (1 - (2 * (row + 0.5)) / rows) * vMax;
    for (let column = 0; column < columns; column += 1) {
      const u = ((2 * (column + 0.5)) / columns - 1) * uMax;
      // Past the plane's edge (a very wide view) nothing is drawn.
      if (Math.abs(u) > 0.5 || Math.abs(v) > 0.5) continue;
      nebulaPixel(layers, u, v, look, pixel);
      const at = (row * columns + column) * 4;
      data[at] = 255 * pixel[0];
      data[at + 1] = 255 * pixel[1];
      data[at + 2] = 255 * pixel[2];
      data[at + 3] = 255 * pixel[3];
    }
  }
  return { width: columns, height: rows, data };
}
