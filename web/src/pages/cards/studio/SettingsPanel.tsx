// The studio's right column: card style, visual layout, colour theme, custom colours, canvas,
// font sizes, footer, the presets block and the summary lines.
import type { ReactNode } from 'react';
import type { Lang } from '../../../i18n/langStore';
import { line } from '../frame/cardPalette';
import { CardStore, useCardStore } from './cardStore';
import {
  canvasPresets,
  cardStyles,
  CUSTOM_THEME_ID,
  layoutStyles,
  visualLayouts,
  type CardPalette,
} from '../frame/cardTables';
import { CardThemeGallery } from '../themes/CardThemeGallery';
import {
  CheckboxField,
  ChoiceButton,
  ColorField,
  FieldLabel,
  fieldLook,
  GroupCaption,
  hintLook,
  PanelHeading,
  SizeInput,
  Stack,
  TwoColumns,
} from './controls';
import type { ThemeOption } from '../themes/galleryOptions';
import { CANVAS_BOUNDS, FONT_BOUNDS } from './layoutPresets';
import { PresetsBlock } from './PresetsBlock';
import { quietly, studio } from './studioStore';
import { studioTexts, type StudioTexts } from './studioTexts';

const CUSTOM_RATIO = 'custom';

function StyleChoices({ t, lang }: { t: StudioTexts; lang: Lang }) {
  const cardStyle = studio.useStore((s) => s.cardStyle);
  return (
    <GroupCaption caption={t.style}>
      <TwoColumns label={t.styleLabel}>
        {cardStyles.map((style) => (
          <ChoiceButton
            key={style.id}
            chosen={style.id === cardStyle}
            title={lang === 'zh' ? style.nameEn : style.name}
            onClick={() => studio.chooseCardStyle(style.id)}
            data={{ 'data-card-style': style.id }}
          >
            <span
              aria-hidden="true"
              style={{
                width: 13,
                height: 13,
                flexShrink: 0,
                backgroundColor: style.palette.background,
                border: line(3, style.palette.accent),
              }}
            />
            <span
              style={{
                minWidth: 0,
                fontSize: 11,
                overflow: 'hidden',
                textOverflow: 'ellipsis',
                whiteSpace: 'nowrap',
              }}
            >
              {lang === 'zh' ? style.name : style.nameEn}
            </span>
          </ChoiceButton>
        ))}
      </TwoColumns>
    </GroupCaption>
  );
}

function LayoutChoices({ t, lang }: { t: StudioTexts; lang: Lang }) {
  const { cardStyle, emphasisMode } = studio.useStore();
  const open = layoutStyles.has(cardStyle);
  return (
    <GroupCaption caption={t.emphasis}>
      <Stack gap={6}>
        <p style={hintLook}>{t.emphasisHint}</p>
        <p className="layout-availability" style={hintLook}>
          {open ? t.emphasisStyles : t.emphasisUnavailable}
        </p>
        <TwoColumns label={t.emphasis}>
          {visualLayouts.map((layout) => (
            <ChoiceButton
              key={layout.id}
              chosen={layout.id === emphasisMode}
              disabled={!open && layout.id !== 'default'}
              onClick={() => studio.setSettings({ emphasisMode: layout.id })}
              data={{ 'data-layout-choice': layout.id }}
            >
              {lang === 'zh' ? layout.name : layout.nameEn}
            </ChoiceButton>
          ))}
        </TwoColumns>
      </Stack>
    </GroupCaption>
  );
}

function CustomColours({ t, palette }: { t: StudioTexts; palette: CardPalette }) {
  const fields: [keyof CardPalette, string][] = [
    ['background', t.background],
    ['foreground', t.foreground],
    ['accent', t.accent],
    ['muted', t.muted],
  ];
  return (
    <div
      className="custom-colours"
      role="group"
      aria-label={t.customColors}
      style={{ display: 'flex', flexDirection: 'column', gap: 6 }}
    >
      {fields.map(([field, caption]) => (
        <ColorField
          key={field}
          caption={caption}
          value={palette[field]}
          onChange={(value) => quietly(() => CardStore.setCustomPalette({ [field]: value }))}
        />
      ))}
    </div>
  );
}

