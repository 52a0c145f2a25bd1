// The arithmetic of a ring of items turned around the current one: the current position,
// stepping with wrap-around, offsets folded across the wrap, wheel steps, and where an item
// stands at its offset.

/** Position of the item with the id; the first when no item has it. */
export function currentIndex(items: readonly { id: string }[], id: string): number {
  const at = items.findIndex((item) => item.id === id);
  return at === -1 ? 0 : at;
}

/** The index `step` places away from `index` among n, wrapping around. */
export function steppedIndex(index: number, step: number, n: number): number {
  if (n <= 0) return 0;
  return (((index + step) % n) + n) % n;
}

/** The id of the item `step` places from the current one, wrapping around; none without items. */
export function steppedId(
  items: readonly { id: string }[],
  id: string,
  step: number,
): string | undefined {
  if (items.length === 0) return undefined;
  return items[steppedIndex(currentIndex(items, id), step, items.length)].id;
}

/** Offset of position k from the current position c among n, folded into [-n/2, n/2]. */
export function ringOffset(k: number, c: number, n: number): number {
  let d = k - c;
  if (d > n / 2) d -= n;
  else if (d < -n / 2) d += n;
  return d;
}

/** Steps of one wheel event: none below 10 vertical steps, else forward for a downward turn. */
export function wheelStep(deltaY: number): -1 | 0 | 1 {
  if (Math.abs(deltaY) < 10) return 0;
  return deltaY > 0 ? 1 : -1;
}

export interface RingPlace {
  transform: string;
  zIndex: number;
  opacity: number;
  /** Shown and clickable: at most two places from the current item. */
  visible: boolean;
}

/** Where an item stands at its offset from the current one: turned away and shrunk with it. */
export function ringPlace(offset: number): RingPlace {
  const a = Math.abs(offset);
  const visible = a <= 2;
  return {
    transform: `translateX(${82 * offset}px) translateZ(${-75 * a}px) rotateY(${-38 * offset}deg) scale(${1 - 0.08 * a})`,
    zIndex: 10 - a,
    opacity: visible ? (offset === 0 ? 1 : 0.72) : 0,
    visible,
  };
}
