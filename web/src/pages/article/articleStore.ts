// The article page's store and its actions (those on files and the clipboard are in
// articleFileActions). One opening of the page is one session: opening starts from the initial
// state, and whatever an action learns after the page closed (or opened again) is dropped. The
// actions are plain functions that read the store when they run. The text, while it differs
// from the stored draft, is kept in storage as the working text shortly after each change and
// when the session ends, so that it outlives a page switch and a restart. While a session lasts,
// the article is rendered again after each change of its render inputs.
import { create } from 'zustand';
import { invokeCommand } from '../../bridge/commands';
import { beforeWindowClose } from '../../bridge/windowOps';
import { useLangStore } from '../../i18n/langStore';
import { openTextFile, saveTextFile } from '../../services/textFiles';
import { createPageSession } from '../../store/pageSession';
import { articleTextsFor, type ArticleTexts } from './articleTexts';
import { assists } from './assists/assistStore';
import { copyArticleHtml } from './clipboardCopy';
import {
  keepWorkingText,
  removeDraft,
  removeWorkingText,
  saveDraftText,
  type ArticleOpening,
} from './draft';
import type { RenderOptionFlags, TabKey } from './EditorPanels';
import { failureMessage } from '../../services/failureText';
import { inlineLocalImages, storeInlineImages } from './images/imageRefs';
import { pickArticleImage } from './images/imagePick';
import { storeArticleImage } from './images/imageStore';
import { createEditHistory, type EditInput, type HistoryMove } from './editHistory';
import { insertImageMarkdown, type TextEdit } from './markdownEdits';
import { createPreviewRenderer, type PreviewRenderer } from './previewRenderer';
import { startRenderLoop } from './renderOnChange';
import { createArticleFileActions } from './articleFileActions';
import {
  initialState,
  type ArticleSessionDeps,
  type ArticleState,
  type ArticleStoreDeps,
} from './articleState';
import type { AnnotationMode } from './renderRequest';
import { themeStore } from './theme/themeStore';

const TOAST_MS = 3000;
/** Wait after the last change of the text before the working text is stored. */
export const WORKING_TEXT_DELAY_MS = 300;

export type {
  ArticleEditor,
  ArticleSessionDeps,
  ArticleState,
  ArticleStoreDeps,
  WatchedStore,
} from './articleState';

