import type { CSSProperties } from 'react';

// Looks shared by the article page's controls.

export const buttonStyle: CSSProperties = {
  fontSize: 12,
  padding: '5px 10px',
  borderRadius: 4,
  border: '1px solid var(--border)',
  background: 'var(--bg-secondary)',
  color: 'var(--text-primary)',
  cursor: 'pointer',
};

export const inputStyle: CSSProperties = {
  fontSize: 13,
  padding: '6px 8px',
  borderRadius: 6,
  border: '1px solid var(--border)',
  backgroundColor: 'var(--bg-secondary)',
  color: 'var(--text-primary)',
  outline: 'none',
};

/**
 * Selects as inputs, drawn by the web view rather than by the toolkit (whose grey control
 * ignores the page's colours): no native look, a chevron in the text colour at the right.
 */
export const selectStyle: CSSProperties = {
  ...inputStyle,
  fontSize: 12,
  padding: '4px 22px 4px 6px',
  appearance: 'none',
  WebkitAppearance: 'none',
  backgroundImage:
    'linear-gradient(45deg, transparent 50%, currentColor 50%), linear-gradient(135deg, currentColor 50%, transparent 50%)',
  backgroundPosition: 'calc(100% - 12px) 55%, calc(100% - 8px) 55%',
  backgroundSize: '4px 4px, 4px 4px',
  backgroundRepeat: 'no-repeat',
  cursor: 'pointer',
};

export const sectionLabelStyle: CSSProperties = {
  fontSize: 12,
  fontWeight: 600,
  color: 'var(--text-secondary)',
};

export const checkRowStyle: CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  gap: 6,
  fontSize: 13,
  cursor: 'pointer',
};

/** The dimmed full-window layer behind the page's own dialogs. */
export const modalBackdropStyle: CSSProperties = {
  position: 'fixed',
  inset: 0,
  background: 'rgba(0,0,0,0.56)',
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
};

/** The dialog box itself. */
export const modalPanelStyle: CSSProperties = {
  maxWidth: 420,
  width: 'calc(100% - 32px)',
  background: 'var(--bg-primary)',
  color: 'var(--text-primary)',
  border: '1px solid var(--border)',
  borderRadius: 10,
  padding: 20,
  display: 'flex',
  flexDirection: 'column',
};
