// Looks of the materials page and its importer, over the theme variables.
import type { CSSProperties } from 'react';
import { accentButtonLook, fieldLook, plainButtonLook } from '../../components/controlLooks';
import { panelBodyLook, panelFooterLook } from '../../components/panelLooks';

export const ERROR_RED = '#ef4444';

export const pageStyle: CSSProperties = {
  display: 'flex',
  flexDirection: 'column',
  height: '100%',
  minHeight: 0,
};

export const headStyle: CSSProperties = { padding: '16px 16px 0' };

export const headingStyle: CSSProperties = {
  fontSize: 18,
  fontWeight: 700,
  color: 'var(--text-primary)',
};

export const introStyle: CSSProperties = {
  marginTop: 4,
  fontSize: 13,
  color: 'var(--text-secondary)',
};

export const tabRowStyle: CSSProperties = {
  display: 'flex',
  gap: 16,
  marginTop: 12,
  borderBottom: '1px solid var(--border)',
};

const tabBase: CSSProperties = {
  padding: '6px 2px',
  fontSize: 13,
  marginBottom: -1,
  borderBottom: '2px solid transparent',
  userSelect: 'none',
};

export const activeTabStyle: CSSProperties = {
  ...tabBase,
  color: 'var(--accent)',
  borderBottomColor: 'var(--accent)',
  fontWeight: 600,
};

export const disabledTabStyle: CSSProperties = {
  ...tabBase,
  color: 'var(--text-muted)',
  opacity: 0.45,
  cursor: 'not-allowed',
};

export const panelHostStyle: CSSProperties = {
  flex: 1,
  minHeight: 0,
  padding: 16,
  display: 'flex',
};

export const panelStyle: CSSProperties = {
  flex: 1,
  minWidth: 0,
  display: 'flex',
  flexDirection: 'column',
  border: '1px solid var(--border)',
  borderRadius: 8,
  background: 'var(--bg-primary)',
  overflow: 'hidden',
};

export const bodyStyle: CSSProperties = panelBodyLook(260);

export const footerStyle: CSSProperties = panelFooterLook;

export function outputButtonStyle(enabled: boolean): CSSProperties {
  return {
    ...accentButtonLook('regular'),
    padding: '7px 14px',
    fontWeight: 600,
    ...(enabled
      ? { boxShadow: 'none' }
      : {
          background: 'var(--bg-secondary)',
          color: 'var(--text-muted)',
          cursor: 'not-allowed',
          boxShadow: 'inset 0 0 0 1px var(--border)',
        }),
  };
}

export const toolButtonStyle: CSSProperties = {
  ...plainButtonLook('var(--bg-primary)', 'compact'),
  whiteSpace: 'nowrap',
};

export const rowStyle: CSSProperties = { display: 'flex', alignItems: 'center', gap: 8 };

export const searchStyle: CSSProperties = {
  ...fieldLook({ padding: '6px 10px', focusRing: true }),
  flex: 1,
  minWidth: 0,
};

export const bookGridStyle: CSSProperties = {
  display: 'grid',
  gridTemplateColumns: 'repeat(2, minmax(0, 1fr))',
  gap: 10,
};

export const bookCardStyle: CSSProperties = {
  display: 'flex',
  gap: 10,
  alignItems: 'center',
  textAlign: 'left',
  padding: 10,
  borderRadius: 8,
  border: '1px solid var(--border)',
  background: 'var(--bg-secondary)',
  color: 'var(--text-primary)',
  cursor: 'pointer',
  minWidth: 0,
  font: 'inherit',
};

export const coverStyle: CSSProperties = {
  width: 42,
  height: 58,
  objectFit: 'cover',
  borderRadius: 3,
  flexShrink: 0,
};

export const oneLineStyle: CSSProperties = {
  overflow: 'hidden',
  textOverflow: 'ellipsis',
  whiteSpace: 'nowrap',
};

export const bookTitleStyle: CSSProperties = { ...oneLineStyle, fontSize: 14, fontWeight: 600 };

export const mutedSmallStyle: CSSProperties = { fontSize: 12, color: 'var(--text-secondary)' };

export const hintStyle: CSSProperties = { fontSize: 13, color: 'var(--text-muted)' };

export const noticeTitleStyle: CSSProperties = { fontSize: 15, fontWeight: 600 };

export const errorStyle: CSSProperties = {
  color: ERROR_RED,
  border: '1px solid rgba(239, 68, 68, 0.4)',
  borderRadius: 6,
  padding: '8px 10px',
  fontSize: 13,
  whiteSpace: 'pre-wrap',
  overflowWrap: 'anywhere',
};

export const chapterStyle: CSSProperties = {
  border: '1px solid var(--border)',
  borderRadius: 8,
  background: 'var(--bg-secondary)',
};

export const chapterHeadStyle: CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  gap: 8,
  padding: '8px 10px',
  cursor: 'pointer',
  userSelect: 'none',
};

export function caretStyle(collapsed: boolean): CSSProperties {
  return {
    display: 'inline-block',
    fontSize: 10,
    color: 'var(--text-secondary)',
    transform: collapsed ? 'rotate(-90deg)' : 'none',
    transition: 'transform 160ms',
  };
}

export const chapterPathStyle: CSSProperties = {
  ...oneLineStyle,
  flex: 1,
  minWidth: 0,
  fontSize: 13,
};

export const notesStyle: CSSProperties = {
  display: 'flex',
  flexDirection: 'column',
  gap: 8,
  padding: '0 10px 10px',
};

export function noteRowStyle(picked: boolean): CSSProperties {
  return {
    display: 'flex',
    gap: 8,
    alignItems: 'flex-start',
    padding: 10,
    borderRadius: 6,
    border: `1px solid ${picked ? 'var(--accent)' : 'var(--border)'}`,
    background: 'var(--bg-primary)',
    cursor: 'pointer',
  };
}

export const noteLabelStyle: CSSProperties = {
  fontSize: 11,
  fontWeight: 600,
  color: 'var(--accent)',
};

export const noteTextStyle: CSSProperties = {
  marginTop: 4,
  fontSize: 13,
  lineHeight: 1.6,
  whiteSpace: 'pre-wrap',
  overflowWrap: 'anywhere',
};

export const thoughtStyle: CSSProperties = {
  ...noteTextStyle,
  borderLeft: '2px solid var(--accent)',
  paddingLeft: 8,
  color: 'var(--text-primary)',
};
