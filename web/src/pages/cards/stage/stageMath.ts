// Geometry of the card stage: scales, carousel offsets and their looks.
import { ringOffset } from '../../../components/ringMath';

export function clampPercent(value: number): number {
  return Math.min(95, Math.max(5, value));
}

/** Room kept free on each side of the carousel's card. */
export const CAROUSEL_SIDE_ROOM = 12;

/**
 * Scale of a W × H canvas in the carousel; on a stage `stageWidth` wide (0: not yet measured)
 * too narrow for it, the card is scaled to fit the stage.
 */
export function carouselScale(width: number, height: number, stageWidth = 0): number {
  const fit = stageWidth > 0 ? Math.max(0, stageWidth - 2 * CAROUSEL_SIDE_ROOM) / width : Infinity;
  return Math.min(0.48, 560 / width, 680 / height, fit);
}

/** Scale of a W × H canvas in the three-column grid of a stage `stageWidth` wide. */
export function gridScale(width: number, height: number, stageWidth: number): number {
  const column = Math.max(96, (stageWidth - 64) / 3);
  return Math.min(0.28, column / width, 300 / height);
}

/** Carousel offset: folded only when there are more than two cards. */
export function carouselOffset(k: number, c: number, n: number): number {
  return n > 2 ? ringOffset(k, c, n) : k - c;
}

export interface CarouselPlace {
  /** Sideways move in shown pixels. */
  shift: number;
  scale: number;
  zIndex: number;
  opacity: number;
  clickable: boolean;
  brightness: number;
}

/** Where a card at offset d stands in the carousel, the shown card `shownWidth` wide. */
export function carouselPlace(d: number, shownWidth: number): CarouselPlace {
  const a = Math.abs(d);
  const visible = a <= 2;
  return {
    shift: d * 0.48 * shownWidth,
    scale: 1 - 0.12 * a,
    zIndex: 10 - a,
    opacity: visible ? 1 - 0.28 * a : 0,
    clickable: visible,
    brightness: a === 0 ? 1 : 0.78 - 0.08 * a,
  };
}
