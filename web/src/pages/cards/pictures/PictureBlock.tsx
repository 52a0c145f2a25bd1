// The card-picture block of the studio's settings panel and its export buttons.
import type { ChangeEvent, ReactNode } from 'react';
import { AiUsageMark } from '../../../components/AiUsageMark';
import type { Lang } from '../../../i18n/langStore';
import { useConfigStore } from '../../../store/configStore';
import { imageModes, type CardImage, type ImageMode } from '../frame/cardTables';
import {
  buttonLook,
  FieldLabel,
  fieldLook,
  GroupCaption,
  hintLook,
  Stack,
} from '../studio/controls';
import { configuredModels } from '../studio/modelOptions';
import type { Pictures } from './pictureStore';
import { pictureTexts, type PictureTexts } from './pictureTexts';
import {
  artStyles,
  canRestore,
  imageModelFields,
  imageModelValue,
  UPLOAD_ACCEPT,
} from './pictureRules';

const ERROR_RED = '#ef6b62';

function ImageModelSelect({
  t,
  pictures,
  busy,
}: {
  t: PictureTexts;
  pictures: Pictures;
  busy: boolean;
}) {
  const llmConfig = useConfigStore((s) => s.llmConfig);
  const providerConfigs = useConfigStore((s) => s.providerConfigs);
  const options = configuredModels(llmConfig, providerConfigs);
  return (
    <FieldLabel caption={t.imageModel}>
      <select
        className="card-image-model"
        value={imageModelValue(llmConfig)}
        disabled={busy || options.length === 0}
        onChange={(event) => pictures.chooseImageModel(imageModelFields(event.target.value))}
        style={fieldLook}
      >
        <option value="">{t.chooseModel}</option>
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </FieldLabel>
  );
}

function Slider({
  caption,
  value,
  min,
  max,
  step,
  onChange,
  part,
}: {
  caption: ReactNode;
  value: number;
  min: number;
  max: number;
  step: number;
  onChange: (value: number) => void;
  part: string;
}) {
  return (
    <label style={{ display: 'block', fontSize: 12, color: 'var(--text-secondary)' }}>
      <span data-part={`${part}-caption`} style={{ display: 'block', marginBottom: 3 }}>
        {caption}
      </span>
      <input
        type="range"
        data-part={part}
        min={min}
        max={max}
        step={step}
        value={value}
        onChange={(event) => onChange(Number(event.target.value))}
        style={{ width: '100%' }}
      />
    </label>
  );
}

