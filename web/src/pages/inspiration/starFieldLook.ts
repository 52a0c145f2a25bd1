// What the star field shows, shared by its moving WebGL drawing (starField.ts) and its still frame
// drawn on the CPU (stillStarFrame.ts): the scene's numbers, the stars and the sprite. Free of
// three.js, so that the still frame does without it.

export const STAR_COUNT = 2400;
export const STAR_DEPTH = 180;
export const STAR_SIZE = 0.34;
export const MAX_PIXEL_RATIO = 1.8;
export const BACKGROUND = 0x03050d;
export const FOG_DENSITY = 0.012;
export const CAMERA_FOV_DEGREES = 64;
export const CAMERA_Z = 12;
export const TAN_HALF_FOV = Math.tan(((CAMERA_FOV_DEGREES / 2) * Math.PI) / 180);
export const NEBULA_WIDTH = 320;
export const NEBULA_HEIGHT = 200;
export const NEBULA_Z = -92;
export const SPRITE_SIZE = 64;
const STAR_COLOURS = [0x9fc8ff, 0xffffff, 0xffd0a3];

/**
 * The nebula plane's numbers: its shader (starField.ts) is written from them, and its still
 * frame (stillNebula.ts) computes with them. Pairs of a dark and a light value are mixed by the
 * theme's `light`.
 */
export const NEBULA = {
  /** The lattice hash: fract(sin(dot(p, hashDot)) * hashScale). */
  hashDot: [127.1, 311.7],
  hashScale: 43758.5453123,
  octaves: 6,
  amplitude: 0.5,
  amplitudeGain: 0.5,
  /** Between octaves the point turns by the rows (cos, -sin) and (sin, cos), then is scaled and shifted. */
  turn: { cos: 0.82, sin: 0.57 },
  octaveScale: 2.03,
  octaveShift: 7.1,
  /** The centred texture coordinates are stretched this much across, and moved by the pointer. */
  stretch: 1.65,
  pointerShift: 0.035,
  /** The drift per second of the elapsed time; each moving layer drifts by its own multiple. */
  drift: 0.008,
  base: { scale: 2, drift: [1, -0.45] },
  detail: { scale: 4.8, drift: [-0.4, -1] },
  dust: { scale: 3.2, offset: [4.7, 1.9], edges: [0.38, 0.75] },
  /** cloud = smoothstep(edges, weights · (base, detail)) */
  cloud: { edges: [0.43, 0.82], weights: [0.72, 0.4] },
  /** The warm band along y + tilt x = 0: exp(-falloff d²) times (floor + weight base). */
  band: { tilt: 0.2, falloff: 15, floor: 0.3, weight: 0.7 },
  /** The band's colour is scaled by floor + weight dust. */
  bandDust: { floor: 0.35, weight: 0.65 },
  clearSky: [0.012, 0.025, 0.07],
  cloudColour: [0.08, 0.21, 0.38],
  warmColour: [0.34, 0.13, 0.08],
  shade: { dark: 0.72, light: 1.12 },
  /** Opacity from the clear sky to a full cloud, times the theme's factor. */
  opacity: { clear: 0.64, cloud: 0.86 },
  themeOpacity: { dark: 0.76, light: 0.52 },
} as const;

/** Light and dark settings switched by the `data-theme` attribute. */
export const THEME_LOOK = {
  dark: { light: 0, starOpacity: 0.88, exposure: 1.08 },
  light: { light: 1, starOpacity: 0.52, exposure: 1.28 },
} as const;

export type ThemeLook = (typeof THEME_LOOK)[keyof typeof THEME_LOOK];

export const themeLook = (theme: string | null): ThemeLook =>
  theme === 'light' ? THEME_LOOK.light : THEME_LOOK.dark;

/** One sRGB channel (0 … 1) in linear light. */
export function srgbToLinear(value: number): number {
  return value < 0.04045
    ? value * 0.0773993808
    : Math.pow(value * 0.9478672986 + 0.0521327014, 2.4);
}

/** A colour given as 0xRRGGBB in linear light, as three.js keeps colours. */
export function linearColour(hex: number): [number, number, number] {
  return [
    srgbToLinear(((hex >> 16) & 255) / 255),
    srgbToLinear(((hex >> 8) & 255) / 255),
    srgbToLinear((hex & 255) / 255),
  ];
}

export function starPositions(random: () => number): {
  positions: Float32Array;
  colours: Float32Array;
} {
  const positions = new Float32Array(STAR_COUNT * 3);
  const colours = new Float32Array(STAR_COUNT * 3);
  const palette = STAR_COLOURS.map(linearColour);
  for (let i = 0; i < STAR_COUNT; i += 1) {
    const r = 3 + 42 * Math.pow(random(), 0.62);
    const a = random() * Math.PI * 2;
    positions[i * 3] = r * Math.cos(a);
    positions[i * 3 + 1] = 0.62 * r * Math.sin(a);
    positions[i * 3 + 2] = 8 - STAR_DEPTH * random();
    const colour = palette[Math.floor(random() * palette.length)];
    // Linear colour values, as three.js expects in vertex colours.
    const brightness = 0.35 + 0.65 * random();
    colours[i * 3] = colour[0] * brightness;
    colours[i * 3 + 1] = colour[1] * brightness;
    colours[i * 3 + 2] = colour[2] * brightness;
  }
  return { positions, colours };
}

/** The stars' sprite, a radial glow; null where no 2-D drawing context can be had. */
export function spriteCanvas(): HTMLCanvasElement | null {
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = SPRITE_SIZE;
  const context = canvas.getContext('2d');
  if (!context) return null;
  const middle = SPRITE_SIZE / 2;
  const gradient = context.createRadialGradient(middle, middle, 0, middle, middle, middle);
  gradient.addColorStop(0, 'rgba(255, 255, 255, 1)');
  gradient.addColorStop(0.08, 'rgba(255, 255, 255, 0.96)');
  gradient.addColorStop(0.3, 'rgba(188, 218, 255, 0.3)');
  gradient.addColorStop(1, 'rgba(120, 170, 255, 0)');
  context.fillStyle = gradient;
  context.fillRect(0, 0, SPRITE_SIZE, SPRITE_SIZE);
  return canvas;
}
