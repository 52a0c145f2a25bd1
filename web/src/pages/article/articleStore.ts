// The article page's state and its actions. One opening of the page is one session: opening
// starts from the initial state, and whatever an action learns after the page closed (or opened
// again) is dropped. The actions are plain functions that read the store when they run. The
// text, while it differs from the stored draft, is kept in storage as the working text shortly
// after each change and when the session ends, so that it outlives a page switch and a restart.
import { create } from 'zustand';
import { invokeCommand } from '../../bridge/commands';
import { beforeWindowClose } from '../../bridge/windowOps';
import { useLangStore } from '../../i18n/langStore';
import { openTextFile, saveTextFile } from '../../services/textFiles';
import { articleTextsFor, type ArticleTexts } from './articleTexts';
import { resetAssists } from './assists/assistStore';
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
import {
  articleFileName,
  HTML_EXPORT_FILTERS,
  MARKDOWN_EXPORT_FILTERS,
  MARKDOWN_IMPORT_FILTERS,
} from './exportNames';
import { inlineLocalImages, storeInlineImages } from './images/imageRefs';
import { pickArticleImage } from './images/imagePick';
import { imageTextsFor } from './images/imageTexts';
import { storeArticleImage } from './images/imageStore';
import { insertImageMarkdown, type TextEdit } from './markdownEdits';
import type { Toast } from './PreviewColumn';
import { createPreviewRenderer, type PreviewRenderer } from './previewRenderer';
import type { AnnotationMode, RenderInputs } from './renderRequest';
import { SAMPLE_ARTICLE } from './sampleArticle';
import type { GzhRenderResult } from '../../services/themeTypes';

const TOAST_MS = 3000;
/** Wait after the last change of the text before the working text is stored. */
export const WORKING_TEXT_DELAY_MS = 300;

export interface ArticleState {
  text: string;
  /** The stored draft (or the sample article) that `text` is compared with. */
  savedText: string;
  annotationMode: AnnotationMode;
  aiKeywords: string[];
  author: string;
  bio: string;
  flags: RenderOptionFlags;
  result: GzhRenderResult | null;
  previewDocument: string;
  rendering: boolean;
  toast: Toast;
  insertingImage: boolean;
  previewShown: boolean;
  /** Pixels; 0 until the first layout measured the page. */
  editorWidth: number;
  tab: TabKey;
  resetOpen: boolean;
  /** The text of the open message box, if one is open. */
  message: string | null;
}

function initialState(text: string, savedText = text): ArticleState {
  return {
    text,
    savedText,
    annotationMode: 'rule',
    aiKeywords: [],
    author: '',
    bio: '',
    flags: { fullwidthPunct: true, autoNumber: true, toc: true },
    result: null,
    previewDocument: '',
    rendering: false,
    toast: null,
    insertingImage: false,
    previewShown: true,
    editorWidth: 0,
    tab: 'markdown',
    resetOpen: false,
    message: null,
  };
}

export const useArticleStore = create<ArticleState>(() => initialState(''));

/** The page's text area, as the actions that place a selection need it. */
export interface ArticleEditor {
  selection(): { start: number; end: number } | null;
  select(start: number, end: number): void;
}

/** What the open page provides to the actions. */
export interface ArticleSessionDeps {
  /** The text area, once it exists; the actions read it when they run. */
  editor: () => ArticleEditor | null;
  logFailure: (error: unknown) => void;
}

let session = 0;
let renderer: PreviewRenderer | null = null;
let toastTimer: ReturnType<typeof setTimeout> | undefined;
let deps: ArticleSessionDeps | null = null;
let workingTimer: ReturnType<typeof setTimeout> | undefined;

const get = useArticleStore.getState;
const set = useArticleStore.setState;
const texts = (): ArticleTexts => articleTextsFor(useLangStore.getState().lang);

/** A setter of the store that does nothing once the session `id` has ended. */
function setIn(id: number) {
  return (patch: Partial<ArticleState>) => {
    if (id === session) set(patch);
  };
}

/** Stores the working text now; a refused write leaves the page's text as it is. */
function storeWorkingText(): void {
  clearTimeout(workingTimer);
  workingTimer = undefined;
  const { text, savedText } = get();
  try {
    keepWorkingText(text, savedText);
  } catch (error) {
    console.error('Failed to keep the article working text', error);
  }
}

/**
 * Opens the page with `opening` (the working text or the draft, and the draft it is compared
 * with): fresh state, a renderer of its own, and the opening text's data-URL images moved into
 * the image store. Returns the closing function.
 */
export function openArticleSession(
  opening: ArticleOpening,
  sessionDeps: ArticleSessionDeps,
): () => void {
  const id = ++session;
  const update = setIn(id);
  deps = sessionDeps;
  const openingText = opening.text;
  set(initialState(openingText, opening.saved), true);
  const stopWatching = useArticleStore.subscribe((state, before) => {
    if (state.text === before.text && state.savedText === before.savedText) return;
    clearTimeout(workingTimer);
    workingTimer = setTimeout(storeWorkingText, WORKING_TEXT_DELAY_MS);
  });
  const flush = () => {
    if (workingTimer !== undefined) storeWorkingText();
  };
  window.addEventListener('pagehide', flush);
  const stopFlushOnClose = beforeWindowClose(flush);
  renderer = createPreviewRenderer(
    {
      inlineImages: (markdown) => inlineLocalImages(markdown),
      invoke: (cmd, args) => invokeCommand(cmd, args),
      logFailure: (error) => sessionDeps.logFailure(error),
    },
    {
      setRendering: (rendering) => update({ rendering }),
      setResult: (result) => update({ result }),
      setPreviewDocument: (previewDocument) => update({ previewDocument }),
    },
  );
  const ownRenderer = renderer;
  storeInlineImages(openingText).then(
    (migrated) => {
      if (id !== session || migrated === openingText || get().text !== openingText) return;
      // The draft's images moved into the store: the same article, so it stays "saved".
      const { savedText } = get();
      update({ text: migrated, savedText: savedText === openingText ? migrated : savedText });
    },
    (error) => console.error('Failed to migrate inline Markdown images', error),
  );
  return () => {
    if (id !== session) return;
    stopWatching();
    window.removeEventListener('pagehide', flush);
    stopFlushOnClose();
    flush();
    session += 1;
    ownRenderer.dispose();
    clearTimeout(toastTimer);
    renderer = null;
    deps = null;
    set(initialState(''), true);
  };
}

