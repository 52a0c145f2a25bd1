// What the whole-card layouts take from the copy: figures, the lead section and the entries.
import type { CardCopy, CardSection } from './cardTables';
import { twoDigits } from './cardTables';

// ASCII digits, optionally one "." or "," with more digits, optionally "%".
const FIGURE = /[0-9]+(?:[.,][0-9]+)?%?/g;

/** The distinct number texts of the copy in order of their first appearance. */
export function extractFigures(copy: CardCopy): string[] {
  const text = [
    copy.title,
    copy.subtitle,
    ...copy.sections.flatMap((s) => [s.heading, s.body]),
  ].join(' ');
  return [...new Set(text.match(FIGURE) ?? [])];
}

export interface NumbersLayoutPlan {
  keyFigure: string;
  keyFigureSize: number;
  /** The first three sections, each with its column label. */
  columns: { section: CardSection; label: string }[];
}

/** The key figure and the bottom row of the `numbers` layout. */
export function numbersPlan(copy: CardCopy, T: number): NumbersLayoutPlan {
  const figures = extractFigures(copy);
  const n = copy.sections.length;
  return {
    keyFigure: figures[0] ?? twoDigits(n),
    keyFigureSize: Math.min(260, T * 3.65),
    columns: copy.sections.slice(0, 3).map((section, at) => ({
      section,
      label: figures[at + 1] ?? twoDigits(at + 1),
    })),
  };
}

/** The statement of the `quote` and `contrast` layouts: the lead body, else the subtitle. */
export function statementOf(copy: CardCopy): string {
  return copy.sections[0]?.body ?? copy.subtitle;
}

/** Right-column entries of `quote`: sections 2 to 5, numbered by their position. */
export function quoteEntries(copy: CardCopy): { section: CardSection; number: string }[] {
  return copy.sections.slice(1, 5).map((section, at) => ({ section, number: `0${at + 2}` }));
}

/** Entries of `contrast`: sections 2 to 5, or the single section; numbered 02 onwards. */
export function contrastEntries(copy: CardCopy): { section: CardSection; number: string }[] {
  const entries = copy.sections.length === 1 ? copy.sections : copy.sections.slice(1, 5);
  return entries.map((section, at) => ({ section, number: `0${at + 2}` }));
}

/** The three rows of `chips`: the first three sections, numbered 01 to 03. */
export function chipsEntries(copy: CardCopy): { section: CardSection; number: string }[] {
  return copy.sections.slice(0, 3).map((section, at) => ({ section, number: `0${at + 1}` }));
}

export const LAYOUT_IDS = ['numbers', 'quote', 'chips', 'contrast'] as const;

/** The layout drawn for an id: anything but `numbers`, `quote` and `chips` is `contrast`. */
export function layoutOf(id: string): (typeof LAYOUT_IDS)[number] {
  return id === 'numbers' || id === 'quote' || id === 'chips' ? id : 'contrast';
}
