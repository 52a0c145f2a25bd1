// The settings dialog's shared looks: panel, tabs, buttons, fields and lines.
import type { CSSProperties } from 'react';
import {
  accentButtonLook,
  fieldLook,
  plainButtonLook,
  selectLook,
} from '../../components/controlLooks';
import { panelBodyLook, panelFooterLook } from '../../components/panelLooks';

// Absolute, not fixed: the window's layout fills the view and never scrolls, so the overlay
// covers the same box, and a fixed overlay kept a view that draws in software compositing for as
// long as the dialog was open (every key in its fields drew at the compositor's pace).
export const overlayStyle: CSSProperties = {
  position: 'absolute',
  inset: 0,
  zIndex: 1000,
  background: 'rgba(0, 0, 0, .5)',
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
};

// One size across the tabs, the tallest tab's: a panel sized by its tab moved the tab bar under
// the pointer, and a click aimed at a tab fell on the backdrop. The body scrolls.
export const panelStyle: CSSProperties = {
  width: 600,
  maxWidth: '100%',
  height: 600,
  maxHeight: '80%',
  display: 'flex',
  flexDirection: 'column',
  background: 'var(--bg-primary)',
  color: 'var(--text-primary)',
  border: '1px solid var(--border)',
  borderRadius: 10,
  boxShadow: '0 12px 40px rgba(0, 0, 0, .35)',
  overflow: 'hidden',
};

export const headerStyle: CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'space-between',
  padding: '12px 16px',
  borderBottom: '1px solid var(--border)',
};

export const titleStyle: CSSProperties = { fontSize: 14, fontWeight: 600 };

export const closeStyle: CSSProperties = {
  background: 'none',
  border: 'none',
  color: 'var(--text-secondary)',
  fontSize: 14,
  cursor: 'pointer',
  lineHeight: 1,
  padding: 4,
};

export const tabBarStyle: CSSProperties = {
  display: 'flex',
  gap: 4,
  padding: '8px 16px',
  overflowX: 'auto',
  flexShrink: 0,
  borderBottom: '1px solid var(--border)',
};

export function tabStyle(active: boolean): CSSProperties {
  return {
    border: 'none',
    borderRadius: 4,
    padding: '3px 10px',
    fontSize: 12,
    whiteSpace: 'nowrap',
    cursor: 'pointer',
    background: active ? 'var(--accent)' : 'transparent',
    color: active ? '#fff' : 'var(--text-secondary)',
  };
}

export const bodyStyle: CSSProperties = panelBodyLook(0);

export const footerStyle: CSSProperties = panelFooterLook;

const unbroken: CSSProperties = { whiteSpace: 'nowrap', flexShrink: 0 };

export const primaryButtonStyle: CSSProperties = { ...accentButtonLook('regular'), ...unbroken };

export const secondaryButtonStyle: CSSProperties = {
  ...plainButtonLook('var(--bg-secondary)', 'regular'),
  ...unbroken,
};

export const inputStyle: CSSProperties = { ...fieldLook(), minWidth: 0 };

export const selectStyle: CSSProperties = selectLook(
  { ...inputStyle, paddingRight: 28 },
  'triangle',
);

export const labelStyle: CSSProperties = {
  display: 'flex',
  flexDirection: 'column',
  gap: 4,
  fontSize: 12,
  color: 'var(--text-secondary)',
};

export const rowStyle: CSSProperties = { display: 'flex', gap: 8, alignItems: 'center' };

export const noteStyle: CSSProperties = {
  fontSize: 12,
  color: 'var(--text-secondary)',
  lineHeight: 1.6,
};

export const mutedCentreStyle: CSSProperties = {
  fontSize: 13,
  color: 'var(--text-muted)',
  textAlign: 'center',
};

export const failureLineStyle: CSSProperties = { fontSize: 12, color: '#ef4444' };

export const disabledLook = (disabled: boolean): CSSProperties =>
  disabled ? { opacity: 0.5, cursor: 'default' } : {};
