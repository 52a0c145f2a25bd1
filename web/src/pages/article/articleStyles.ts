import type { CSSProperties } from 'react';
import { fieldLook, plainButtonLook, selectLook } from '../../components/controlLooks';

// Looks shared by the article page's controls.

export const buttonStyle: CSSProperties = plainButtonLook('var(--bg-secondary)', 'compact', 4);

export const inputStyle: CSSProperties = fieldLook({ surface: 'var(--bg-secondary)' });

export const selectStyle: CSSProperties = selectLook(
  { ...inputStyle, fontSize: 12, padding: '4px 22px 4px 6px' },
  'chevron',
);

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
