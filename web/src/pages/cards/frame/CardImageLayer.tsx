// The picture of a card in the modes drawn over the whole canvas: floating, background, parchment.
import type { CSSProperties, PointerEvent as ReactPointerEvent } from 'react';
import { line } from './cardPalette';
import type { CardImage, CardPalette } from './cardTables';
import { stage } from '../stage/stageStore';

export interface CardImageLayerProps {
  image?: CardImage;
  palette: CardPalette;
  /** Given on the current card only: the floating picture can then be moved. */
  onMove?: (x: number, y: number) => void;
}

/** A picture centred on its point of the canvas (in per cent), at its size and opacity. */
function placed(image: CardImage): CSSProperties {
  return {
    position: 'absolute',
    left: `${image.x ?? 72}%`,
    top: `${image.y ?? 22}%`,
    transform: 'translate(-50%, -50%)',
    width: `${image.size}%`,
    opacity: image.opacity,
  };
}

export function CardImageLayer({ image, palette, onMove }: CardImageLayerProps) {
  if (!image || image.mode === 'end') return null;
  if (image.mode === 'floating') {
    const border = line(3, palette.foreground, '2e');
    const start = (event: ReactPointerEvent<HTMLImageElement>) => {
      const frame = event.currentTarget.closest<HTMLElement>('[data-card-canvas]');
      if (!onMove || !frame || event.button !== 0) return;
      event.preventDefault();
      stage.startImageDrag({ frame, report: onMove });
    };
    return (
      <img
        data-part="floating-image"
        src={image.src}
        alt=""
        draggable={false}
        onPointerDown={start}
        style={{
          ...placed(image),
          maxHeight: '42%',
          objectFit: 'cover',
          border,
          boxShadow: '0 20px 48px rgba(0, 0, 0, 0.28)',
          cursor: onMove ? 'grab' : undefined,
          touchAction: onMove ? 'none' : undefined,
        }}
      />
    );
  }
  const parchment = image.mode === 'parchment';
  return (
    <div data-part="image-layer" aria-hidden="true" style={{ position: 'absolute', inset: 0 }}>
      <img
        data-part="background-image"
        src={image.src}
        alt=""
        draggable={false}
        style={{
          ...placed(image),
          maxWidth: 'none',
          height: 'auto',
          filter: parchment ? 'sepia(0.82) saturate(0.62) contrast(1.08)' : undefined,
          mixBlendMode: parchment ? 'multiply' : undefined,
        }}
      />
      <div
        data-part={parchment ? 'wash' : 'veil'}
        style={{
          position: 'absolute',
          inset: 0,
          backgroundColor: parchment ? '#d7b878' : palette.background,
          opacity: parchment ? 0.2 : 0.22,
          mixBlendMode: parchment ? 'color' : undefined,
        }}
      />
    </div>
  );
}
