// The set of cards in the middle column: a carousel or a grid, scaled to fit, with its caption.
import { useLayoutEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { flushSync } from 'react-dom';
import type { Lang } from '../../../i18n/langStore';
import { tone } from '../frame/cardPalette';
import { CardFrame, type FrameSettings } from '../frame/CardFrame';
import { cardKitTexts } from './cardKitTexts';
import type { CardCopy, CardImage, CardPalette } from '../frame/cardTables';
import { carouselOffset, carouselPlace, carouselScale, gridScale } from './stageMath';
import { stage as stageStore, type ViewMode } from './stageStore';

export interface StageCard {
  copy: CardCopy;
  image?: CardImage;
}

export interface CardStageProps {
  cards: readonly StageCard[];
  activeIndex: number;
  settings: FrameSettings;
  palette: CardPalette;
  sampleCopy: CardCopy;
  lang: Lang;
  /** A click on the card at `index`. */
  onSelect: (index: number) => void;
  /** The arrows: the card before (-1) or after (1) the current one. */
  onStep: (step: -1 | 1) => void;
  /** A move of the current card's floating picture. */
  onImageMove: (x: number, y: number) => void;
}

/** The stage's width until it is measured, before the first paint. */
const PLACEHOLDER_WIDTH = 600;

const SHADOW_LIFTED = '0 18px 50px rgba(0, 0, 0, 0.38)';
const SHADOW_RESTING = '0 10px 24px rgba(0, 0, 0, 0.28)';

const joinShadows = (...parts: (string | false | undefined)[]) => parts.filter(Boolean).join(', ');

function currentCarouselShadow(accent: string): string {
  const ring = tone(accent, '88');
  const glow = tone(accent, '70');
  return joinShadows(ring && `0 0 0 1px ${ring}`, glow && `0 0 24px ${glow}`, SHADOW_LIFTED);
}

function haloBackground(accent: string): string | undefined {
  const inner = tone(accent, '99');
  const middle = tone(accent, '42');
  return inner && middle
    ? `radial-gradient(${inner} 0%, ${middle} 38%, transparent 72%)`
    : undefined;
}

function ModeSwitch({ mode, lang }: { mode: ViewMode; lang: Lang }) {
  const t = cardKitTexts(lang);
  const button = (value: ViewMode, label: string) => (
    <button
      type="button"
      data-view-mode={value}
      aria-pressed={mode === value}
      onClick={() => stageStore.setViewMode(value)}
      style={{
        padding: '5px 14px',
        fontSize: 12,
        border: '1px solid var(--border)',
        borderRadius: 6,
        cursor: 'pointer',
        backgroundColor: mode === value ? 'var(--accent)' : 'transparent',
        color: mode === value ? '#fff' : 'var(--text-secondary)',
      }}
    >
      {label}
    </button>
  );
  return (
    <div
      className="card-stage-modes"
      role="group"
      aria-label={t.viewMode}
      style={{
        display: 'flex',
        justifyContent: 'center',
        gap: 6,
        padding: '10px 0',
        flexShrink: 0,
      }}
    >
      {button('carousel', t.carousel)}
      {button('grid', t.grid)}
    </div>
  );
}

const arrowStyle: CSSProperties = {
  position: 'absolute',
  top: '50%',
  transform: 'translateY(-50%)',
  width: 40,
  height: 56,
  fontSize: 36,
  lineHeight: 1,
  zIndex: 20,
  borderRadius: 8,
  border: '1px solid var(--border)',
  backgroundColor: 'color-mix(in srgb, var(--bg-secondary) 80%, transparent)',
  color: 'var(--text-primary)',
  cursor: 'pointer',
};

/** A card as shown: its box W·s × H·s holds the frame scaled by s. */
function ShownCard({
  width,
  height,
  style,
  onClick,
  index,
  children,
}: {
  width: number;
  height: number;
  style: CSSProperties;
  onClick?: () => void;
  index?: number;
  children: ReactNode;
}) {
  return (
    <div
      className="card-stage-card"
      data-card-index={index}
      onClick={onClick}
      style={{ position: 'relative', width, height, flexShrink: 0, ...style }}
    >
      {children}
    </div>
  );
}

export function CardStage({
  cards,
  activeIndex,
  settings,
  palette,
  sampleCopy,
  lang,
  onSelect,
  onStep,
  onImageMove,
}: CardStageProps) {
  const t = cardKitTexts(lang);
  const viewMode = stageStore.useStore((s) => s.viewMode);
  const [stageWidth, setStageWidth] = useState(PLACEHOLDER_WIDTH);
  const rootRef = useRef<HTMLDivElement>(null);

  // The width is taken before the first paint, so no frame shows the cards at the placeholder
  // width; a resize is drawn in the frame that shows it. Closing leaves the opening state.
  useLayoutEffect(() => {
    const root = rootRef.current;
    let observer: ResizeObserver | undefined;
    if (root) {
      setStageWidth(root.getBoundingClientRect().width);
      if (typeof ResizeObserver !== 'undefined') {
        observer = new ResizeObserver(([entry]) =>
          flushSync(() => setStageWidth(entry.contentRect.width)),
        );
        observer.observe(root);
      }
    }
    return () => {
      observer?.disconnect();
      stageStore.resetStage();
    };
  }, []);

  const { width: W, height: H } = settings;
  const s = viewMode === 'carousel' ? carouselScale(W, H, stageWidth) : gridScale(W, H, stageWidth);
  const shownW = W * s;
  const shownH = H * s;
  const n = cards.length;
  const current = n > 0 ? Math.min(Math.max(activeIndex, 0), n - 1) : -1;

  const frame = (card: StageCard, k: number) => (
    <CardFrame
      settings={settings}
      palette={palette}
      copy={card.copy}
      image={card.image}
      position={k + 1}
      total={n}
      current={k === current}
      scale={s}
      onImageMove={onImageMove}
      canvasRef={(element) => stageStore.registerCardFrame(k, element)}
    />
  );

  let stage: ReactNode;
  if (n === 0) {
    stage = (
      <div
        style={{
          flex: 1,
          minHeight: shownH,
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          overflow: 'hidden',
        }}
      >
        <ShownCard width={shownW} height={shownH} style={{ boxShadow: SHADOW_LIFTED }}>
          <CardFrame
            settings={settings}
            palette={palette}
            copy={sampleCopy}
            position={0}
            total={0}
            current
            sample
            scale={s}
          />
        </ShownCard>
      </div>
    );
  } else if (viewMode === 'carousel') {
    const halo = haloBackground(palette.accent);
    stage = (
      <div
        className="card-stage-carousel"
        style={{ position: 'relative', flex: 1, minHeight: shownH, overflow: 'hidden' }}
      >
        {cards.map((card, k) => {
          const d = carouselOffset(k, current, n);
          const place = carouselPlace(d, shownW);
          const isCurrent = d === 0;
          return (
            <div
              key={k}
              className="card-stage-slot"
              data-offset={d}
              style={{
                position: 'absolute',
                left: '50%',
                top: '50%',
                width: shownW,
                height: shownH,
                marginLeft: -shownW / 2,
                marginTop: -shownH / 2,
                transform: `translateX(${place.shift}px) scale(${place.scale})`,
                zIndex: place.zIndex,
                opacity: place.opacity,
                pointerEvents: place.clickable ? 'auto' : 'none',
                filter: isCurrent ? undefined : `brightness(${place.brightness})`,
                transition: 'transform 280ms ease, opacity 280ms ease, filter 280ms ease',
              }}
            >
              <div
                className="card-stage-halo"
                aria-hidden="true"
                style={{
                  position: 'absolute',
                  inset: '-9%',
                  backgroundImage: halo,
                  filter: 'blur(28px)',
                  opacity: isCurrent ? 0.72 : 0,
                  transition: 'opacity 280ms ease',
                  pointerEvents: 'none',
                }}
              />
              <ShownCard
                index={k}
                width={shownW}
                height={shownH}
                onClick={() => onSelect(k)}
                style={{
                  cursor: isCurrent ? 'default' : 'pointer',
                  boxShadow: isCurrent ? currentCarouselShadow(palette.accent) : SHADOW_RESTING,
                }}
              >
                {frame(card, k)}
              </ShownCard>
            </div>
          );
        })}
        {n >= 2 && (
          <>
            <button
              type="button"
              className="card-stage-prev"
              aria-label={t.previousCard}
              onClick={() => onStep(-1)}
              style={{ ...arrowStyle, left: 8 }}
            >
              ‹
            </button>
            <button
              type="button"
              className="card-stage-next"
              aria-label={t.nextCard}
              onClick={() => onStep(1)}
              style={{ ...arrowStyle, right: 8 }}
            >
              ›
            </button>
          </>
        )}
      </div>
    );
  } else {
    const ring = tone(palette.accent);
    stage = (
      <div className="card-stage-grid" style={{ flex: 1, minHeight: 0, overflow: 'auto' }}>
        <div
          style={{
            display: 'grid',
            gridTemplateColumns: `repeat(3, ${shownW}px)`,
            justifyContent: 'center',
            rowGap: 22,
            columnGap: 16,
            padding: '20px 8px',
          }}
        >
          {cards.map((card, k) => (
            <ShownCard
              key={k}
              index={k}
              width={shownW}
              height={shownH}
              onClick={() => onSelect(k)}
              style={{
                cursor: k === current ? 'default' : 'pointer',
                boxShadow: joinShadows(
                  k === current && ring && `0 0 0 2px ${ring}`,
                  SHADOW_RESTING,
                ),
              }}
            >
              {frame(card, k)}
            </ShownCard>
          ))}
        </div>
      </div>
    );
  }

  const title = current >= 0 ? cards[current].copy.title : t.waiting;
  return (
    <div
      ref={rootRef}
      className="card-stage"
      style={{
        display: 'flex',
        flexDirection: 'column',
        height: '100%',
        minHeight: 0,
        minWidth: 0,
      }}
    >
      <ModeSwitch mode={viewMode} lang={lang} />
      {stage}
      <div
        className="card-stage-caption"
        style={{
          height: 44,
          flexShrink: 0,
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          gap: 8,
          fontSize: 13,
        }}
      >
        <span
          style={{
            fontWeight: 700,
            maxWidth: 240,
            overflow: 'hidden',
            textOverflow: 'ellipsis',
            whiteSpace: 'nowrap',
          }}
        >
          {title}
        </span>
        <span style={{ color: 'var(--text-muted)' }}>
          {current + 1} / {n}
        </span>
      </div>
    </div>
  );
}
