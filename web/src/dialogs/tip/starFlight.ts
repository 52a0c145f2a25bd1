// Parameters of one flying energy star on the inspiration page's home view.

export interface StarFlight {
  /** 0 for the first star of a home view, then counting up. */
  number: number;
  /** Travel offset across and down, in per cent of the viewport's width and height. */
  dx: number;
  dy: number;
  /** Trail angle in degrees (the direction of travel). */
  angle: number;
  durationS: number;
  delayS: number;
  endScale: number;
}

export const FIRST_STAR_DELAY_S = 0.8;

/** A star's flight; each parameter takes a fresh draw of `random`. */
export function starFlight(number: number, random: () => number = Math.random): StarFlight {
  const a = 2 * Math.PI * random();
  const d = 72 + 22 * random();
  const durationS = 9 + 5 * random();
  const delayS = number === 0 ? FIRST_STAR_DELAY_S : 1.5 + 3.5 * random();
  const endScale = 1.5 + 0.55 * random();
  return {
    number,
    dx: d * Math.cos(a),
    dy: d * Math.sin(a),
    angle: (a * 180) / Math.PI,
    durationS,
    delayS,
    endScale,
  };
}
