// The studio's left column: the generation-mode switch, the manual form or the AI fields, the
// main button, the error line and, in AI mode, the highlights box.
import { AiUsageMark } from '../../../components/AiUsageMark';
import { DraftInput, DraftTextArea } from '../../../components/DraftFields';
import type { Lang } from '../../../i18n/langStore';
import { cardCountFromInput, writingStyles } from './cardCopyAi';
import { CardStore, useCardStore } from './cardStore';
import {
  buttonLook,
  FieldLabel,
  fieldLook,
  GroupCaption,
  NumberField,
  PanelHeading,
  smallButtonLook,
  Stack,
  textAreaLook,
} from './controls';
import type { ModelOption } from './modelOptions';
import { quietly, studio, type GenerationMode } from './studioStore';
import { studioTexts, type StudioTexts } from './studioTexts';

function ModeSwitch({ t }: { t: StudioTexts }) {
  const mode = studio.useStore((s) => s.mode);
  const button = (value: GenerationMode, label: string) => (
    <button
      type="button"
      data-mode={value}
      aria-pressed={mode === value}
      onClick={() => studio.setMode(value)}
      style={{
        ...buttonLook(mode === value),
        flex: 1,
      }}
    >
      {label}
    </button>
  );
  return (
    <div
      className="card-mode-switch"
      role="group"
      aria-label={t.generationMode}
      style={{ display: 'flex', gap: 6 }}
    >
      {button('manual', t.manual)}
      {button('ai', t.ai)}
    </div>
  );
}

/** The manual form's one-line field of the card's title, subtitle or footer. */
function CopyLine({ field, caption }: { field: 'title' | 'subtitle' | 'footer'; caption: string }) {
  const value = studio.useStore((s) => s.form[field]);
  return (
    <FieldLabel caption={caption}>
      <DraftInput
        className={`manual-${field}`}
        value={value}
        onCommit={(text) => studio.editField(field, text)}
        style={fieldLook}
      />
    </FieldLabel>
  );
}

function ManualForm({ t }: { t: StudioTexts }) {
  const form = studio.useStore((s) => s.form);
  const count = form.sections.length;
  return (
    <Stack>
      <CopyLine field="title" caption={t.manualTitle} />
      <CopyLine field="subtitle" caption={t.manualSubtitle} />
      <GroupCaption caption={t.manualSections}>
        <Stack gap={10}>
          {form.sections.map((section, at) => (
            <div
              key={at}
              className="manual-section"
              style={{
                display: 'flex',
                flexDirection: 'column',
                gap: 6,
                padding: 8,
                border: '1px solid var(--border)',
                borderRadius: 6,
              }}
            >
              <div style={{ display: 'flex', gap: 6, alignItems: 'center' }}>
                <DraftInput
                  className="manual-heading"
                  aria-label={`${t.manualHeading} ${at + 1}`}
                  placeholder={`${t.manualHeading} ${at + 1}`}
                  value={section.heading}
                  onCommit={(text) => studio.editSection(at, 'heading', text)}
                  style={{ ...fieldLook, flex: 1, minWidth: 0 }}
                />
                {count > 1 && (
                  <button
                    type="button"
                    className="manual-remove-section"
                    onClick={() => studio.removeSection(at)}
                    style={smallButtonLook()}
                  >
                    {t.removeSection}
                  </button>
                )}
              </div>
              <DraftTextArea
                className="manual-body"
                aria-label={`${t.manualBody} ${at + 1}`}
                placeholder={`${t.manualBody} ${at + 1}`}
                rows={2}
                value={section.body}
                onCommit={(text) => studio.editSection(at, 'body', text)}
                style={textAreaLook}
              />
            </div>
          ))}
        </Stack>
        {count < 6 && (
          <button
            type="button"
            className="manual-add-section"
            onClick={() => studio.addSection()}
            style={{ ...smallButtonLook(), marginTop: 8 }}
          >
            + {t.addSection}
          </button>
        )}
      </GroupCaption>
      <CopyLine field="footer" caption={t.manualFooter} />
    </Stack>
  );
}