export function createArticleStore(outside: ArticleStoreDeps) {
  const useStore = create<ArticleState>(() => initialState(''));
  const get = useStore.getState;
  const set = useStore.setState;
  const session = createPageSession<ArticleState>((patch) => set(patch));
  let renderer: PreviewRenderer | null = null;
  let toastTimer: ReturnType<typeof setTimeout> | undefined;
  let deps: ArticleSessionDeps | null = null;
  let workingTimer: ReturnType<typeof setTimeout> | undefined;
  // The text's undo history, which the editor's undo and redo keys walk. It follows every
  // change of the text: an edit in the field, a toolbar action, and a replacement from outside
  // the field (an import, an AI title or tags block) as one step each.
  const history = createEditHistory('');
  // An undo or redo is being applied to the field: its input is no new edit.
  let restoring = false;
  const texts = (): ArticleTexts => articleTextsFor(outside.lang.getState().lang);

  /** Stores the working text now; a refused write leaves the page's text as it is. */
  function storeWorkingText(): void {
    clearTimeout(workingTimer);
    workingTimer = undefined;
    const { text, savedText } = get();
    try {
      outside.keepWorkingText(text, savedText);
    } catch (error) {
      console.error('Failed to keep the article working text', error);
    }
  }

  /** The render inputs in the order the loop compares them. */
  function renderInputs(): readonly unknown[] {
    const { text, annotationMode, aiKeywords, author, bio, flags } = get();
    const { themeId, themeRecord, edited } = outside.theme.getState();
    const { previewTitle } = texts();
    return [
      text,
      themeId,
      annotationMode,
      aiKeywords,
      author,
      bio,
      flags,
      edited,
      themeRecord,
      previewTitle,
    ];
  }

  /** Renders the article with the page's current inputs. */
  function renderArticle(): void {
    if (!renderer) return;
    const { text, annotationMode, aiKeywords, author, bio, flags } = get();
    const { themeId, themeRecord, edited } = outside.theme.getState();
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
      texts().previewTitle,
    );
  }

  /**
   * Opens the page with `opening` (the working text or the draft, and the draft it is compared
   * with): fresh state, a renderer of its own, and the opening text's data-URL images moved into
   * the image store. Returns the closing function.
   */
  function openArticleSession(
    opening: ArticleOpening,
    sessionDeps: ArticleSessionDeps,
  ): () => void {
    const ticket = session.open();
    const update = ticket.setIn;
    deps = sessionDeps;
    const openingText = opening.text;
    history.reset(openingText);
    set(initialState(openingText, opening.saved), true);
    const stopWatching = useStore.subscribe((state, before) => {
      if (state.text === before.text && state.savedText === before.savedText) return;
      if (!restoring && state.text !== history.text())
        history.record(state.text, { kind: 'step', before: sessionDeps.editor()?.selection() });
      clearTimeout(workingTimer);
      workingTimer = setTimeout(storeWorkingText, WORKING_TEXT_DELAY_MS);
    });
    const flush = () => {
      if (workingTimer !== undefined) storeWorkingText();
    };
    window.addEventListener('pagehide', flush);
    const stopFlushOnClose = outside.beforeWindowClose(flush);
    renderer = createPreviewRenderer(
      {
        inlineImages: (markdown) => outside.inlineLocalImages(markdown),
        invoke: (cmd, args) => outside.invoke(cmd, args),
        logFailure: (error) => sessionDeps.logFailure(error),
      },
      {
        setRendering: (rendering) => update({ rendering }),
        setResult: (result) => update({ result }),
        setPreviewDocument: (previewDocument) => update({ previewDocument }),
      },
    );
    const ownRenderer = renderer;
    const stopRenderLoop = startRenderLoop({
      inputs: renderInputs,
      watch: [useStore.subscribe, outside.theme.subscribe, outside.lang.subscribe],
      render: renderArticle,
    });
    outside.storeInlineImages(openingText).then(
      (migrated) => {
        if (!ticket.live() || migrated === openingText || get().text !== openingText) return;
        // The draft's images moved into the store: the same article, so it stays "saved".
        const { savedText } = get();
        history.reset(migrated);
        update({ text: migrated, savedText: savedText === openingText ? migrated : savedText });
      },
      (error) => console.error('Failed to migrate inline Markdown images', error),
    );
    return () => {
      if (!ticket.live()) return;
      stopRenderLoop();
      stopWatching();
      window.removeEventListener('pagehide', flush);
      stopFlushOnClose();
      flush();
      session.end();
      ownRenderer.dispose();
      clearTimeout(toastTimer);
      renderer = null;
      deps = null;
      history.reset('');
      set(initialState(''), true);
    };
  }

  /** The toast replaces any shown one and goes 3 s after the latest. */
  function showToast(message: string, error = false): void {
    set({ toast: { message, error } });
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => set({ toast: null }), TOAST_MS);
  }

  /** Opens the page's message box with `message`. */
  function showMessage(message: string): void {
    set({ message });
  }

  /** Replaces the text as one undo step, through the field's own editing where it can, and on
   * the next animation frame selects the edit's range. */
  function applyEdit(edit: TextEdit): void {
    const editor = deps?.editor;
    history.record(edit.text, {
      kind: 'step',
      before: editor?.()?.selection(),
      after: { start: edit.start, end: edit.end },
    });
    editor?.()?.replace(get().text, edit.text);
    // The field's input event has handed the text over; otherwise it is set here.
    if (get().text !== edit.text) set({ text: edit.text });
    requestAnimationFrame(() => editor?.()?.select(edit.start, edit.end));
  }

  /** The field's own edit, which left `text` in it: recorded in the history, then the text. */
  function editText(text: string, input: EditInput): void {
    if (!restoring) history.record(text, input);
    set({ text });
  }

  /**
   * Undoes or redoes one step: `showInField` puts it in the text area (the history's text after
   * it given), then the store holds that text. False when there is no step to take.
   */
  function moveInHistory(
    direction: 'undo' | 'redo',
    showInField: (move: HistoryMove, text: string) => void,
  ): boolean {
    const move = direction === 'undo' ? history.undo() : history.redo();
    if (!move) return false;
    const text = history.text();
    restoring = true;
    try {
      showInField(move, text);
    } finally {
      restoring = false;
    }
    if (get().text !== text) set({ text });
    return true;
  }

  /** Runs `work` for the current session; its ending is dropped once the session is over. */
  function inSession<T>(work: (live: () => boolean) => Promise<T>): Promise<T> {
    return work(session.current().live);
  }
  const files = createArticleFileActions({
    outside,
    get,
    set,
    texts,
    inSession,
    showMessage,
    showToast,
    forgetEdits: (text) => history.reset(text),
  });

  function insertLocalImage(): Promise<void> {
    if (get().insertingImage) return Promise.resolve();
    const selection = deps?.editor()?.selection();
    const s = selection?.start ?? get().text.length;
    const e = selection?.end ?? s;
    set({ insertingImage: true });
    return inSession(async (live) => {
      try {
        const picked = await outside.pickArticleImage();
        if (!picked) return;
        const reference = await outside.storeArticleImage(picked.dataUrl);
        if (!live()) return;
        const current = get().text;
        applyEdit(
          insertImageMarkdown(
            current,
            Math.min(s, current.length),
            Math.min(e, current.length),
            picked.name,
            reference,
          ),
        );
      } catch (error) {
        if (live()) showMessage(`${texts().imageFailed}: ${failureMessage(error)}`);
      } finally {
        if (live()) set({ insertingImage: false });
      }
    });
  }

  return {
    useStore,
    openArticleSession,
    setText: (text: string) => set({ text }),
    editText,
    moveInHistory,
    /** The caret moved or the field lost the focus: the next keys start a new undo step. */
    sealEdits: () => history.seal(),
    setAnnotationMode: (annotationMode: AnnotationMode) => set({ annotationMode }),
    /** A finished AI annotation: its keywords, and the mode `ai`. */
    setAiKeywords: (aiKeywords: string[]) => set({ aiKeywords, annotationMode: 'ai' }),
    setAuthor: (author: string) => set({ author }),
    setBio: (bio: string) => set({ bio }),
    changeFlags: (patch: Partial<RenderOptionFlags>) =>
      set({ flags: { ...get().flags, ...patch } }),
    setTab: (tab: TabKey) => set({ tab }),
    setEditorWidth: (editorWidth: number) => set({ editorWidth }),
    collapsePreview: () => set({ previewShown: false }),
    /** Shows the preview again with the editor at `editorWidth`. */
    expandPreview: (editorWidth: number) => set({ editorWidth, previewShown: true }),
    openReset: () => set({ resetOpen: true }),
    closeReset: () => set({ resetOpen: false }),
    closeMessage: () => set({ message: null }),
    showToast,
    showMessage,
    applyEdit,
    insertLocalImage,
    ...files,
  };
}

export type ArticleStore = ReturnType<typeof createArticleStore>;

export const articleStore: ArticleStore = createArticleStore({
  invoke: (cmd, args) => invokeCommand(cmd, args),
  lang: useLangStore,
  theme: themeStore.useStore,
  beforeWindowClose,
  keepWorkingText,
  saveDraftText,
  removeDraft,
  removeWorkingText,
  openTextFile,
  saveTextFile,
  inlineLocalImages: (markdown) => inlineLocalImages(markdown),
  storeInlineImages: (markdown) => storeInlineImages(markdown),
  pickArticleImage: () => pickArticleImage(),
  storeArticleImage,
  copyArticleHtml,
  resetAssists: assists.resetAssists,
});