/** Renders the article with the page's current inputs (the render loop calls it). */
export function renderArticle(inputs: RenderInputs, previewTitle: string): Promise<void> {
  return renderer ? renderer.render(inputs, previewTitle) : Promise.resolve();
}

export const setText = (text: string) => set({ text });
export const setAnnotationMode = (annotationMode: AnnotationMode) => set({ annotationMode });
/** A finished AI annotation: its keywords, and the mode `ai`. */
export const setAiKeywords = (aiKeywords: string[]) => set({ aiKeywords, annotationMode: 'ai' });
export const setAuthor = (author: string) => set({ author });
export const setBio = (bio: string) => set({ bio });
export const changeFlags = (patch: Partial<RenderOptionFlags>) =>
  set({ flags: { ...get().flags, ...patch } });
export const setTab = (tab: TabKey) => set({ tab });
export const setEditorWidth = (editorWidth: number) => set({ editorWidth });
export const collapsePreview = () => set({ previewShown: false });
/** Shows the preview again with the editor at `editorWidth`. */
export const expandPreview = (editorWidth: number) => set({ editorWidth, previewShown: true });
export const openReset = () => set({ resetOpen: true });
export const closeReset = () => set({ resetOpen: false });
export const closeMessage = () => set({ message: null });

/** The toast replaces any shown one and goes 3 s after the latest. */
export function showToast(message: string, error = false): void {
  set({ toast: { message, error } });
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => set({ toast: null }), TOAST_MS);
}

/** Opens the page's message box with `message`. */
export function showMessage(message: string): void {
  set({ message });
}

/** Replaces the text and, on the next animation frame, selects the edit's range. */
export function applyEdit(edit: TextEdit): void {
  set({ text: edit.text });
  const editor = deps?.editor;
  requestAnimationFrame(() => editor?.()?.select(edit.start, edit.end));
}

/** Runs `work` for the current session; its ending is dropped once the session is over. */
function inSession<T>(work: (live: () => boolean) => Promise<T>): Promise<T> {
  const id = session;
  return work(() => id === session);
}

export function insertLocalImage(): Promise<void> {
  if (get().insertingImage) return Promise.resolve();
  const selection = deps?.editor()?.selection();
  const s = selection?.start ?? get().text.length;
  const e = selection?.end ?? s;
  set({ insertingImage: true });
  return inSession(async (live) => {
    try {
      const picked = await pickArticleImage(imageTextsFor(useLangStore.getState().lang));
      if (!picked) return;
      const reference = await storeArticleImage(picked.dataUrl);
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

export function saveDraft(): void {
  try {
    const { text } = get();
    saveDraftText(text);
    set({ savedText: text });
    removeWorkingText();
    showMessage(texts().saved);
  } catch (error) {
    showMessage(`${texts().saveFailed}: ${failureMessage(error)}`);
  }
}

export function importMarkdown(): Promise<void> {
  return inSession(async (live) => {
    try {
      const imported = await openTextFile(MARKDOWN_IMPORT_FILTERS);
      if (imported === null) return;
      const stored = await storeInlineImages(imported);
      if (live()) set({ text: stored });
    } catch (error) {
      if (live()) showMessage(`${texts().importFailed}: ${failureMessage(error)}`);
    }
  });
}

export function exportMarkdown(): Promise<void> {
  return inSession(async (live) => {
    try {
      const markdown = await inlineLocalImages(get().text);
      const written = await saveTextFile(markdown, articleFileName('md'), MARKDOWN_EXPORT_FILTERS);
      if (written && live()) showMessage(texts().exported);
    } catch (error) {
      if (live()) showMessage(`${texts().exportFailed}: ${failureMessage(error)}`);
    }
  });
}

/** Copies the latest render's article HTML; nothing before the first render. */
export function copyArticle(): Promise<void> {
  const { result } = get();
  if (!result) return Promise.resolve();
  showToast(texts().copying);
  return inSession((live) =>
    copyArticleHtml(result.html).then(
      () => void (live() && showToast(texts().copied)),
      (error) =>
        void (live() && showToast(`${texts().copyFailed}: ${failureMessage(error)}`, true)),
    ),
  );
}

/** Saves the latest render's article HTML as a file; nothing before the first render. */
export function downloadArticleHtml(): Promise<void> {
  const { result } = get();
  if (!result) return Promise.resolve();
  showToast(texts().chooseLocation);
  return inSession((live) =>
    saveTextFile(result.html, articleFileName('html'), HTML_EXPORT_FILTERS).then(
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
export function resetArticle(): void {
  removeDraft();
  removeWorkingText();
  set({
    text: SAMPLE_ARTICLE,
    savedText: SAMPLE_ARTICLE,
    aiKeywords: [],
    annotationMode: 'rule',
    resetOpen: false,
  });
  resetAssists();
}
