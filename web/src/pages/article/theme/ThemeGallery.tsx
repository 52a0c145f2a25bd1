import type { CSSProperties } from 'react';
import { RingGallery } from '../../../components/RingGallery';
import type { Lang } from '../../../i18n/langStore';
import type { ThemeMeta, ThemeSummary } from '../../../services/themeTypes';
import { selectStyle } from '../articleStyles';
import { isImageryTheme } from './galleryMath';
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

const SIZE = { height: 246, itemHeight: 158, restTop: 15, arrowTop: 68, arrowFontSize: 25 };
const CLASSES = {
  gallery: 'theme-gallery',
  item: 'theme-card',
  previous: 'theme-gallery-prev',
  next: 'theme-gallery-next',
  caption: 'theme-gallery-caption',
  jump: 'theme-gallery-select',
};

function cardLook(primary: string, chosen: boolean): CSSProperties {
  return {
    background: '#fff',
    border: chosen ? `2px solid ${primary}` : '1px solid rgba(148,163,184,0.35)',
    boxShadow: chosen
      ? `0 16px 32px -12px ${primary}99, 0 0 0 3px ${primary}22`
      : '0 12px 24px -14px rgba(0,0,0,0.75)',
  };
}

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
  const base = themes.filter((theme) => !isImageryTheme(theme.id));
  const imagery = themes.filter((theme) => isImageryTheme(theme.id));
  return (
    <RingGallery
      items={themes}
      selectedId={themeId}
      onSelect={onSelect}
      texts={{ ...t, item: t.card, empty: t.loading }}
      classes={CLASSES}
      size={SIZE}
      itemLook={(theme, chosen) => cardLook(details[theme.id]?.primary ?? theme.primary, chosen)}
      thumbnail={(theme) => <ThemeMiniature summary={theme} record={details[theme.id]} />}
      jumpStyle={selectStyle}
      jumpOptions={
        themes.length === 0 ? (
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
        )
      }
    />
  );
}
