import type { CSSProperties } from 'react';
import { currentAppTexts } from '../i18n/appTexts';
import { RAIL_ENTRIES, type PageKey } from '../store/pages';

const railStyle: CSSProperties = {
  width: 64,
  flexShrink: 0,
  background: 'var(--bg-secondary)',
  borderRight: '1px solid var(--border)',
  padding: 6,
  display: 'flex',
  flexDirection: 'column',
  gap: 4,
};

function buttonStyle(active: boolean): CSSProperties {
  return {
    display: 'flex',
    flexDirection: 'column',
    alignItems: 'center',
    gap: 4,
    padding: '10px 4px',
    borderRadius: 6,
    border: 'none',
    cursor: 'pointer',
    background: active ? 'var(--accent)' : 'transparent',
    color: active ? '#fff' : 'var(--text-secondary)',
  };
}

export function PageRail({
  current,
  onSelect,
}: {
  current: PageKey;
  onSelect: (page: PageKey) => void;
}) {
  const t = currentAppTexts();
  return (
    <nav className="page-rail" style={railStyle}>
      {RAIL_ENTRIES.map((entry) => {
        const active = entry.key === current;
        return (
          <button
            key={entry.key}
            type="button"
            className="page-rail-button"
            data-page={entry.key}
            aria-current={active ? 'page' : undefined}
            style={buttonStyle(active)}
            onClick={() => {
              if (!active) onSelect(entry.key);
            }}
          >
            <span style={{ fontSize: 18 }}>{entry.glyph}</span>
            <span style={{ fontSize: 11, fontWeight: 600 }}>{t.app[entry.label]}</span>
          </button>
        );
      })}
    </nav>
  );
}
