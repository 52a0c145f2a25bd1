import { useEffect, useRef, type CSSProperties } from 'react';
import type { Lang } from '../../../i18n/langStore';
import type { ThemeMeta, ThemeSummary } from '../../../services/themeTypes';
import { selectStyle } from '../articleStyles';
import { cardOffset, chosenIndex, isImageryTheme, steppedThemeId } from './galleryMath';
import { ThemeMiniature } from './ThemeMiniature';

const zh = {
  gallery: '主题画廊，使用左右方向键切换',
  card: (name: string) => `选择${name}主题`,
  previous: '上一个主题',
  next: '下一个主题',
  loading: '加载主题中…',
  jump: '快速跳转主题',
  base: '基础主题',
  imagery: '意象主题',
};
const en: typeof zh = {
  gallery: 'Theme gallery; use arrow keys to navigate',
  card: (name) => `Select ${name} theme`,
  previous: 'Previous theme',
  next: 'Next theme',
  loading: 'Loading themes...',
  jump: 'Jump to theme',
  base: 'Base themes',
  imagery: 'Imagery themes',
};

const CARD_WIDTH = 126;

function cardStyle(offset: number, primary: string): CSSProperties {
  const a = Math.abs(offset);
  const chosen = offset === 0;
  const visible = a <= 2;
  return {
    position: 'absolute',
    left: '50%',
    marginLeft: -CARD_WIDTH / 2,
    top: chosen ? 4 : 15,
    width: CARD_WIDTH,
    height: 158,
    padding: 0,
    borderRadius: 7,
    overflow: 'hidden',
    background: '#fff',
    cursor: 'pointer',
    transform: `translateX(${82 * offset}px) translateZ(${-75 * a}px) rotateY(${-38 * offset}deg) scale(${1 - 0.08 * a})`,
    zIndex: 10 - a,
    opacity: visible ? (chosen ? 1 : 0.72) : 0,
    pointerEvents: visible ? 'auto' : 'none',
    border: chosen ? `2px solid ${primary}` : '1px solid rgba(148,163,184,0.35)',
    boxShadow: chosen
      ? `0 16px 32px -12px ${primary}99, 0 0 0 3px ${primary}22`
      : '0 12px 24px -14px rgba(0,0,0,0.75)',
    transition:
      'transform 320ms cubic-bezier(.2,.8,.2,1), opacity 240ms, top 320ms, box-shadow 320ms',
  };
}

const arrowStyle: CSSProperties = {
  position: 'absolute',
  top: 68,
  width: 28,
  height: 38,
  borderRadius: 5,
  fontSize: 25,
  lineHeight: 1,
  zIndex: 30,
  border: '1px solid var(--border)',
  color: 'var(--text-primary)',
  background: 'color-mix(in srgb, var(--bg-secondary) 88%, transparent)',
  cursor: 'pointer',
};

/** A carousel of theme miniatures with a grouped select below it. */
export function ThemeGallery({
  themes,
  details,
  themeId,
  lang,
  onSelect,
}: {
  themes: ThemeSummary[];
  details: Record<string, ThemeMeta>;
  themeId: string;
  lang: Lang;
  onSelect: (id: string) => void;
}) {
  const t = lang === 'zh' ? zh : en;
  const galleryRef = useRef<HTMLDivElement>(null);
  const n = themes.length;
  const chosen = chosenIndex(themes, themeId);
  const step = (d: number) => {
    const id = steppedThemeId(themes, themeId, d);
    if (id !== null) onSelect(id);
  };
  const stepRef = useRef(step);
  stepRef.current = step;

  // A native listener, so that a wheel turn over the gallery does not also scroll the panel.
  useEffect(() => {
    const gallery = galleryRef.current;
    if (!gallery) return;
    const onWheel = (event: WheelEvent) => {
      if ((event.target as Element).closest('select')) return;
      event.preventDefault();
      if (Math.abs(event.deltaY) < 10) return;
      stepRef.current(event.deltaY > 0 ? 1 : -1);
    };
    gallery.addEventListener('wheel', onWheel, { passive: false });
    return () => gallery.removeEventListener('wheel', onWheel);
  }, []);

  const current = n > 0 ? themes[chosen] : undefined;
  const base = themes.filter((theme) => !isImageryTheme(theme.id));
  const imagery = themes.filter((theme) => isImageryTheme(theme.id));

  return (
    <div
      ref={galleryRef}
      className="theme-gallery"
      tabIndex={0}
      role="group"
      aria-label={t.gallery}
      onKeyDown={(event) => {
        if ((event.target as Element).closest('select')) return;
        if (event.key === 'ArrowLeft') {
          event.preventDefault();
          step(-1);
        } else if (event.key === 'ArrowRight') {
          event.preventDefault();
          step(1);
        }
      }}
      style={{
        position: 'relative',
        height: 246,
        perspective: 800,
        overflow: 'hidden',
        outline: 'none',
        flexShrink: 0,
      }}
    >
      <div
        style={{
          position: 'absolute',
          left: 34,
          right: 34,
          top: 0,
          bottom: 60,
          transformStyle: 'preserve-3d',
        }}
      >
        {themes.map((theme, index) => {
          const offset = cardOffset(index, chosen, n);
          return (
            <button
              key={theme.id}
              type="button"
              className="theme-card"
              data-theme-id={theme.id}
              aria-label={t.card(theme.name)}
              aria-pressed={theme.id === themeId}
              tabIndex={Math.abs(offset) <= 2 ? 0 : -1}
              onClick={() => onSelect(theme.id)}
              style={cardStyle(offset, details[theme.id]?.primary ?? theme.primary)}
            >
              <ThemeMiniature summary={theme} record={details[theme.id]} />
            </button>
          );
        })}
      </div>
      <button
        type="button"
        className="theme-gallery-prev"
        title={t.previous}
        aria-label={t.previous}
        onClick={() => step(-1)}
        style={{ ...arrowStyle, left: 0 }}
      >
        ‹
      </button>
      <button
        type="button"
        className="theme-gallery-next"
        title={t.next}
        aria-label={t.next}
        onClick={() => step(1)}
        style={{ ...arrowStyle, right: 0 }}
      >
        ›
      </button>
      <div
        className="theme-gallery-caption"
        style={{
          position: 'absolute',
          left: 0,
          right: 0,
          bottom: 36,
          textAlign: 'center',
          fontSize: 12,
          fontWeight: 700,
          display: 'flex',
          justifyContent: 'center',
          alignItems: 'baseline',
          gap: 8,
        }}
      >
        <span>{current ? current.name : t.loading}</span>
        {n > 0 && (
          <span style={{ fontSize: 10, fontWeight: 400, color: 'var(--text-muted)' }}>
            {chosen + 1} / {n}
          </span>
        )}
      </div>
      <select
        className="theme-gallery-select"
        aria-label={t.jump}
        value={n > 0 ? themeId : ''}
        disabled={n === 0}
        onChange={(event) => onSelect(event.target.value)}
        onKeyDown={(event) => event.stopPropagation()}
        style={{ ...selectStyle, position: 'absolute', left: 0, right: 0, bottom: 0, height: 30 }}
      >
        {n === 0 ? (
          <option value="">{t.loading}</option>
        ) : (
          <>
            <optgroup label={t.base}>
              {base.map((theme) => (
                <option key={theme.id} value={theme.id}>
                  {theme.name}
                </option>
              ))}
            </optgroup>
            <optgroup label={t.imagery}>
              {imagery.map((theme) => (
                <option key={theme.id} value={theme.id}>
                  {theme.name}
                </option>
              ))}
            </optgroup>
          </>
        )}
      </select>
    </div>
  );
}
