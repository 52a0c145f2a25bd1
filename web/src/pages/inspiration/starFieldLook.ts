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
