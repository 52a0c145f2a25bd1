// The looks of buttons, text fields and selects that the pages and dialogs share: the theme's
// border and colours, two sizes of text and padding, and the select arrows drawn by the page.
import type { CSSProperties } from 'react';

const BORDER = '1px solid var(--border)';

/** Text size and padding: `compact` for tool rows, `regular` for fields and dialog actions. */
const SIZES = {
  compact: { fontSize: 12, padding: '5px 10px' },
  regular: { fontSize: 13, padding: '6px 16px' },
} as const satisfies Record<string, CSSProperties>;

export type ControlSize = keyof typeof SIZES;

/** A bordered button on a surface of the theme (`var(--bg-secondary)` and the like). */
export function plainButtonLook(
  surface: string,
  size: ControlSize,
  borderRadius: number = 6,
): CSSProperties {
  return {
    ...SIZES[size],
    borderRadius,
    border: BORDER,
    background: surface,
    color: 'var(--text-primary)',
    cursor: 'pointer',
  };
}

/** A button in the accent colour without a border: the main action of a row or dialog. */
export function accentButtonLook(size: ControlSize): CSSProperties {
  return {
    ...SIZES[size],
    borderRadius: 6,
    border: 'none',
    background: 'var(--accent)',
    color: '#fff',
    cursor: 'pointer',
  };
}

/**
 * A text field on a surface of the theme. `focusRing` keeps the web view's own focus outline;
 * without it the field draws none.
 */
export function fieldLook({
  surface = 'var(--bg-input)',
  padding = '6px 8px',
  focusRing = false,
}: { surface?: string; padding?: string; focusRing?: boolean } = {}): CSSProperties {
  return {
    fontSize: 13,
    padding,
    borderRadius: 6,
    border: BORDER,
    // The colour alone, so that a caller may swap it without clearing the rest of the background.
    backgroundColor: surface,
    color: 'var(--text-primary)',
    ...(focusRing ? {} : { outline: 'none' }),
  };
}

// Drawn by the web view rather than by the toolkit, whose grey control ignores the page's colours.
const SELECT_ARROWS = {
  /** Two gradient halves: a chevron in the text colour. */
  chevron: {
    backgroundImage:
      'linear-gradient(45deg, transparent 50%, currentColor 50%), linear-gradient(135deg, currentColor 50%, transparent 50%)',
    backgroundPosition: 'calc(100% - 12px) 55%, calc(100% - 8px) 55%',
    backgroundSize: '4px 4px, 4px 4px',
    backgroundRepeat: 'no-repeat',
  },
  /** A small filled triangle in a muted grey. */
  triangle: {
    backgroundImage:
      "url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='10' height='6'%3E" +
      "%3Cpath d='M0 0l5 6 5-6z' fill='%238a8aa8'/%3E%3C/svg%3E\")",
    backgroundRepeat: 'no-repeat',
    backgroundPosition: 'right 10px center',
  },
} as const satisfies Record<string, CSSProperties>;

/** A select drawn as the given field, without the native look, with an arrow at the right. */
export function selectLook(field: CSSProperties, arrow: keyof typeof SELECT_ARROWS): CSSProperties {
  return {
    ...field,
    appearance: 'none',
    WebkitAppearance: 'none',
    ...SELECT_ARROWS[arrow],
    cursor: 'pointer',
  };
}
