import { useCallback, useEffect, useLayoutEffect, useRef } from 'react';
import { useLang } from '../../i18n/langStore';
import { useShallow } from 'zustand/react/shallow';
import { PageFrame } from '../../components/PageFrame';
import { ArticleSplitter } from './ArticleSplitter';
import { articleTextsFor } from './articleTexts';
import { openArticleAssists } from './assists/articleAssists';
import { KeywordTab } from './assists/KeywordTab';
import { articleStore } from './articleStore';
import { loadOpening } from './draft';
import {
  clampEditorWidth,
  expandedEditorWidth,
  fittedEditorWidth,
  initialEditorWidth,
  MIN_EDITOR_WIDTH,
} from './editorWidth';
import { AuthorPanel, OptionsPanel, TabBar } from './EditorPanels';
import { changedSpan, formatLines, insertRule, wrapSelection } from './markdownEdits';
import { MarkdownEditor } from './MarkdownEditor';
import { MarkdownToolbar, type ToolAction } from './MarkdownToolbar';
import { MessageBox } from './MessageBox';
import { PreviewColumn } from './PreviewColumn';
import { statusLine } from './renderRequest';
import { ResetConfirmation } from './ResetConfirmation';
import { sectionLabelStyle } from './articleStyles';
import { ThemeEditor } from './theme/ThemeEditor';
import { ThemeGallery } from './theme/ThemeGallery';
import { themeStore } from './theme/themeStore';

