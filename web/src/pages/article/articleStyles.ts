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
  background: 'var(--bg-secondary)',
  color: 'var(--text-primary)',
  outline: 'none',
};

export const selectStyle: CSSProperties = { ...inputStyle, fontSize: 12, padding: '4px 6px' };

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
