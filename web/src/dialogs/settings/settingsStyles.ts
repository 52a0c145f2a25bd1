// The settings dialog's shared looks: panel, tabs, buttons, fields and lines.
import type { CSSProperties } from 'react';

export const overlayStyle: CSSProperties = {
  position: 'fixed',
  inset: 0,
  zIndex: 1000,
  background: 'rgba(0, 0, 0, .5)',
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
};

export const panelStyle: CSSProperties = {
  width: 600,
  maxWidth: '100%',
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

export const bodyStyle: CSSProperties = {
  flex: 1,
  minHeight: 0,
  overflowY: 'auto',
  padding: 16,
  display: 'flex',
  flexDirection: 'column',
  gap: 12,
};

export const footerStyle: CSSProperties = {
  display: 'flex',
  justifyContent: 'flex-end',
  gap: 8,
  padding: '10px 16px',
  borderTop: '1px solid var(--border)',
};

const buttonBase: CSSProperties = {
  borderRadius: 6,
  padding: '6px 16px',
  fontSize: 13,
  cursor: 'pointer',
  whiteSpace: 'nowrap',
  flexShrink: 0,
};

export const primaryButtonStyle: CSSProperties = {
  ...buttonBase,
  background: 'var(--accent)',
  color: '#fff',
  border: 'none',
};

export const secondaryButtonStyle: CSSProperties = {
  ...buttonBase,
  background: 'var(--bg-secondary)',
  color: 'var(--text-primary)',
  border: '1px solid var(--border)',
};

export const inputStyle: CSSProperties = {
  background: 'var(--bg-input)',
  border: '1px solid var(--border)',
  borderRadius: 6,
  padding: '6px 8px',
  fontSize: 13,
  color: 'var(--text-primary)',
  outline: 'none',
  minWidth: 0,
};

// Drawn by the page, not the platform, so that the background follows the theme.
const SELECT_ARROW =
  "url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='10' height='6'%3E" +
  "%3Cpath d='M0 0l5 6 5-6z' fill='%238a8aa8'/%3E%3C/svg%3E\")";

export const selectStyle: CSSProperties = {
  ...inputStyle,
  appearance: 'none',
  backgroundImage: SELECT_ARROW,
  backgroundRepeat: 'no-repeat',
  backgroundPosition: 'right 10px center',
  paddingRight: 28,
  cursor: 'pointer',
};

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
