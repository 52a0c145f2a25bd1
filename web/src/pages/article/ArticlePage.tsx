import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { invokeCommand } from '../../bridge/commands';
import { useLang } from '../../i18n/langStore';
import { openTextFile, saveTextFile } from '../../services/textFiles';
import { PageFrame } from '../pageFrame';
import { articleTextsFor } from './articleTexts';
import { copyArticleHtml } from './clipboardCopy';
import { loadDraft, removeDraft, saveDraftText } from './draft';
import { clampEditorWidth, expandedEditorWidth, fittedEditorWidth, initialEditorWidth, MIN_EDITOR_WIDTH } from './editorWidth';
import { AuthorPanel, KeywordPanel, OptionsPanel, TabBar, type RenderOptionFlags, type TabKey } from './EditorPanels';
import { errorText } from './errorText';
import { articleFileName, HTML_EXPORT_FILTERS, MARKDOWN_EXPORT_FILTERS, MARKDOWN_IMPORT_FILTERS } from './exportNames';
import { inlineLocalImages, storeInlineImages } from './images/imageRefs';
import { pickArticleImage } from './images/imagePick';
import { storeArticleImage } from './images/imageStore';
import { formatLines, insertImageMarkdown, insertRule, wrapSelection, type TextEdit } from './markdownEdits';
import { MarkdownToolbar, type ToolAction } from './MarkdownToolbar';
import { MessageBox } from './MessageBox';
import { PreviewColumn, type Toast } from './PreviewColumn';
import { createPreviewRenderer } from './previewRenderer';
import { statusLine, type AnnotationMode } from './renderRequest';
import { ResetConfirmation } from './ResetConfirmation';
import { SAMPLE_ARTICLE } from './sampleArticle';
import { sectionLabelStyle } from './articleStyles';
import { ThemeEditor } from './theme/ThemeEditor';
import { ThemeGallery } from './theme/ThemeGallery';
import { useThemeState } from './theme/useThemeState';
import type { GzhRenderResult } from './themeTypes';

/** Wait after the last change of a render input before the article is rendered. */
export const RENDER_DELAY_MS = 350;
const TOAST_MS = 3000;

