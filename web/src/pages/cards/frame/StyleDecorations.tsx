// The ornaments a style lays over the whole canvas, under the content.
import type { CSSProperties } from 'react';
import { line, tone } from './cardPalette';
import type { CardPalette } from './cardTables';

const box = (style: CSSProperties): CSSProperties => ({ position: 'absolute', ...style });

function Chinese({ p }: { p: CardPalette }) {
  return (
    <>
      <div
        data-decoration="chinese-frame"
        style={box({ inset: 34, border: line(2, p.accent, '66') })}
      />
      <div
        data-decoration="chinese-seal"
        style={box({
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
        })}
      >
        雅
      </div>
    </>
  );
}

function Bauhaus({ p }: { p: CardPalette }) {
  return (
    <>
      <div
        data-decoration="bauhaus-block"
        style={box({ top: 0, right: 0, width: '23%', height: '12%', backgroundColor: '#2457A6' })}
      />
      <div
        data-decoration="bauhaus-disc"
        style={box({
          right: '10%',
          top: '7%',
          width: 82,
          height: 82,
          borderRadius: '50%',
          backgroundColor: '#E7B928',
          border: line(8, p.foreground),
        })}
      />
      <div
        data-decoration="bauhaus-bar"
        style={box({ left: 0, bottom: '12%', width: 26, height: '28%', backgroundColor: p.accent })}
      />
    </>
  );
}

function Wabi({ p }: { p: CardPalette }) {
  return (
    <>
      <div
        data-decoration="wabi-hairline"
        style={box({
          left: 0,
          top: '18%',
          width: '31%',
          height: 1,
          backgroundColor: tone(p.accent, '80'),
        })}
      />
      <div
        data-decoration="wabi-corner"
        style={box({
          right: '7%',
          bottom: '8%',
          width: 110,
          height: 48,
          borderRight: line(2, p.accent, '88'),
          borderBottom: line(2, p.accent, '88'),
        })}
      />
    </>
  );
}

function Cyber({ p }: { p: CardPalette }) {
  const accent = tone(p.accent);
  const glow = tone(p.accent, '22');
  return (
    <>
      <div
        data-decoration="cyber-frame"
        style={box({
          inset: 18,
          border: line(2, p.accent),
          boxShadow: glow && `inset 0 0 22px ${glow}`,
        })}
      />
      <div
        data-decoration="cyber-grid"
        style={box({
          inset: 0,
          opacity: 0.1,
          backgroundImage:
            accent &&
            `linear-gradient(${accent} 1px, transparent 1px), linear-gradient(90deg, ${accent} 1px, transparent 1px)`,
          backgroundSize: '42px 42px',
        })}
      />
      <div
        data-decoration="cyber-label"
        style={box({ right: 34, top: 26, color: p.muted, fontSize: 18, letterSpacing: 2 })}
      >
        QV//2077
      </div>
    </>
  );
}

function Impressionist() {
  return (
    <>
      <div
        data-decoration="impressionist-stroke-right"
        style={box({
          right: 0,
          top: '9%',
          width: '38%',
          height: '11%',
          backgroundColor: '#7FA6B8',
          opacity: 0.34,
          transform: 'skewY(-4deg)',
        })}
      />
      <div
        data-decoration="impressionist-stroke-left"
        style={box({
          left: 0,
          bottom: '10%',
          width: '44%',
          height: '8%',
          backgroundColor: '#E2B45A',
          opacity: 0.32,
          transform: 'skewY(3deg)',
        })}
      />
    </>
  );
}

/** Nothing for `editorial`, `swiss` and unknown ids. */
export function StyleDecorations({ style, palette }: { style: string; palette: CardPalette }) {
  switch (style) {
    case 'chinese':
      return <Chinese p={palette} />;
    case 'bauhaus':
      return <Bauhaus p={palette} />;
    case 'wabi':
      return <Wabi p={palette} />;
    case 'cyber':
      return <Cyber p={palette} />;
    case 'impressionist':
      return <Impressionist />;
    default:
      return null;
  }
}
