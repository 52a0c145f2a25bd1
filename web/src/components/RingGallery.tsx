// A ring of thumbnails turned in 3-D around the current item: arrows, arrow keys and the wheel
// step it, a caption names the current item, and a jump list below picks any item.
import { useEffect, useRef, type CSSProperties, type ReactNode } from 'react';
import { releaseCompositingSoon } from '../bridge/compositing';
import { currentIndex, ringOffset, ringPlace, steppedId, wheelStep } from './ringMath';

export interface RingTexts {
  gallery: string;
  item: (name: string) => string;
  previous: string;
  next: string;
  jump: string;
  /** The caption while there are no items. */
  empty: string;
}

/** The class names of the parts, by which the page's checks find them. */
export interface RingClasses {
  gallery: string;
  ring?: string;
  item: string;
  previous: string;
  next: string;
  caption: string;
  jump: string;
}

export interface RingSize {
  height: number;
  itemHeight: number;
  /** How far below the current item the others stand. */
  restTop: number;
  arrowTop: number;
  arrowFontSize: number;
}

export interface RingGalleryProps<T extends { id: string; name: string }> {
  items: readonly T[];
  selectedId: string;
  onSelect: (id: string) => void;
  texts: RingTexts;
  classes: RingClasses;
  size: RingSize;
  /** The colours of an item's frame: border, shadow, background. */
  itemLook: (item: T, current: boolean) => CSSProperties;
  thumbnail: (item: T) => ReactNode;
  /** The options of the jump list. */
  jumpOptions: ReactNode;
  jumpStyle: CSSProperties;
}

const ITEM_WIDTH = 126;

const arrowLook = (size: RingSize): CSSProperties => ({
  position: 'absolute',
  top: size.arrowTop,
  width: 28,
  height: 38,
  borderRadius: 5,
  fontSize: size.arrowFontSize,
  lineHeight: 1,
  zIndex: 30,
  border: '1px solid var(--border)',
  color: 'var(--text-primary)',
  backgroundColor: 'color-mix(in srgb, var(--bg-secondary) 88%, transparent)',
  cursor: 'pointer',
});

export function RingGallery<T extends { id: string; name: string }>({
  items,
  selectedId,
  onSelect,
  texts: t,
  classes,
  size,
  itemLook,
  thumbnail,
  jumpOptions,
  jumpStyle,
}: RingGalleryProps<T>) {
  const galleryRef = useRef<HTMLDivElement>(null);
  const n = items.length;
  const currentAt = currentIndex(items, selectedId);
  const current = n > 0 ? items[currentAt] : undefined;
  const step = (by: number) => {
    const id = steppedId(items, selectedId, by);
    if (id !== undefined) onSelect(id);
  };
  // The wheel listener is registered once; it steps with the newest items.
  const stepRef = useRef(step);
  stepRef.current = step;

  // The ring composites while it is shown; the view may stop once it closes.
  useEffect(() => releaseCompositingSoon(), []);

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

  const arrow = arrowLook(size);
  return (
    <div
      ref={galleryRef}
      className={classes.gallery}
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
        height: size.height,
        perspective: 800,
        overflow: 'hidden',
        outline: 'none',
        flexShrink: 0,
      }}
    >
      <div
        className={classes.ring}
        style={{
          position: 'absolute',
          left: 34,
          right: 34,
          top: 0,
          bottom: 60,
          transformStyle: 'preserve-3d',
        }}
      >
        {items.map((item, at) => {
          const place = ringPlace(ringOffset(at, currentAt, n));
          const isCurrent = at === currentAt;
          return (
            <button
              key={item.id}
              type="button"
              className={classes.item}
              data-theme-id={item.id}
              aria-label={t.item(item.name)}
              aria-pressed={isCurrent}
              tabIndex={place.visible ? 0 : -1}
              onClick={() => onSelect(item.id)}
              style={{
                position: 'absolute',
                left: '50%',
                marginLeft: -ITEM_WIDTH / 2,
                top: isCurrent ? 4 : size.restTop,
                width: ITEM_WIDTH,
                height: size.itemHeight,
                padding: 0,
                borderRadius: 7,
                overflow: 'hidden',
                cursor: 'pointer',
                transform: place.transform,
                zIndex: place.zIndex,
                opacity: place.opacity,
                pointerEvents: place.visible ? 'auto' : 'none',
                transition:
                  'transform 320ms cubic-bezier(.2,.8,.2,1), opacity 240ms, top 320ms, box-shadow 320ms',
                ...itemLook(item, isCurrent),
              }}
            >
              {thumbnail(item)}
            </button>
          );
        })}
      </div>
      <button
        type="button"
        className={classes.previous}
        title={t.previous}
        aria-label={t.previous}
        onClick={() => step(-1)}
        style={{ ...arrow, left: 0 }}
      >
        ‹
      </button>
      <button
        type="button"
        className={classes.next}
        title={t.next}
        aria-label={t.next}
        onClick={() => step(1)}
        style={{ ...arrow, right: 0 }}
      >
        ›
      </button>
      <div
        className={classes.caption}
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
        <span>{current ? current.name : t.empty}</span>
        {n > 0 && (
          <span style={{ fontSize: 10, fontWeight: 400, color: 'var(--text-muted)' }}>
            {currentAt + 1} / {n}
          </span>
        )}
      </div>
      <select
        className={classes.jump}
        aria-label={t.jump}
        value={current?.id ?? ''}
        disabled={n === 0}
        onChange={(event) => onSelect(event.target.value)}
        onKeyDown={(event) => event.stopPropagation()}
        style={{ ...jumpStyle, position: 'absolute', left: 0, right: 0, bottom: 0, height: 30 }}
      >
        {jumpOptions}
      </select>
    </div>
  );
}
