// The colour-theme picker: a turning ring of palette thumbnails with a grouped jump list.
import { useEffect, useRef, type CSSProperties } from 'react';
import type { Lang } from '../../../i18n/langStore';
import { line, tone } from '../frame/cardPalette';
import { cardKitTexts } from '../stage/cardKitTexts';
import type { CardPalette } from '../frame/cardTables';
import { currentOptionIndex, steppedOptionId, wheelStep, type ThemeOption } from './galleryOptions';
import { foldedOffset } from '../stage/stageMath';

const bar = (
  width: string | number,
  height: number,
  color: string,
  extra: CSSProperties = {},
): CSSProperties => ({
  width,
  height,
  borderRadius: 2,
  backgroundColor: color,
  ...extra,
});

/** A miniature card in the palette's colours. */
export function PaletteThumbnail({ palette: p }: { palette: CardPalette }) {
  return (
    <div
      className="palette-thumbnail"
      style={{
        width: '100%',
        height: '100%',
        padding: '13px 11px',
        backgroundColor: p.background,
        textAlign: 'left',
      }}
    >
      <div style={bar('68%', 7, p.foreground, { marginBottom: 9 })} />
      <div
        style={{
          padding: '7px 6px',
          borderLeft: line(4, p.accent),
          backgroundColor: tone(p.accent, '20'),
        }}
      >
        <div style={bar('88%', 4, p.foreground, { opacity: 0.9, marginBottom: 5 })} />
        <div style={bar('62%', 3, p.muted)} />
      </div>
      <div style={{ marginTop: 9, display: 'flex', flexDirection: 'column', gap: 5 }}>
        {['92%', '78%', '86%'].map((width) => (
          <div key={width} style={bar(width, 3, p.muted, { opacity: 0.75 })} />
        ))}
      </div>
      <div style={bar(30, 8, p.accent, { marginTop: 8 })} />
    </div>
  );
}

const BUTTON_WIDTH = 126;

function optionStyle(h: number, accent: string): CSSProperties {
  const a = Math.abs(h);
  const current = h === 0;
  const visible = a <= 2;
  const glow = tone(accent, '99');
  const ring = tone(accent, '22');
  return {
    position: 'absolute',
    left: '50%',
    marginLeft: -BUTTON_WIDTH / 2,
    top: current ? 4 : 14,
    width: BUTTON_WIDTH,
    height: 140,
    padding: 0,
    borderRadius: 7,
    overflow: 'hidden',
    cursor: 'pointer',
    transform: `translateX(${h * 82}px) translateZ(${-a * 75}px) rotateY(${h * -38}deg) scale(${1 - 0.08 * a})`,
    zIndex: 10 - a,
    opacity: visible ? (current ? 1 : 0.72) : 0,
    pointerEvents: visible ? 'auto' : 'none',
    border: current ? line(2, accent) : '1px solid rgba(148,163,184,0.35)',
    boxShadow: current
      ? [glow && `0 16px 32px -12px ${glow}`, ring && `0 0 0 3px ${ring}`]
          .filter(Boolean)
          .join(', ')
      : '0 12px 24px -14px rgba(0,0,0,0.75)',
    transition:
      'transform 320ms cubic-bezier(.2,.8,.2,1), opacity 240ms, top 320ms, box-shadow 320ms',
  };
}

const arrowStyle: CSSProperties = {
  position: 'absolute',
  top: 60,
  width: 28,
  height: 38,
  fontSize: 24,
  lineHeight: 1,
  zIndex: 30,
  borderRadius: 5,
  border: '1px solid var(--border)',
  color: 'var(--text-primary)',
  backgroundColor: 'color-mix(in srgb, var(--bg-secondary) 88%, transparent)',
  cursor: 'pointer',
};

export interface CardThemeGalleryProps {
  options: readonly ThemeOption[];
  selectedId: string;
  onSelect: (id: string) => void;
  lang: Lang;
}

