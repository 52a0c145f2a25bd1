// The article editor's "titles & tags" tab: AI titles, keyword annotation with its style and
// prompt, tag extraction, and the shared model picker.
import type { CSSProperties, ReactNode } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { AiUsageMark } from '../../../components/AiUsageMark';
import type { Lang } from '../../../i18n/langStore';
import type { ArticleTexts } from '../articleTexts';
import { articleStore } from '../articleStore';
import { buttonStyle, checkRowStyle, inputStyle, sectionLabelStyle } from '../articleStyles';
import { AnnotationStyleControls } from '../theme/AnnotationStyleControls';
import { themeStore } from '../theme/themeStore';
import { AnnotationModelPicker } from './AnnotationModelPicker';
import { assists } from './assistStore';
import type { TitleCandidate } from './titleReply';

const helpStyle: CSSProperties = { fontSize: 12, color: 'var(--text-muted)', lineHeight: 1.5 };
const rowStyle: CSSProperties = { display: 'flex', alignItems: 'center', gap: 8, flexWrap: 'wrap' };
// Buttons keep their label on one line; a narrow row wraps between them instead.
const unbrokenStyle: CSSProperties = { whiteSpace: 'nowrap', flexShrink: 0 };

/** A button that asks the model: the AI mark before its label, half opacity while busy. */
function AiButton({
  action,
  lang,
  busy,
  title,
  onClick,
  children,
}: {
  action: string;
  lang: Lang;
  busy: boolean;
  title?: string;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className="ai-action-button"
      data-action={action}
      disabled={busy}
      title={title}
      onClick={onClick}
      style={{ ...buttonStyle, ...unbrokenStyle, opacity: busy ? 0.5 : 1 }}
    >
      <AiUsageMark lang={lang} />
      {children}
    </button>
  );
}

function ChooseModelButton({ texts }: { texts: ArticleTexts }) {
  return (
    <button
      type="button"
      data-action="chooseModel"
      onClick={assists.openModelPicker}
      style={{ ...buttonStyle, ...unbrokenStyle }}
    >
      {texts.chooseModel}
    </button>
  );
}

function TitleCard({
  texts,
  candidate,
  first,
}: {
  texts: ArticleTexts;
  candidate: TitleCandidate;
  first: boolean;
}) {
  return (
    <div
      className="title-candidate"
      style={{
        border: `1px solid ${first ? 'var(--accent)' : 'var(--border)'}`,
        borderRadius: 6,
        padding: 8,
        display: 'flex',
        flexDirection: 'column',
        gap: 4,
        background: 'var(--bg-secondary)',
      }}
    >
      <div style={{ display: 'flex', alignItems: 'baseline', gap: 8 }}>
        <span
          className="title-candidate-title"
          style={{ flex: 1, minWidth: 0, fontSize: 13, fontWeight: 700, wordBreak: 'break-word' }}
        >
          {candidate.title}
        </span>
        <span
          style={{
            flexShrink: 0,
            fontSize: 11,
            color: first ? 'var(--accent)' : 'var(--text-muted)',
          }}
        >
          {first ? texts.recommended : candidate.style}
        </span>
      </div>
      {candidate.reason && <div style={{ ...helpStyle, fontSize: 11 }}>{candidate.reason}</div>}
      <div>
        <button
          type="button"
          data-action="applyTitle"
          onClick={() => assists.applyTitle(candidate.title)}
          style={buttonStyle}
        >
          {texts.applyTitle}
        </button>
      </div>
    </div>
  );
}

function TitleSection({ texts, lang }: { texts: ArticleTexts; lang: Lang }) {
  const { titlesBusy, titleCandidates, provider, model } = assists.useStore(
    useShallow((s) => ({
      titlesBusy: s.titlesBusy,
      titleCandidates: s.titleCandidates,
      provider: s.provider,
      model: s.model,
    })),
  );
  return (
    <section className="assist-titles" style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
      <div style={sectionLabelStyle}>{texts.aiTitle}</div>
      <div style={helpStyle}>{texts.titleHelp}</div>
      <div style={rowStyle}>
        <AiButton
          action="generateTitles"
          lang={lang}
          busy={titlesBusy}
          onClick={() => void assists.generateTitles()}
        >
          {titlesBusy ? texts.generatingTitles : texts.generateTitles}
        </AiButton>
        <ChooseModelButton texts={texts} />
        {provider !== '' && model !== '' && (
          <span
            className="assist-model-name"
            title={`${provider} / ${model}`}
            style={{
              flex: '1 1 72px',
              minWidth: 0,
              fontSize: 12,
              color: 'var(--text-secondary)',
              whiteSpace: 'nowrap',
              overflow: 'hidden',
              textOverflow: 'ellipsis',
            }}
          >
            {model}
          </span>
        )}
      </div>
      {titleCandidates.map((candidate, index) => (
        <TitleCard
          key={`${index}:${candidate.title}`}
          texts={texts}
          candidate={candidate}
          first={index === 0}
        />
      ))}
    </section>
  );
}

