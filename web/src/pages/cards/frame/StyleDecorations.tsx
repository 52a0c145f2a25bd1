// The ornaments a style lays over the whole canvas, under the content.
import type { CSSProperties } from 'react';
import { line, tone } from './cardPalette';
import type { CardPalette } from './cardTables';

/** One ornament: its name (`data-decoration`), where and how it is drawn, and its text if any. */
interface Ornament {
  name: string;
  style: CSSProperties;
  text?: string;
}

const ORNAMENTS: Record<string, (p: CardPalette) => Ornament[]> = {
  chinese: (p) => [
    { name: 'chinese-frame', style: { inset: 34, border: line(2, p.accent, '66') } },
    {
      name: 'chinese-seal',
      style: {
        right: 52,
        top: 48,
        width: 52,
        height: 52,
        border: line(3, p.accent, '', 'double'),
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        color: p.accent,
        fontSize: 22,
        fontWeight: 800,
      },
      text: '雅',
    },
  ],
  bauhaus: (p) => [
    {
      name: 'bauhaus-block',
      style: { top: 0, right: 0, width: '23%', height: '12%', backgroundColor: '#2457A6' },
    },
    {
      name: 'bauhaus-disc',
      style: {
        right: '10%',
        top: '7%',
        width: 82,
        height: 82,
        borderRadius: '50%',
        backgroundColor: '#E7B928',
        border: line(8, p.foreground),
      },
    },
    {
      name: 'bauhaus-bar',
      style: { left: 0, bottom: '12%', width: 26, height: '28%', backgroundColor: p.accent },
    },
  ],
  wabi: (p) => [
    {
      name: 'wabi-hairline',
      style: {
        left: 0,
        top: '18%',
        width: '31%',
        height: 1,
        backgroundColor: tone(p.accent, '80'),
      },
    },
    {
      name: 'wabi-corner',
      style: {
        right: '7%',
        bottom: '8%',
        width: 110,
        height: 48,
        borderRight: line(2, p.accent, '88'),
        borderBottom: line(2, p.accent, '88'),
      },
    },
  ],
  cyber: (p) => {
    const accent = tone(p.accent);
    const glow = tone(p.accent, '22');
    return [
      {
        name: 'cyber-frame',
        style: {
          inset: 18,
          border: line(2, p.accent),
          boxShadow: glow && `inset 0 0 22px ${glow}`,
        },
      },
      {
        name: 'cyber-grid',
        style: {
          inset: 0,
          opacity: 0.1,
          backgroundImage:
            accent &&
            `linear-gradient(${accent} 1px, transparent 1px), linear-gradient(90deg, ${accent} 1px, transparent 1px)`,
          backgroundSize: '42px 42px',
        },
      },
      {
        name: 'cyber-label',
        style: { right: 34, top: 26, color: p.muted, fontSize: 18, letterSpacing: 2 },
        text: 'QV//2077',
      },
    ];
  },
  impressionist: () => [
    {
      name: 'impressionist-stroke-right',
      style: {
        right: 0,
        top: '9%',
        width: '38%',
        height: '11%',
        backgroundColor: '#7FA6B8',
        opacity: 0.34,
        transform: 'skewY(-4deg)',
      },
    },
    {
      name: 'impressionist-stroke-left',
      style: {
        left: 0,
        bottom: '10%',
        width: '44%',
        height: '8%',
        backgroundColor: '#E2B45A',
        opacity: 0.32,
        transform: 'skewY(3deg)',
      },
    },
  ],
};

/** Nothing for `editorial`, `swiss` and unknown ids. */
export function StyleDecorations({ style, palette }: { style: string; palette: CardPalette }) {
  if (!Object.hasOwn(ORNAMENTS, style)) return null;
  return (
    <>
      {ORNAMENTS[style](palette).map(({ name, style: look, text }) => (
        <div key={name} data-decoration={name} style={{ position: 'absolute', ...look }}>
          {text}
        </div>
      ))}
    </>
  );
}