function AiFields({
  t,
  lang,
  models,
}: {
  t: StudioTexts;
  lang: Lang;
  models: readonly ModelOption[];
}) {
  const source = useCardStore((s) => s.source);
  const { instruction, selectedModel, writingStyle, density, minCount } = studio.useStore();
  return (
    <Stack>
      <FieldLabel caption={t.source}>
        <DraftTextArea
          className="ai-source"
          rows={10}
          value={source}
          onCommit={(text) => quietly(() => CardStore.setSource(text))}
          style={textAreaLook}
        />
      </FieldLabel>
      <FieldLabel caption={t.prompt}>
        <DraftTextArea
          className="ai-instruction"
          rows={3}
          value={instruction}
          onCommit={(text) => studio.setAi({ instruction: text })}
          style={textAreaLook}
        />
      </FieldLabel>
      <FieldLabel caption={t.model}>
        <select
          className="ai-model"
          value={models.length === 0 ? '' : selectedModel}
          onChange={(e) => studio.setAi({ selectedModel: e.target.value })}
          style={fieldLook}
        >
          {models.length === 0 ? (
            <option value="">{t.noModel}</option>
          ) : (
            models.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))
          )}
        </select>
      </FieldLabel>
      <div style={{ display: 'flex', gap: 10 }}>
        <div style={{ flex: 1, minWidth: 0 }}>
          <FieldLabel caption={t.category}>
            <select
              className="ai-style"
              value={writingStyle}
              onChange={(e) => studio.setAi({ writingStyle: e.target.value })}
              style={fieldLook}
            >
              {writingStyles.map((style) => (
                <option key={style.id} value={style.id}>
                  {lang === 'zh' ? style.name : style.nameEn}
                </option>
              ))}
            </select>
          </FieldLabel>
        </div>
        <div style={{ flex: 1, minWidth: 0 }}>
          <FieldLabel caption={`${t.density} ${density.toFixed(2)}`}>
            <input
              className="ai-density"
              type="range"
              min={0.2}
              max={1}
              step={0.05}
              value={density}
              onChange={(e) => studio.setAi({ density: Number(e.target.value) })}
              style={{ width: '100%' }}
            />
          </FieldLabel>
        </div>
      </div>
      <FieldLabel caption={t.count}>
        <NumberField
          className="ai-count"
          min={1}
          max={10}
          value={minCount}
          parse={cardCountFromInput}
          onChange={(count) => studio.setAi({ minCount: count })}
        />
      </FieldLabel>
    </Stack>
  );
}

function HighlightsBox({ t }: { t: StudioTexts }) {
  const { highlights, busy, copied } = studio.useStore();
  const text = busy ? t.generating : highlights || t.highlightsHint;
  return (
    <section
      className="card-highlights"
      aria-live="polite"
      style={{
        minHeight: 170,
        border: '1px solid var(--border)',
        borderRadius: 8,
        padding: 10,
        display: 'flex',
        flexDirection: 'column',
        gap: 8,
      }}
    >
      <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between' }}>
        <h3 style={{ margin: 0, fontSize: 13 }}>{t.highlights}</h3>
        <button
          type="button"
          className="card-highlights-copy"
          disabled={highlights === '' || busy}
          onClick={() => void studio.copyHighlights()}
          style={smallButtonLook(highlights === '' || busy)}
        >
          {copied ? t.copied : t.copyHighlights}
        </button>
      </div>
      <p
        className="card-highlights-text"
        style={{
          margin: 0,
          fontSize: 12,
          lineHeight: 1.6,
          whiteSpace: 'pre-wrap',
          color: highlights && !busy ? 'var(--text-primary)' : 'var(--text-secondary)',
        }}
      >
        {text}
      </p>
    </section>
  );
}

export function ContentPanel({ lang, models }: { lang: Lang; models: readonly ModelOption[] }) {
  const t = studioTexts(lang);
  const { mode, busy, error, selectedModel } = studio.useStore();
  const hasCards = useCardStore((s) => s.cards.length > 0);
  const noModel = models.length === 0 || selectedModel === '';
  return (
    <Stack gap={14}>
      <PanelHeading>{t.content}</PanelHeading>
      <ModeSwitch t={t} />
      {mode === 'manual' ? <ManualForm t={t} /> : <AiFields t={t} lang={lang} models={models} />}
      {mode === 'manual' ? (
        // Wraps where the two labels do not fit side by side (English at the narrowest window).
        <div style={{ display: 'flex', flexWrap: 'wrap', gap: 8 }}>
          <button
            type="button"
            className="card-main-button"
            disabled={busy}
            onClick={() => void studio.createManualCard()}
            style={{ ...buttonLook(true, busy), flex: 1 }}
          >
            {busy ? t.processing : hasCards ? t.updateManual : t.createManual}
          </button>
          <button
            type="button"
            className="card-reset-button"
            disabled={busy || !hasCards}
            onClick={() => studio.resetCurrentCard()}
            style={buttonLook(false, busy || !hasCards)}
          >
            {t.resetCard}
          </button>
        </div>
      ) : (
        <button
          type="button"
          className="card-main-button ai-action-button"
          disabled={busy || noModel}
          onClick={() => void studio.generateCards()}
          style={buttonLook(true, busy || noModel)}
        >
          <AiUsageMark lang={lang} /> {busy ? t.generating : t.generate}
        </button>
      )}
      {error !== '' && (
        <p
          className="card-error"
          role="alert"
          style={{ margin: 0, fontSize: 12, color: '#ef6b62', lineHeight: 1.5 }}
        >
          {error}
        </p>
      )}
      {mode === 'ai' && <HighlightsBox t={t} />}
    </Stack>
  );
}
