// The looks of a panel's body and action row that the settings dialog and the materials page
// share.
import type { CSSProperties } from 'react';

/** The scrolling body below a panel's header; `minHeight` keeps a short body tall. */
export function panelBodyLook(minHeight: number): CSSProperties {
  return {
    flex: 1,
    minHeight,
    overflowY: 'auto',
    padding: 16,
    display: 'flex',
    flexDirection: 'column',
    gap: 12,
  };
}

/** The row of a panel's actions, right-aligned under a border. */
export const panelFooterLook: CSSProperties = {
  display: 'flex',
  justifyContent: 'flex-end',
  gap: 8,
  padding: '10px 16px',
  borderTop: '1px solid var(--border)',
};
