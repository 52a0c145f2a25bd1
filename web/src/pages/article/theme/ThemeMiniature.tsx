import type { CSSProperties } from 'react';
import type { ThemeMeta, ThemeSummary } from '../../../services/themeTypes';
import {
  BOTTOM_RULE_THEMES,
  DARK_THEME,
  miniatureColors,
  SERIF_THEMES,
  TOP_RULE_THEMES,
} from './galleryMath';

/** A small drawing of an article in one theme: title, lead box, heading, body, tag. */
export function ThemeMiniature({ summary, record }: { summary: ThemeSummary; record?: ThemeMeta }) {
  const c = miniatureColors(summary, record);
  const serif = SERIF_THEMES.has(summary.id);
  const topRule = TOP_RULE_THEMES.has(summary.id);
  const bottomRule = BOTTOM_RULE_THEMES.has(summary.id);
  const face: CSSProperties = {
    width: '100%',
    height: '100%',
    padding: '12px 10px',
    textAlign: 'left',
    background: summary.id === DARK_THEME ? c.lightBg : '#fff',
    fontFamily: serif ? "Georgia, 'Songti SC', serif" : undefined,
  };
  const lead: CSSProperties = {
    padding: '5px 4px',
    marginBottom: 7,
    background: record?.minimal ? 'transparent' : c.lightBg,
    ...(topRule
      ? { borderTop: `3px solid ${c.primary}` }
      : bottomRule
        ? { borderBottom: `1px solid ${c.primary}` }
        : { borderLeft: `3px solid ${c.primary}` }),
  };
  const line = (
    width: string,
    opacity: number,
    color: string,
    height: number,
    gap = 0,
  ): CSSProperties => ({
    width,
    height,
    background: color,
    opacity,
    marginTop: gap,
  });
  return (
    <div className="theme-miniature" style={face} aria-hidden="true">
      <div
        style={{
          width: '72%',
          height: 6,
          background: c.titleColor,
          borderRadius: serif ? 0 : 2,
          marginBottom: 7,
        }}
      />
      <div style={lead}>
        <div style={line('90%', 0.8, c.darkText, 3)} />
        <div style={line('64%', 0.45, c.darkText, 3, 4)} />
      </div>
      <div style={{ display: 'flex', alignItems: 'center', gap: 4, marginBottom: 6 }}>
        {!bottomRule && (
          <div
            style={{ width: 14, height: 9, background: c.primary, borderRadius: topRule ? 0 : 2 }}
          />
        )}
        <div
          style={{
            width: 42,
            height: 4,
            background: c.titleColor,
            borderRadius: serif ? 0 : undefined,
          }}
        />
      </div>
      <div style={line('86%', 0.5, c.bodyColor, 2)} />
      <div style={line('96%', 0.5, c.bodyColor, 2, 4)} />
      <div style={{ width: 24, height: 5, background: c.lightTag }} />
    </div>
  );
}