function PictureControls({
  t,
  lang,
  pictures,
  image,
}: {
  t: PictureTexts;
  lang: Lang;
  pictures: Pictures;
  image: CardImage;
}) {
  const { converting, artStyle } = pictures.useStore();
  const wide = image.mode === 'background' || image.mode === 'parchment';
  const end = image.mode === 'end';
  const x = image.x ?? (end ? 50 : 72);
  const y = image.y ?? (end ? 30 : 22);
  return (
    <Stack gap={10}>
      <div
        className="card-image-name"
        title={image.name}
        style={{ fontSize: 12, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}
      >
        {image.name}
      </div>
      <FieldLabel caption={t.displayMode}>
        <select
          className="card-image-mode"
          value={image.mode}
          onChange={(event) => pictures.setMode(event.target.value as ImageMode)}
          style={fieldLook}
        >
          {imageModes.map((mode) => (
            <option key={mode.value} value={mode.value}>
              {mode.label}
            </option>
          ))}
        </select>
      </FieldLabel>
      <div
        className="card-art-box"
        style={{ border: '1px solid var(--border)', borderRadius: 6, padding: 8 }}
      >
        <GroupCaption caption={t.aiArt}>
          <Stack gap={8}>
            <FieldLabel caption={t.artStyle}>
              <select
                className="card-art-style"
                value={artStyle}
                disabled={converting}
                onChange={(event) => pictures.chooseArtStyle(event.target.value)}
                style={fieldLook}
              >
                {artStyles.map((style) => (
                  <option key={style.value} value={style.value}>
                    {style.label}
                  </option>
                ))}
              </select>
            </FieldLabel>
            <div style={{ display: 'flex', gap: 6, flexWrap: 'wrap' }}>
              <button
                type="button"
                className="ai-action-button card-convert"
                disabled={converting}
                onClick={() => void pictures.convert()}
                style={buttonLook(false, converting)}
              >
                <AiUsageMark lang={lang} />
                {converting ? t.converting : t.convert}
              </button>
              {canRestore(image) && (
                <button
                  type="button"
                  className="card-restore"
                  disabled={converting}
                  onClick={pictures.restore}
                  style={buttonLook(false, converting)}
                >
                  {t.restore}
                </button>
              )}
            </div>
          </Stack>
        </GroupCaption>
      </div>
      <Slider
        part="card-image-opacity"
        caption={`${t.opacity} ${Math.round(image.opacity * 100)}%`}
        value={image.opacity}
        min={0.1}
        max={1}
        step={0.05}
        onChange={(opacity) => pictures.editPicture({ opacity })}
      />
      <Slider
        part="card-image-size"
        caption={`${t.imageWidth} ${image.size}%`}
        value={image.size}
        min={10}
        max={wide ? 200 : 90}
        step={2}
        onChange={(size) => pictures.editPicture({ size })}
      />
      <Slider
        part="card-image-x"
        caption={`${t.horizontal} ${Math.round(x)}%`}
        value={x}
        min={5}
        max={95}
        step={1}
        onChange={(value) => pictures.editPicture({ x: value })}
      />
      <Slider
        part="card-image-y"
        caption={end ? `${t.topSpace} ${Math.round(y)} px` : `${t.vertical} ${Math.round(y)}%`}
        value={y}
        min={end ? 0 : 5}
        max={end ? 120 : 95}
        step={1}
        onChange={(value) => pictures.editPicture({ y: value })}
      />
      {image.mode === 'floating' && <p style={hintLook}>{t.dragHint}</p>}
      <button
        type="button"
        className="card-image-remove"
        onClick={pictures.remove}
        style={{ ...buttonLook(), color: ERROR_RED }}
      >
        {t.remove}
      </button>
    </Stack>
  );
}

export interface PictureBlockProps {
  lang: Lang;
  pictures: Pictures;
  cardCount: number;
  image: CardImage | undefined;
}

/** Heading, image model, upload and illustration, the hint, and the active card's picture. */
export function PictureBlock({ lang, pictures, cardCount, image }: PictureBlockProps) {
  const t = pictureTexts(lang);
  const { uploading, generating, converting } = pictures.useStore();
  const empty = cardCount === 0;
  const chooseFile = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    void pictures.upload(file);
  };
  const uploadDisabled = empty || uploading || generating;
  return (
    <section className="card-picture-block">
      <GroupCaption caption={t.cardImage}>
        <Stack gap={10}>
          <ImageModelSelect t={t} pictures={pictures} busy={generating || converting} />
          <div style={{ display: 'flex', flexWrap: 'wrap', gap: 6 }}>
            <label
              className="card-upload"
              aria-disabled={uploadDisabled}
              style={{
                ...buttonLook(false, uploadDisabled),
                flex: '1 1 auto',
                textAlign: 'center',
              }}
            >
              {uploading ? t.processing : image ? t.replaceImage : t.uploadImage}
              <input
                type="file"
                accept={UPLOAD_ACCEPT}
                disabled={uploadDisabled}
                onChange={chooseFile}
                style={{ display: 'none' }}
              />
            </label>
            <button
              type="button"
              className="ai-action-button card-illustrate"
              disabled={empty || generating || uploading}
              onClick={() => void pictures.illustrate()}
              style={{ ...buttonLook(false, empty || generating || uploading), flex: '1 1 auto' }}
            >
              <AiUsageMark lang={lang} />
              {generating ? t.generatingImage : t.aiIllustration}
            </button>
          </div>
          <p style={hintLook}>{t.imageApiHint}</p>
          {image && <PictureControls t={t} lang={lang} pictures={pictures} image={image} />}
        </Stack>
      </GroupCaption>
    </section>
  );
}

/** Export of the current card, and of all cards when the set has more than one. */
export function ExportButtons({
  lang,
  pictures,
  cardCount,
}: {
  lang: Lang;
  pictures: Pictures;
  cardCount: number;
}) {
  const t = pictureTexts(lang);
  const exporting = pictures.useStore((s) => s.exporting);
  return (
    <div className="card-export" style={{ display: 'flex', gap: 6, flexWrap: 'wrap' }}>
      <button
        type="button"
        className="card-export-current"
        disabled={exporting || cardCount === 0}
        onClick={() => void pictures.exportCurrent()}
        style={{ ...buttonLook(true, exporting || cardCount === 0), flex: 1 }}
      >
        {exporting ? t.exporting : t.exportCurrent}
      </button>
      {cardCount > 1 && (
        <button
          type="button"
          className="card-export-all"
          disabled={exporting}
          onClick={() => void pictures.exportAll()}
          style={{ ...buttonLook(false, exporting), flex: 1 }}
        >
          {exporting ? t.exporting : t.exportAll(cardCount)}
        </button>
      )}
    </div>
  );
}
