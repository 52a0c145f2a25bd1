// The article page's state, the state an opening starts from, and what the article store and
// its actions reach outside themselves.
import type { FileFilter } from '../../services/fileFilter';
import type { GzhRenderResult } from '../../services/themeTypes';
import type { RenderOptionFlags, TabKey } from './EditorPanels';
import type { PickedImage } from './images/imagePick';
import type { Toast } from './PreviewColumn';
import type { AnnotationMode } from './renderRequest';
import type { ThemeState } from './theme/themeStore';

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

export function initialState(text: string, savedText = text): ArticleState {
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

/** The page's text area, as the actions that place a selection need it. */
export interface ArticleEditor {
  selection(): { start: number; end: number } | null;
  select(start: number, end: number): void;
  /** Turns the field's text `before` into `after` as an edit of the field's own (its scroll
   * position kept); false where the field holds another text or cannot edit so. */
  replace(before: string, after: string): boolean;
}

/** What the open page provides to the actions. */
export interface ArticleSessionDeps {
  /** The text area, once it exists; the actions read it when they run. */
  editor: () => ArticleEditor | null;
  logFailure: (error: unknown) => void;
}

/** A store the page reads and watches: its state now, and a listener after each change. */
export interface WatchedStore<T> {
  getState: () => T;
  subscribe: (listener: () => void) => () => void;
}

/** What the article store reaches outside itself. */
export interface ArticleStoreDeps {
  invoke: <T>(cmd: string, args: Record<string, unknown>) => Promise<T>;
  lang: WatchedStore<{ lang: string }>;
  /** The theme side of the page, whose choice and edits are render inputs. */
  theme: WatchedStore<Pick<ThemeState, 'themeId' | 'themeRecord' | 'edited'>>;
  beforeWindowClose: (write: () => void) => () => void;
  keepWorkingText: (text: string, saved: string) => void;
  saveDraftText: (text: string) => void;
  removeDraft: () => void;
  removeWorkingText: () => void;
  openTextFile: (filters: FileFilter[]) => Promise<string | null>;
  saveTextFile: (text: string, name: string, filters: FileFilter[]) => Promise<boolean>;
  inlineLocalImages: (markdown: string) => Promise<string>;
  storeInlineImages: (markdown: string) => Promise<string>;
  pickArticleImage: () => Promise<PickedImage | null>;
  storeArticleImage: (dataUrl: string) => Promise<string>;
  copyArticleHtml: (html: string) => Promise<void>;
  resetAssists: () => void;
}