export function ArticlePage() {
  const lang = useLang();
  const texts = articleTextsFor(lang);
  // Each value through a selector: a key press in the editor renders the editor alone.
  const {
    author,
    bio,
    flags,
    result,
    previewDocument,
    rendering,
    toast,
    insertingImage,
    previewShown,
    editorWidth,
    tab,
    resetOpen,
    message,
  } = articleStore.useStore(
    useShallow((s) => ({
      author: s.author,
      bio: s.bio,
      flags: s.flags,
      result: s.result,
      previewDocument: s.previewDocument,
      rendering: s.rendering,
      toast: s.toast,
      insertingImage: s.insertingImage,
      previewShown: s.previewShown,
      editorWidth: s.editorWidth,
      tab: s.tab,
      resetOpen: s.resetOpen,
      message: s.message,
    })),
  );
  const unsaved = articleStore.useStore((s) => s.text !== s.savedText);
  const theme = themeStore.useStore(
    useShallow((s) => ({
      themeId: s.themeId,
      themeRecord: s.themeRecord,
      themeList: s.themeList,
      themeDetails: s.themeDetails,
    })),
  );

  const pageRef = useRef<HTMLDivElement>(null);
  const textareaRef = useRef<HTMLTextAreaElement>(null);
  // The editor's share of the page width, kept when the page changes size.
  const editorShare = useRef(0.5);

  const pageWidth = () => pageRef.current?.clientWidth ?? 0;
  const applyEditorWidth = useCallback((width: number) => {
    const page = pageRef.current?.clientWidth ?? 0;
    if (page > 0) editorShare.current = width / page;
    articleStore.setEditorWidth(width);
  }, []);

  // Opening the page starts its session with the working text or the draft; closing ends it.
  // Then the first layout gives the editor half of the page.
  useLayoutEffect(themeStore.openThemeSession, []);
  useLayoutEffect(openArticleAssists, []);
  useLayoutEffect(
    () =>
      articleStore.openArticleSession(loadOpening(), {
        editor: () => {
          const area = textareaRef.current;
          if (!area) return null;
          return {
            selection: () => ({ start: area.selectionStart, end: area.selectionEnd }),
            select: (start, end) => {
              area.focus();
              area.setSelectionRange(start, end);
            },
            replace: (before, after) => {
              if (area.value !== before) return false;
              if (before === after) return true;
              const span = changedSpan(before, after);
              area.focus();
              area.setSelectionRange(span.start, span.end);
              // The field's own editing keeps its scroll position and the caret in view; a
              // text set by script would put the caret at the end.
              const done =
                span.text === ''
                  ? document.execCommand('delete')
                  : document.execCommand('insertText', false, span.text);
              return done && area.value === after;
            },
          };
        },
        logFailure: (error) => console.error('Article render failed:', error),
      }),
    [],
  );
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
      articleStore.setEditorWidth(
        fittedEditorWidth(
          editorShare.current,
          width,
          articleStore.useStore.getState().previewShown,
        ),
      );
    });
    observer.observe(page);
    return () => observer.disconnect();
  }, []);

  const onTool = useCallback((action: ToolAction) => {
    const area = textareaRef.current;
    if (!area) return;
    const { value, selectionStart: s, selectionEnd: e } = area;
    if (action.kind === 'wrap')
      articleStore.applyEdit(
        wrapSelection(value, s, e, action.prefix, action.suffix, action.placeholder),
      );
    else if (action.kind === 'format')
      articleStore.applyEdit(formatLines(value, s, e, action.format));
    else articleStore.applyEdit(insertRule(value, s, e));
  }, []);

  const expandPreview = () => {
    const width = expandedEditorWidth(editorWidth || MIN_EDITOR_WIDTH, pageWidth());
    applyEditorWidth(width);
    articleStore.expandPreview(width);
  };

  const status = rendering ? texts.rendering : result ? statusLine(result, texts) : '';
  const width = editorWidth || MIN_EDITOR_WIDTH;

  return (
    <PageFrame page="gzh">
      <div
        ref={pageRef}
        className="article-page"
        style={{ display: 'flex', height: '100%', overflow: 'hidden' }}
      >
        <div
          className="article-editor"
          style={{
            width,
            flex: `0 0 ${width}px`,
            display: 'flex',
            flexDirection: 'column',
            borderRight: '1px solid var(--border)',
            minHeight: 0,
          }}
        >
          <TabBar texts={texts} current={tab} onSelect={articleStore.setTab} />
          <div
            className="article-tab-panel"
            data-tab={tab}
            style={{
              flex: 1,
              minHeight: 0,
              overflowY: 'auto',
              padding: 12,
              display: 'flex',
              flexDirection: 'column',
              gap: 8,
            }}
          >
            {tab === 'markdown' && (
              <>
                <MarkdownToolbar
                  texts={texts}
                  insertingImage={insertingImage}
                  unsaved={unsaved}
                  onSave={articleStore.saveDraft}
                  onImport={articleStore.importMarkdown}
                  onExport={articleStore.exportMarkdown}
                  onInsertImage={articleStore.insertLocalImage}
                  onTool={onTool}
                />
                <MarkdownEditor ref={textareaRef} />
              </>
            )}
            {tab === 'theme' && (
              <>
                <div style={sectionLabelStyle}>{texts.theme}</div>
                <ThemeGallery
                  themes={theme.themeList}
                  details={theme.themeDetails}
                  themeId={theme.themeId}
                  lang={lang}
                  onSelect={themeStore.chooseTheme}
                />
                {theme.themeRecord && (
                  <ThemeEditor
                    texts={texts}
                    record={theme.themeRecord}
                    onEdit={themeStore.editTheme}
                    onReset={themeStore.resetThemeEdits}
                  />
                )}
              </>
            )}
            {tab === 'keyword' && <KeywordTab texts={texts} lang={lang} />}
            {tab === 'author' && (
              <AuthorPanel
                texts={texts}
                author={author}
                bio={bio}
                onAuthor={articleStore.setAuthor}
                onBio={articleStore.setBio}
              />
            )}
            {tab === 'options' && (
              <OptionsPanel texts={texts} flags={flags} onChange={articleStore.changeFlags} />
            )}
          </div>
        </div>
        <ArticleSplitter
          title={texts.resize}
          width={width}
          onResize={(wanted) =>
            applyEditorWidth(clampEditorWidth(wanted, pageWidth(), previewShown))
          }
        />
        {previewShown ? (
          <PreviewColumn
            texts={texts}
            result={result}
            previewDocument={previewDocument}
            status={status}
            toast={toast}
            onCopy={articleStore.copyArticle}
            onDownload={articleStore.downloadArticleHtml}
            onReset={articleStore.openReset}
            onCollapse={articleStore.collapsePreview}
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
            <span
              className="article-preview-strip-label"
              style={{ writingMode: 'vertical-rl', letterSpacing: 4 }}
            >
              {texts.preview}
            </span>
          </button>
        )}
      </div>
      {resetOpen && (
        <ResetConfirmation
          texts={texts}
          onCancel={articleStore.closeReset}
          onConfirm={articleStore.resetArticle}
        />
      )}
      {message !== null && (
        <MessageBox message={message} okLabel={texts.ok} onClose={articleStore.closeMessage} />
      )}
    </PageFrame>
  );
}