function KeywordSection({ texts, lang }: { texts: ArticleTexts; lang: Lang }) {
  const mode = articleStore.useStore((state) => state.annotationMode);
  const aiKeywords = articleStore.useStore((state) => state.aiKeywords);
  const annotationStyle = themeStore.useStore((state) => state.annotationStyle);
  const { keywordsBusy, extraInstruction, resultShown, provider, model } = assists.useStore(
    useShallow((s) => ({
      keywordsBusy: s.keywordsBusy,
      extraInstruction: s.extraInstruction,
      resultShown: s.resultShown,
      provider: s.provider,
      model: s.model,
    })),
  );
  const editable = mode === 'ai';
  return (
    <>
      <div style={{ ...sectionLabelStyle, marginTop: 8 }}>{texts.keywordAnnotation}</div>
      <label style={checkRowStyle}>
        <input
          type="radio"
          name="keyword-mode"
          value="rule"
          checked={mode === 'rule'}
          onChange={() => articleStore.setAnnotationMode('rule')}
        />
        {texts.ruleAnnotation}
      </label>
      <div style={rowStyle}>
        <label style={checkRowStyle}>
          <input
            type="radio"
            name="keyword-mode"
            value="ai"
            checked={mode === 'ai'}
            onChange={() => articleStore.setAnnotationMode('ai')}
          />
          {texts.aiAnnotation}
        </label>
        <ChooseModelButton texts={texts} />
        <AiButton
          action="runAnnotation"
          lang={lang}
          busy={keywordsBusy}
          title={texts.runAnnotationHint}
          onClick={() => void assists.runKeywordAnnotation()}
        >
          {keywordsBusy ? texts.annotating : texts.runAnnotation}
        </AiButton>
      </div>
      <AnnotationStyleControls
        texts={texts}
        style={annotationStyle}
        onChange={themeStore.changeAnnotationStyle}
      />
      <div style={{ ...sectionLabelStyle, marginTop: 8 }}>{texts.prompt}</div>
      <textarea
        className="assist-extra-instruction"
        rows={3}
        value={extraInstruction}
        placeholder={texts.promptPlaceholder}
        disabled={!editable}
        onChange={(event) => assists.setExtraInstruction(event.target.value)}
        style={{
          ...inputStyle,
          minHeight: 66,
          resize: 'vertical',
          fontFamily: 'inherit',
          lineHeight: 1.5,
          ...(editable ? {} : { opacity: 0.55, backgroundColor: 'var(--border)' }),
        }}
      />
      <div
        className="assist-current-model"
        style={{
          alignSelf: 'flex-end',
          fontSize: 12,
          color: 'var(--text-muted)',
          maxWidth: '100%',
          overflowWrap: 'anywhere',
        }}
      >
        {texts.currentModel}:{' '}
        {provider !== '' && model !== '' ? `${provider} / ${model}` : texts.unconfigured}
      </div>
      {resultShown && (
        <div
          className="assist-keyword-result"
          style={{
            fontSize: 12,
            color: aiKeywords.length > 0 ? 'var(--text-secondary)' : 'var(--text-muted)',
            overflowWrap: 'anywhere',
          }}
        >
          {texts.annotationResult}:{' '}
          {aiKeywords.length > 0 ? aiKeywords.join(texts.keywordSeparator) : texts.noMatches}
        </div>
      )}
    </>
  );
}

function TagSection({ texts, lang }: { texts: ArticleTexts; lang: Lang }) {
  const { tagsBusy, tags, tagInput } = assists.useStore(
    useShallow((s) => ({ tagsBusy: s.tagsBusy, tags: s.tags, tagInput: s.tagInput })),
  );
  return (
    <section
      className="assist-tags"
      style={{ display: 'flex', flexDirection: 'column', gap: 8, marginTop: 8 }}
    >
      <div style={sectionLabelStyle}>{texts.tagExtraction}</div>
      <div style={helpStyle}>{texts.tagHelp}</div>
      <div style={rowStyle}>
        <AiButton
          action="extractTags"
          lang={lang}
          busy={tagsBusy}
          onClick={() => void assists.extractTags()}
        >
          {tagsBusy ? texts.extracting : texts.extractTags}
        </AiButton>
        <ChooseModelButton texts={texts} />
      </div>
      <input
        type="text"
        className="assist-tag-input"
        value={tagInput}
        placeholder={texts.tagPlaceholder}
        onChange={(event) => assists.setTagInput(event.target.value)}
        style={inputStyle}
      />
      <div style={rowStyle}>
        <button
          type="button"
          data-action="updateEnd"
          onClick={assists.updateTagsFromInput}
          style={buttonStyle}
        >
          {texts.updateEnd}
        </button>
        {tags.length > 0 && (
          <span
            className="assist-tag-list"
            style={{ fontSize: 12, color: 'var(--text-secondary)', overflowWrap: 'anywhere' }}
          >
            {tags.map((tag) => `# ${tag}`).join('\u3000')}
          </span>
        )}
      </div>
    </section>
  );
}

export function KeywordTab({ texts, lang }: { texts: ArticleTexts; lang: Lang }) {
  const { pickerOpen, groups, provider, model } = assists.useStore(
    useShallow((s) => ({
      pickerOpen: s.pickerOpen,
      groups: s.groups,
      provider: s.provider,
      model: s.model,
    })),
  );
  return (
    <>
      <TitleSection texts={texts} lang={lang} />
      <KeywordSection texts={texts} lang={lang} />
      <TagSection texts={texts} lang={lang} />
      {pickerOpen && (
        <AnnotationModelPicker
          groups={groups}
          provider={provider}
          model={model}
          lang={lang}
          onChoose={assists.chooseModel}
          onClose={assists.closeModelPicker}
        />
      )}
    </>
  );
}