export function ArticlePage() {
  const lang = useLang();
  const texts = articleTextsFor(lang);
  const textsRef = useRef(texts);
  textsRef.current = texts;

  const [openingText] = useState(loadDraft);
  const [text, setText] = useState(openingText);
  const textRef = useRef(text);
  textRef.current = text;
  const [annotationMode, setAnnotationMode] = useState<AnnotationMode>('rule');
  const [aiKeywords, setAiKeywords] = useState<string[]>([]);
  const [author, setAuthor] = useState('');
  const [bio, setBio] = useState('');
  const [flags, setFlags] = useState<RenderOptionFlags>({ fullwidthPunct: true, autoNumber: true, toc: true });
  const [result, setResult] = useState<GzhRenderResult | null>(null);
  const [previewDocument, setPreviewDocument] = useState('');
  const [rendering, setRendering] = useState(false);
  const [toast, setToast] = useState<Toast>(null);
  const [insertingImage, setInsertingImage] = useState(false);
  const [previewShown, setPreviewShown] = useState(true);
  const [editorWidth, setEditorWidth] = useState(0);
  const [tab, setTab] = useState<TabKey>('markdown');
  const [resetOpen, setResetOpen] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [resizing, setResizing] = useState(false);
  const theme = useThemeState();

  const mounted = useRef(true);
  const pageRef = useRef<HTMLDivElement>(null);
  const textareaRef = useRef<HTMLTextAreaElement>(null);
  const toastTimer = useRef<number | undefined>(undefined);
  const insertingRef = useRef(false);
  const dragStart = useRef({ x: 0, width: 0 });
  // The editor's share of the page width, kept when the page changes size.
  const editorShare = useRef(0.5);
  const previewShownRef = useRef(previewShown);
  previewShownRef.current = previewShown;

  useEffect(
    () => () => {
      mounted.current = false;
      window.clearTimeout(toastTimer.current);
    },
    [],
  );

  const pageWidth = () => pageRef.current?.clientWidth ?? 0;
  const applyEditorWidth = useCallback((width: number) => {
    const page = pageRef.current?.clientWidth ?? 0;
    if (page > 0) editorShare.current = width / page;
    setEditorWidth(width);
  }, []);

  // First layout: the editor takes half of the page.
  useLayoutEffect(() => {
    applyEditorWidth(initialEditorWidth(pageRef.current?.clientWidth ?? 0));
  }, [applyEditorWidth]);

  // A resized window keeps the editor's share of the page within the splitter's limits, so the
  // preview keeps its room.
  useEffect(() => {
    const page = pageRef.current;
    if (!page || typeof ResizeObserver === 'undefined') return;
    let last = page.clientWidth;
    const observer = new ResizeObserver(() => {
      const width = page.clientWidth;
      if (width === last || width <= 0) return;
      last = width;
      setEditorWidth(fittedEditorWidth(editorShare.current, width, previewShownRef.current));
    });
    observer.observe(page);
    return () => observer.disconnect();
  }, []);

  // Data-URL images of the opening text move into the image store.
  useEffect(() => {
    storeInlineImages(openingText).then(
      (migrated) => {
        if (mounted.current && migrated !== openingText) {
          setText((current) => (current === openingText ? migrated : current));
        }
      },
      (error) => console.error('Failed to migrate inline Markdown images', error),
    );
  }, [openingText]);

  // Render loop: 350 ms after the page opened and after the last change of any input.
  const renderer = useMemo(
    () =>
      createPreviewRenderer(
        {
          inlineImages: (markdown) => inlineLocalImages(markdown),
          invoke: (cmd, args) => invokeCommand(cmd, args),
          logFailure: (error) => console.error('Article render failed:', error),
        },
        { setRendering, setResult, setPreviewDocument },
      ),
    [],
  );
  useEffect(() => () => renderer.dispose(), [renderer]);
  const { themeId, themeRecord, edited } = theme;
  useEffect(() => {
    const timer = window.setTimeout(() => {
      void renderer.render(
        {
          markdown: text,
          themeId,
          annotationMode,
          author,
          bio,
          fullwidthPunct: flags.fullwidthPunct,
          autoNumber: flags.autoNumber,
          toc: flags.toc,
          aiKeywords,
          themeEdited: edited,
          themeRecord,
        },
        texts.previewTitle,
      );
    }, RENDER_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [renderer, text, themeId, annotationMode, aiKeywords, author, bio, flags, edited, themeRecord, texts.previewTitle]);

  const showToast = useCallback((messageText: string, error = false) => {
    setToast({ message: messageText, error });
    window.clearTimeout(toastTimer.current);
    toastTimer.current = window.setTimeout(() => setToast(null), TOAST_MS);
  }, []);

  const showMessage = useCallback((messageText: string) => {
    if (mounted.current) setMessage(messageText);
  }, []);

  const applyEdit = useCallback((edit: TextEdit) => {
    setText(edit.text);
    requestAnimationFrame(() => {
      const area = textareaRef.current;
      if (!area) return;
      area.focus();
      area.setSelectionRange(edit.start, edit.end);
    });
  }, []);

  const onTool = useCallback(
    (action: ToolAction) => {
      const area = textareaRef.current;
      if (!area) return;
      const { value, selectionStart: s, selectionEnd: e } = area;
      if (action.kind === 'wrap') applyEdit(wrapSelection(value, s, e, action.prefix, action.suffix, action.placeholder));
      else if (action.kind === 'format') applyEdit(formatLines(value, s, e, action.format));
      else applyEdit(insertRule(value, s, e));
    },
    [applyEdit],
  );

  const insertLocalImage = useCallback(async () => {
    if (insertingRef.current) return;
    const area = textareaRef.current;
    const s = area?.selectionStart ?? textRef.current.length;
    const e = area?.selectionEnd ?? s;
    insertingRef.current = true;
    setInsertingImage(true);
    try {
      const picked = await pickArticleImage();
      if (!picked) return;
      const reference = await storeArticleImage(picked.dataUrl);
      if (!mounted.current) return;
      const current = textRef.current;
      applyEdit(insertImageMarkdown(current, Math.min(s, current.length), Math.min(e, current.length), picked.name, reference));
    } catch (error) {
      showMessage(`${textsRef.current.imageFailed}: ${errorText(error)}`);
    } finally {
      insertingRef.current = false;
      if (mounted.current) setInsertingImage(false);
    }
  }, [applyEdit, showMessage]);

  const saveDraft = useCallback(() => {
    try {
      saveDraftText(textRef.current);
      showMessage(textsRef.current.saved);
    } catch (error) {
      showMessage(`${textsRef.current.saveFailed}: ${errorText(error)}`);
    }
  }, [showMessage]);

  const importMarkdown = useCallback(async () => {
    try {
      const imported = await openTextFile(MARKDOWN_IMPORT_FILTERS);
      if (imported === null) return;
      const stored = await storeInlineImages(imported);
      if (mounted.current) setText(stored);
    } catch (error) {
      showMessage(`${textsRef.current.importFailed}: ${errorText(error)}`);
    }
  }, [showMessage]);

  const exportMarkdown = useCallback(async () => {
    try {
      const markdown = await inlineLocalImages(textRef.current);
      const written = await saveTextFile(markdown, articleFileName('md'), MARKDOWN_EXPORT_FILTERS);
      if (written) showMessage(textsRef.current.exported);
    } catch (error) {
      showMessage(`${textsRef.current.exportFailed}: ${errorText(error)}`);
    }
  }, [showMessage]);

  const copyArticle = useCallback(() => {
    if (!result) return;
    showToast(textsRef.current.copying);
    copyArticleHtml(result.html).then(
      () => mounted.current && showToast(textsRef.current.copied),
      (error) => mounted.current && showToast(`${textsRef.current.copyFailed}: ${errorText(error)}`, true),
    );
  }, [result, showToast]);

  const downloadArticleHtml = useCallback(() => {
    if (!result) return;
    showToast(textsRef.current.chooseLocation);
    saveTextFile(result.html, articleFileName('html'), HTML_EXPORT_FILTERS).then(
      (written) => mounted.current && showToast(written ? textsRef.current.htmlExported : textsRef.current.exportCanceled),
      (error) => mounted.current && showToast(`${textsRef.current.exportFailed}: ${errorText(error)}`, true),
    );
  }, [result, showToast]);

  const resetArticle = useCallback(() => {
    removeDraft();
    setText(SAMPLE_ARTICLE);
    setAiKeywords([]);
    setAnnotationMode('rule');
    setResetOpen(false);
  }, []);

  const openReset = useCallback(() => setResetOpen(true), []);
  const collapsePreview = useCallback(() => setPreviewShown(false), []);

  const startResize = (event: ReactPointerEvent) => {
    event.preventDefault();
    dragStart.current = { x: event.clientX, width: editorWidth || MIN_EDITOR_WIDTH };
    document.body.style.cursor = 'col-resize';
    document.body.style.userSelect = 'none';
    setResizing(true);
  };
  const moveResize = (event: ReactPointerEvent) => {
    const { x, width } = dragStart.current;
    applyEditorWidth(clampEditorWidth(width + event.clientX - x, pageWidth(), previewShown));
  };
  const endResize = () => {
    document.body.style.cursor = '';
    document.body.style.userSelect = '';
    setResizing(false);
  };
  useEffect(() => () => {
    document.body.style.cursor = '';
    document.body.style.userSelect = '';
  }, []);

  const expandPreview = () => {
    applyEditorWidth(expandedEditorWidth(editorWidth || MIN_EDITOR_WIDTH, pageWidth()));
    setPreviewShown(true);
  };

  const status = rendering ? texts.rendering : result ? statusLine(result, texts) : '';
  const width = editorWidth || MIN_EDITOR_WIDTH;

  return (
    <PageFrame page="gzh">
      <div ref={pageRef} className="article-page" style={{ display: 'flex', height: '100%', overflow: 'hidden' }}>
        <div
          className="article-editor"
          style={{ width, flex: `0 0 ${width}px`, display: 'flex', flexDirection: 'column', borderRight: '1px solid var(--border)', minHeight: 0 }}
        >
          <TabBar texts={texts} current={tab} onSelect={setTab} />
          <div
            className="article-tab-panel"
            data-tab={tab}
            style={{ flex: 1, minHeight: 0, overflowY: 'auto', padding: 12, display: 'flex', flexDirection: 'column', gap: 8 }}
          >
            {tab === 'markdown' && (
              <>
                <MarkdownToolbar
                  texts={texts}
                  insertingImage={insertingImage}
                  onSave={saveDraft}
                  onImport={importMarkdown}
                  onExport={exportMarkdown}
                  onInsertImage={insertLocalImage}
                  onTool={onTool}
                />
                <textarea
                  ref={textareaRef}
                  className="article-markdown"
                  spellCheck={false}
                  value={text}
                  onChange={(event) => setText(event.target.value)}
                  style={{
                    flex: 1,
                    minHeight: 200,
                    fontFamily: 'var(--font-mono)',
                    fontSize: 13,
                    lineHeight: 1.6,
                    padding: 12,
                    border: 'none',
                    resize: 'none',
                    outline: 'none',
                    background: 'var(--bg-secondary)',
                    color: 'var(--text-primary)',
                  }}
                />
              </>
            )}
            {tab === 'theme' && (
              <>
                <div style={sectionLabelStyle}>{texts.theme}</div>
                <ThemeGallery themes={theme.themeList} details={theme.themeDetails} themeId={theme.themeId} lang={lang} onSelect={theme.chooseTheme} />
                {theme.themeRecord && (
                  <ThemeEditor texts={texts} record={theme.themeRecord} onEdit={theme.editTheme} onReset={theme.resetThemeEdits} />
                )}
              </>
            )}
            {tab === 'keyword' && (
              <KeywordPanel texts={texts} mode={annotationMode} onMode={setAnnotationMode} style={theme.annotationStyle} onStyle={theme.changeAnnotationStyle} />
            )}
            {tab === 'author' && <AuthorPanel texts={texts} author={author} bio={bio} onAuthor={setAuthor} onBio={setBio} />}
            {tab === 'options' && <OptionsPanel texts={texts} flags={flags} onChange={(patch) => setFlags((f) => ({ ...f, ...patch }))} />}
          </div>
        </div>
        <div
          className="article-splitter"
          title={texts.resize}
          onPointerDown={startResize}
          style={{ width: 4, flexShrink: 0, cursor: 'col-resize' }}
        />
        {previewShown ? (
          <PreviewColumn
            texts={texts}
            result={result}
            previewDocument={previewDocument}
            status={status}
            toast={toast}
            onCopy={copyArticle}
            onDownload={downloadArticleHtml}
            onReset={openReset}
            onCollapse={collapsePreview}
          />
        ) : (
          <button
            type="button"
            className="article-preview-strip"
            title={texts.expand}
            onClick={expandPreview}
            style={{
              width: 28,
              flexShrink: 0,
              height: '100%',
              background: 'var(--bg-secondary)',
              border: 'none',
              borderLeft: '1px solid var(--border)',
              color: 'var(--text-secondary)',
              cursor: 'pointer',
              padding: 0,
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
            }}
          >
            {/* The web view lays out a button's own text horizontally whatever its writing mode. */}
            <span className="article-preview-strip-label" style={{ writingMode: 'vertical-rl', letterSpacing: 4 }}>
              {texts.preview}
            </span>
          </button>
        )}
      </div>
      {resizing && (
        <div
          className="article-resize-layer"
          onPointerMove={moveResize}
          onPointerUp={endResize}
          onPointerCancel={endResize}
          style={{ position: 'fixed', inset: 0, zIndex: 2147483647, cursor: 'col-resize', background: 'transparent' }}
        />
      )}
      {resetOpen && <ResetConfirmation texts={texts} onCancel={() => setResetOpen(false)} onConfirm={resetArticle} />}
      {message !== null && <MessageBox message={message} okLabel={texts.ok} onClose={() => setMessage(null)} />}
    </PageFrame>
  );
}