export function CardThemeGallery({ options, selectedId, onSelect, lang }: CardThemeGalleryProps) {
  const t = cardKitTexts(lang);
  const galleryRef = useRef<HTMLDivElement>(null);
  const n = options.length;
  const currentAt = currentOptionIndex(options, selectedId);
  const current = options[currentAt];
  const step = (by: number) => {
    const id = steppedOptionId(options, selectedId, by);
    if (id !== undefined) onSelect(id);
  };
  // The wheel listener is registered once; it steps with the newest options.
  const stepRef = useRef(step);
  stepRef.current = step;

  // Native and not passive, so that turning the wheel here never scrolls the panel behind.
  useEffect(() => {
    const gallery = galleryRef.current;
    if (!gallery) return;
    const onWheel = (event: WheelEvent) => {
      if ((event.target as Element).closest('select')) return;
      event.preventDefault();
      const by = wheelStep(event.deltaY);
      if (by !== 0) stepRef.current(by);
    };
    gallery.addEventListener('wheel', onWheel, { passive: false });
    return () => gallery.removeEventListener('wheel', onWheel);
  }, []);

  const groups: { group: ThemeOption['group']; label: string }[] = [
    { group: 'card', label: t.groupCard },
    { group: 'base', label: t.groupBase },
    { group: 'image', label: t.groupImage },
  ];

  return (
    <div
      ref={galleryRef}
      className="card-theme-gallery"
      tabIndex={0}
      role="group"
      aria-label={t.gallery}
      onKeyDown={(event) => {
        if ((event.target as Element).closest('select')) return;
        if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
          event.preventDefault();
          step(event.key === 'ArrowLeft' ? -1 : 1);
        }
      }}
      style={{
        position: 'relative',
        height: 226,
        perspective: 800,
        overflow: 'hidden',
        outline: 'none',
        flexShrink: 0,
      }}
    >
      <div
        className="card-theme-ring"
        style={{
          position: 'absolute',
          left: 34,
          right: 34,
          top: 0,
          bottom: 60,
          transformStyle: 'preserve-3d',
        }}
      >
        {options.map((option, at) => {
          const h = foldedOffset(at, currentAt, n);
          return (
            <button
              key={option.id}
              type="button"
              className="card-theme-option"
              data-theme-id={option.id}
              aria-label={t.selectColors(option.name)}
              aria-pressed={at === currentAt}
              tabIndex={Math.abs(h) <= 2 ? 0 : -1}
              onClick={() => onSelect(option.id)}
              style={{
                ...optionStyle(h, option.palette.accent),
                backgroundColor: option.palette.background,
              }}
            >
              <PaletteThumbnail palette={option.palette} />
            </button>
          );
        })}
      </div>
      <button
        type="button"
        className="card-theme-prev"
        title={t.previousColors}
        aria-label={t.previousColors}
        onClick={() => step(-1)}
        style={{ ...arrowStyle, left: 0 }}
      >
        ‹
      </button>
      <button
        type="button"
        className="card-theme-next"
        title={t.nextColors}
        aria-label={t.nextColors}
        onClick={() => step(1)}
        style={{ ...arrowStyle, right: 0 }}
      >
        ›
      </button>
      <div
        className="card-theme-caption"
        style={{
          position: 'absolute',
          left: 0,
          right: 0,
          bottom: 36,
          display: 'flex',
          justifyContent: 'center',
          alignItems: 'baseline',
          gap: 8,
        }}
      >
        <span style={{ fontSize: 12, fontWeight: 700 }}>{current?.name}</span>
        <span style={{ fontSize: 10, color: 'var(--text-muted)' }}>
          {currentAt + 1} / {n}
        </span>
      </div>
      <select
        className="card-theme-jump"
        aria-label={t.jump}
        value={current?.id ?? ''}
        onChange={(event) => onSelect(event.target.value)}
        onKeyDown={(event) => event.stopPropagation()}
        style={{
          position: 'absolute',
          left: 0,
          right: 0,
          bottom: 0,
          height: 30,
          fontSize: 12,
          borderRadius: 6,
          border: '1px solid var(--border)',
          padding: '0 6px',
        }}
      >
        {groups.map(({ group, label }) => (
          <optgroup key={group} label={label}>
            {options
              .filter((option) => option.group === group)
              .map((option) => (
                <option key={option.id} value={option.id}>
                  {option.name}
                </option>
              ))}
          </optgroup>
        ))}
        {options
          .filter((option) => option.group === 'custom')
          .map((option) => (
            <option key={option.id} value={option.id}>
              {option.name}
            </option>
          ))}
      </select>
    </div>
  );
}
