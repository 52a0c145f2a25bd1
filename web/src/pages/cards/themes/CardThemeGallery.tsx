// The colour-theme picker: a turning ring of palette thumbnails with a grouped jump list.
import type { CSSProperties } from 'react';
import { RingGallery } from '../../../components/RingGallery';
import type { Lang } from '../../../i18n/langStore';
import { line, tone } from '../frame/cardPalette';
import { cardKitTexts } from '../stage/cardKitTexts';
import type { CardPalette } from '../frame/cardTables';
import type { ThemeOption } from './galleryOptions';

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

const SIZE = { height: 226, itemHeight: 140, restTop: 14, arrowTop: 60, arrowFontSize: 24 };
const CLASSES = {
  gallery: 'card-theme-gallery',
  ring: 'card-theme-ring',
  item: 'card-theme-option',
  previous: 'card-theme-prev',
  next: 'card-theme-next',
  caption: 'card-theme-caption',
  jump: 'card-theme-jump',
};

const JUMP_LOOK: CSSProperties = {
  fontSize: 12,
  borderRadius: 6,
  border: '1px solid var(--border)',
  padding: '0 6px',
};

function optionLook({ palette }: ThemeOption, current: boolean): CSSProperties {
  const glow = tone(palette.accent, '99');
  const ring = tone(palette.accent, '22');
  return {
    border: current ? line(2, palette.accent) : '1px solid rgba(148,163,184,0.35)',
    boxShadow: current
      ? [glow && `0 16px 32px -12px ${glow}`, ring && `0 0 0 3px ${ring}`]
          .filter(Boolean)
          .join(', ')
      : '0 12px 24px -14px rgba(0,0,0,0.75)',
    backgroundColor: palette.background,
  };
}

export interface CardThemeGalleryProps {
  options: readonly ThemeOption[];
  selectedId: string;
  onSelect: (id: string) => void;
  lang: Lang;
}

export function CardThemeGallery({ options, selectedId, onSelect, lang }: CardThemeGalleryProps) {
  const t = cardKitTexts(lang);
  const groups: { group: ThemeOption['group']; label: string }[] = [
    { group: 'card', label: t.groupCard },
    { group: 'base', label: t.groupBase },
    { group: 'image', label: t.groupImage },
  ];
  const optionsOf = (group: ThemeOption['group']) =>
    options
      .filter((option) => option.group === group)
      .map((option) => (
        <option key={option.id} value={option.id}>
          {option.name}
        </option>
      ));
  return (
    <RingGallery
      items={options}
      selectedId={selectedId}
      onSelect={onSelect}
      texts={{
        gallery: t.gallery,
        item: t.selectColors,
        previous: t.previousColors,
        next: t.nextColors,
        jump: t.jump,
        empty: '',
      }}
      classes={CLASSES}
      size={SIZE}
      itemLook={optionLook}
      thumbnail={(option) => <PaletteThumbnail palette={option.palette} />}
      jumpStyle={JUMP_LOOK}
      jumpOptions={
        <>
          {groups.map(({ group, label }) => (
            <optgroup key={group} label={label}>
              {optionsOf(group)}
            </optgroup>
          ))}
          {optionsOf('custom')}
        </>
      }
    />
  );
}
