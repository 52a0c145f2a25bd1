// The article page's actions on files and the clipboard: the draft, the Markdown import and
// export, the article HTML's copy and download, and the reset to the sample article. An answer
// that arrives after the page closed shows nothing.
import { failureMessage } from '../../services/failureText';
import type { ArticleTexts } from './articleTexts';
import type { ArticleState, ArticleStoreDeps } from './articleState';
import {
  articleFileName,
  HTML_EXPORT_FILTERS,
  MARKDOWN_EXPORT_FILTERS,
  MARKDOWN_IMPORT_FILTERS,
} from './exportNames';
import { SAMPLE_ARTICLE } from './sampleArticle';

export interface ArticleActionContext {
  outside: ArticleStoreDeps;
  get: () => ArticleState;
  set: (patch: Partial<ArticleState>) => void;
  texts: () => ArticleTexts;
  /** Runs `work` for the current session, `live` telling whether that session still lasts. */
  inSession: <T>(work: (live: () => boolean) => Promise<T>) => Promise<T>;
  showMessage: (message: string) => void;
  showToast: (message: string, error?: boolean) => void;
  /** Drops the text's undo history, `text` being the text from now on. */
  forgetEdits: (text: string) => void;
}

export function createArticleFileActions({
  outside,
  get,
  set,
  texts,
  inSession,
  showMessage,
  showToast,
  forgetEdits,
}: ArticleActionContext) {
  function saveDraft(): void {
    try {
      const { text } = get();
      outside.saveDraftText(text);
      set({ savedText: text });
      outside.removeWorkingText();
      showMessage(texts().saved);
    } catch (error) {
      showMessage(`${texts().saveFailed}: ${failureMessage(error)}`);
    }
  }

  function importMarkdown(): Promise<void> {
    return inSession(async (live) => {
      try {
        const imported = await outside.openTextFile(MARKDOWN_IMPORT_FILTERS);
        if (imported === null) return;
        const stored = await outside.storeInlineImages(imported);
        if (live()) set({ text: stored });
      } catch (error) {
        if (live()) showMessage(`${texts().importFailed}: ${failureMessage(error)}`);
      }
    });
  }

  function exportMarkdown(): Promise<void> {
    return inSession(async (live) => {
      try {
        const markdown = await outside.inlineLocalImages(get().text);
        const written = await outside.saveTextFile(
          markdown,
          articleFileName('md'),
          MARKDOWN_EXPORT_FILTERS,
        );
        if (written && live()) showMessage(texts().exported);
      } catch (error) {
        if (live()) showMessage(`${texts().exportFailed}: ${failureMessage(error)}`);
      }
    });
  }

  /** Copies the latest render's article HTML; nothing before the first render. */
  function copyArticle(): Promise<void> {
    const { result } = get();
    if (!result) return Promise.resolve();
    showToast(texts().copying);
    return inSession((live) =>
      outside.copyArticleHtml(result.html).then(
        () => void (live() && showToast(texts().copied)),
        (error) =>
          void (live() && showToast(`${texts().copyFailed}: ${failureMessage(error)}`, true)),
      ),
    );
  }

  /** Saves the latest render's article HTML as a file; nothing before the first render. */
  function downloadArticleHtml(): Promise<void> {
    const { result } = get();
    if (!result) return Promise.resolve();
    showToast(texts().chooseLocation);
    return inSession((live) =>
      outside.saveTextFile(result.html, articleFileName('html'), HTML_EXPORT_FILTERS).then(
        (written) =>
          void (live() && showToast(written ? texts().htmlExported : texts().exportCanceled)),
        (error) =>
          void (live() && showToast(`${texts().exportFailed}: ${failureMessage(error)}`, true)),
      ),
    );
  }

  /**
   * The reset confirmation's action: the sample article, no AI keywords, rule-based marks, and no
   * title candidates or tags.
   */
  function resetArticle(): void {
    outside.removeDraft();
    outside.removeWorkingText();
    // The confirmation says it cannot be undone: the history goes with the text.
    forgetEdits(SAMPLE_ARTICLE);
    set({
      text: SAMPLE_ARTICLE,
      savedText: SAMPLE_ARTICLE,
      aiKeywords: [],
      annotationMode: 'rule',
      resetOpen: false,
    });
    outside.resetAssists();
  }

  return {
    saveDraft,
    importMarkdown,
    exportMarkdown,
    copyArticle,
    downloadArticleHtml,
    resetArticle,
  };
}
