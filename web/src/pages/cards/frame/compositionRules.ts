// The counting rules of the style compositions: columns, gaps, line cuts and section colours.

/** Columns of a style's section list for n sections. */
export function sectionColumns(style: string, n: number): 1 | 2 {
  switch (style) {
    case 'swiss':
      return n > 3 ? 2 : 1;
    case 'bauhaus':
      return 2;
    case 'cyber':
      return n > 2 ? 2 : 1;
    case 'impressionist':
      return n > 4 ? 2 : 1;
    default:
      return 1;
  }
}

/** `chinese` and `wabi` squeeze five or more sections: smaller gaps, bodies cut a line sooner. */
export function tightSections(n: number): boolean {
  return n >= 5;
}

export const bodyLines = (n: number): number => (tightSections(n) ? 2 : 3);

export interface BlockColors {
  fill: string;
  text: string;
}

const BAUHAUS_BLOCKS: readonly BlockColors[] = [
  { fill: '#171717', text: '#FFFFFF' },
  { fill: '#C9362B', text: '#FFFFFF' },
  { fill: '#E7B928', text: '#171717' },
];

/** Colours of the `bauhaus` block at position i (from 1), in turns of three. */
export function bauhausBlock(i: number): BlockColors {
  return BAUHAUS_BLOCKS[(i - 1) % 3];
}

/** Line colour of the `cyber` section at position i (from 1). */
export function cyberLine(i: number): string {
  return i % 2 === 1 ? '#00E5FF' : '#FF4FD8';
}

/** The first character of a text, a whole code point also outside the Basic Multilingual Plane. */
export function firstCharacter(text: string): string {
  for (const ch of text) return ch;
  return '';
}

/** Grid tracks of `count` equal columns that never grow past their share. */
export function equalColumns(count: number): string {
  return `repeat(${count}, minmax(0, 1fr))`;
}
