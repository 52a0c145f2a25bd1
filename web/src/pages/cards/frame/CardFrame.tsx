// One card at its full canvas size: padding, font, palette, decorations, picture, content, footer.
import type { Ref } from 'react';
import { line } from './cardPalette';
import { CardImageLayer } from './CardImageLayer';
import {
  cardStyleOf,
  twoDigits,
  type CardCopy,
  type CardImage,
  type CardPalette,
  type CardSettings,
} from './cardTables';
import { compositionOf } from './compositions';
import { visualLayoutOf } from './layouts';
import { StyleDecorations } from './StyleDecorations';

export type FrameSettings = Pick<
  CardSettings,
  'cardStyle' | 'emphasisMode' | 'width' | 'height' | 'titleFont' | 'bodyFont' | 'hasFooter'
>;

export interface CardFrameProps {
  settings: FrameSettings;
  palette: CardPalette;
  copy: CardCopy;
  image?: CardImage;
  /** Position from 1 and the number of cards; the sample card has neither. */
  position: number;
  total: number;
  current: boolean;
  /** The sample card: no picture, no footer, no page number. */
  sample?: boolean;
  /** Scale the canvas is shown at, from its top left corner. */
  scale?: number;
  onImageMove?: (x: number, y: number) => void;
  canvasRef?: Ref<HTMLDivElement>;
}

function EndImage({ image, palette }: { image: CardImage; palette: CardPalette }) {
  return (
    <img
      data-part="end-image"
      src={image.src}
      alt=""
      draggable={false}
      style={{
        flexShrink: 0,
        alignSelf: 'center',
        position: 'relative',
        left: `${(image.x ?? 50) - 50}%`,
        marginTop: image.y ?? 30,
        width: `${image.size}%`,
        maxHeight: '26%',
        objectFit: 'cover',
        opacity: image.opacity,
        border: line(2, palette.foreground, '24'),
      }}
    />
  );
}

function Footer({
  position,
  total,
  text,
  palette,
}: {
  position: number;
  total: number;
  text: string;
  palette: CardPalette;
}) {
  return (
    <div
      data-part="footer"
      style={{
        flexShrink: 0,
        borderTop: line(2, palette.foreground, '22'),
        paddingTop: 36,
        display: 'flex',
        justifyContent: 'space-between',
        gap: 24,
        color: palette.muted,
        fontSize: 22,
        whiteSpace: 'nowrap',
      }}
    >
      <span data-part="page-number">
        {twoDigits(position)} / {twoDigits(total)}
      </span>
      {text && (
        <span data-part="footer-text" style={{ overflow: 'hidden', textOverflow: 'ellipsis' }}>
          {text}
        </span>
      )}
    </div>
  );
}

export function CardFrame({
  settings,
  palette,
  copy,
  image,
  position,
  total,
  current,
  sample = false,
  scale = 1,
  onImageMove,
  canvasRef,
}: CardFrameProps) {
  const style = cardStyleOf(settings.cardStyle);
  const layout = settings.emphasisMode !== 'default';
  const picture = sample ? undefined : image;
  const content = { copy, palette, titleSize: settings.titleFont, bodySize: settings.bodyFont };
  const drawn = layout ? visualLayoutOf(settings.emphasisMode) : compositionOf(settings.cardStyle);
  const Draw = drawn.draw;
  return (
    <div
      ref={canvasRef}
      data-card-canvas=""
      data-style={style.id}
      style={{
        position: 'relative',
        width: settings.width,
        height: settings.height,
        overflow: 'hidden',
        padding: style.padding,
        backgroundColor: palette.background,
        color: palette.foreground,
        fontFamily: style.fontFamily,
        transform: scale === 1 ? undefined : `scale(${scale})`,
        transformOrigin: '0 0',
      }}
    >
      {!layout && <StyleDecorations style={settings.cardStyle} palette={palette} />}
      {picture && picture.mode !== 'floating' && (
        <CardImageLayer image={picture} palette={palette} />
      )}
      <div
        data-part="content-column"
        style={{ position: 'relative', height: '100%', display: 'flex', flexDirection: 'column' }}
      >
        <div data-part="content-area" style={{ flex: 1, minHeight: 0 }}>
          <div
            data-layout={layout ? drawn.id : undefined}
            data-composition={layout ? undefined : drawn.id}
            style={{ height: '100%' }}
          >
            <Draw {...content} />
          </div>
        </div>
        {picture?.mode === 'end' && <EndImage image={picture} palette={palette} />}
        {settings.hasFooter && !sample && (
          <Footer position={position} total={total} text={copy.footer} palette={palette} />
        )}
      </div>
      {picture?.mode === 'floating' && (
        <CardImageLayer
          image={picture}
          palette={palette}
          onMove={current ? onImageMove : undefined}
        />
      )}
    </div>
  );
}