function CanvasFields({ t }: { t: StudioTexts }) {
  const { width, height, titleFont, bodyFont, hasFooter } = studio.useStore();
  const preset = canvasPresets.find((p) => p.width === width && p.height === height);
  return (
    <>
      <FieldLabel caption={t.ratio}>
        <select
          className="canvas-ratio"
          value={preset?.id ?? CUSTOM_RATIO}
          onChange={(e) => {
            const chosen = canvasPresets.find((p) => p.id === e.target.value);
            if (chosen) studio.setSettings({ width: chosen.width, height: chosen.height });
          }}
          style={fieldLook}
        >
          {canvasPresets.map((p) => (
            <option key={p.id} value={p.id}>
              {p.label} · {p.use}
            </option>
          ))}
          <option value={CUSTOM_RATIO}>{t.customRatio}</option>
        </select>
      </FieldLabel>
      <div>
        <FieldLabel caption={t.canvas}>
          <span style={{ display: 'flex', alignItems: 'center', gap: 6 }}>
            <SizeInput
              label={`${t.canvas} W`}
              bounds={CANVAS_BOUNDS}
              value={width}
              onChange={(value) => studio.setSettings({ width: value })}
            />
            <span aria-hidden="true">×</span>
            <SizeInput
              label={`${t.canvas} H`}
              bounds={CANVAS_BOUNDS}
              value={height}
              onChange={(value) => studio.setSettings({ height: value })}
            />
          </span>
        </FieldLabel>
        <p style={{ ...hintLook, marginTop: 5 }}>{t.canvasHint}</p>
      </div>
      <div style={{ display: 'flex', gap: 10 }}>
        <FieldLabel caption={t.titleSize}>
          <SizeInput
            label={t.titleSize}
            bounds={FONT_BOUNDS}
            value={titleFont}
            onChange={(value) => studio.setSettings({ titleFont: value })}
          />
        </FieldLabel>
        <FieldLabel caption={t.bodySize}>
          <SizeInput
            label={t.bodySize}
            bounds={FONT_BOUNDS}
            value={bodyFont}
            onChange={(value) => studio.setSettings({ bodyFont: value })}
          />
        </FieldLabel>
      </div>
      <CheckboxField
        caption={t.footer}
        checked={hasFooter}
        onChange={(checked) => studio.setSettings({ hasFooter: checked })}
      />
    </>
  );
}

export function SummaryLines({
  t,
  sectionCount,
  shortTitle,
}: {
  t: StudioTexts;
  sectionCount: number;
  shortTitle: string;
}) {
  return (
    <div
      className="card-summary"
      style={{ fontSize: 12, color: 'var(--text-secondary)', lineHeight: 1.7 }}
    >
      <div className="card-summary-sections">
        {t.sections}：{sectionCount}（{t.automatic}）
      </div>
      <div className="card-summary-short-title">
        {t.shortTitle}：{shortTitle === '' ? '—' : shortTitle}
      </div>
    </div>
  );
}

export interface SettingsPanelProps {
  lang: Lang;
  galleryOptions: readonly ThemeOption[];
  sectionCount: number;
  shortTitle: string;
  /** The card-picture block, between the presets and the summary. */
  pictureBlock?: ReactNode;
  /** The export buttons, after the summary. */
  exportBlock?: ReactNode;
}

export function SettingsPanel({
  lang,
  galleryOptions,
  sectionCount,
  shortTitle,
  pictureBlock,
  exportBlock,
}: SettingsPanelProps) {
  const t = studioTexts(lang);
  const themeId = useCardStore((s) => s.themeId);
  const customPalette = useCardStore((s) => s.customPalette);
  return (
    <Stack gap={16}>
      <PanelHeading>{t.layout}</PanelHeading>
      <StyleChoices t={t} lang={lang} />
      <LayoutChoices t={t} lang={lang} />
      <GroupCaption caption={t.theme}>
        <CardThemeGallery
          options={galleryOptions}
          selectedId={themeId}
          onSelect={(id) => quietly(() => CardStore.setThemeId(id))}
          lang={lang}
        />
      </GroupCaption>
      {themeId === CUSTOM_THEME_ID && <CustomColours t={t} palette={customPalette} />}
      <CanvasFields t={t} />
      <PresetsBlock t={t} />
      {pictureBlock}
      <SummaryLines t={t} sectionCount={sectionCount} shortTitle={shortTitle} />
      {exportBlock}
    </Stack>
  );
}
