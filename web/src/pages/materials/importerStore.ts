// Page state of the WeChat Read importer and its async actions. The state lives while the
// materials page is open; results of loads that end after the page closed are dropped.
import { create } from 'zustand';
import { invokeCommand } from '../../bridge/commands';
import { failureString } from '../../services/failureText';
import { createPageSession, type SessionTicket } from '../../store/pageSession';
import { onWereadKeyChange } from '../../store/storedKeys';
import {
  normaliseSelection,
  readSelection,
  saveSelection,
  type ImportSelection,
} from './importSelection';
import { buildNotesMarkdown, chapterKey } from './noteText';
import {
  listWeReadNotebooks,
  loadBookNotes,
  wereadCall,
  type WeReadBook,
  type WeReadCall,
  type WeReadId,
  type WeReadNote,
} from './wereadApi';

export type KeyStatus = 'unknown' | 'connected' | 'disconnected';

export interface ImporterState {
  status: KeyStatus;
  busy: boolean;
  error: string;
  books: WeReadBook[];
  query: string;
  openBook: WeReadBook | null;
  notes: WeReadNote[];
  picked: ReadonlySet<WeReadId>;
  collapsed: ReadonlySet<string>;
}

const initial = (): ImporterState => ({
  status: 'unknown',
  busy: false,
  error: '',
  books: [],
  query: '',
  openBook: null,
  notes: [],
  picked: new Set(),
  collapsed: new Set(),
});

/** What the importer talks to; tests give their own. */
export interface ImporterServices {
  keyStatus: () => Promise<boolean>;
  call: WeReadCall;
  /** Tells of each save or removal of the key in the settings; answers the undo. */
  onKeyChange?: (listener: () => void) => () => void;
}

const defaultServices: ImporterServices = {
  keyStatus: () => invokeCommand<boolean>('weread_key_status', {}),
  call: wereadCall,
  onKeyChange: onWereadKeyChange,
};

/** The importer over `services`: its store and actions; the page opens and closes it. */
export function createImporter(services: ImporterServices) {
  const useStore = create<ImporterState>()(initial);
  const get = useStore.getState;
  const set = (fields: Partial<ImporterState>) => useStore.setState(fields);
  // Opening the page starts a session and closing ends it: a load of another session changes
  // nothing.
  const session = createPageSession<ImporterState>(set);

  // The selection read when the page opened, used by the restore.
  let opened: ImportSelection = normaliseSelection(null);
  let stopFollowingKey = () => {};

  /** Runs `work` under the busy flag; its result applies only while the same page session lasts. */
  async function load<T>(
    work: () => Promise<T>,
    apply: (value: T) => Promise<void> | void,
  ): Promise<void> {
    const page = session.current();
    set({ busy: true, error: '' });
    try {
      const value = await work();
      if (page.live()) await apply(value);
    } catch (error) {
      page.setIn({ error: failureString(error) });
    } finally {
      page.setIn({ busy: false });
    }
  }

  async function openWithPicks(book: WeReadBook, ids: readonly WeReadId[]): Promise<void> {
    const page = session.current();
    const notes = await loadBookNotes(book, services.call);
    if (!page.live()) return;
    const wanted = new Set(ids);
    const picked = new Set(notes.filter((note) => wanted.has(note.id)).map((note) => note.id));
    set({ openBook: book, notes, picked, collapsed: new Set() });
    saveSelection({ selectedBookId: book.bookId, selectedNoteIds: idsInOrder(notes, picked) });
  }

  function idsInOrder(notes: readonly WeReadNote[], picked: ReadonlySet<WeReadId>): WeReadId[] {
    return notes.filter((note) => picked.has(note.id)).map((note) => note.id);
  }

  async function loadBooks(restore: boolean): Promise<void> {
    await load(
      () => listWeReadNotebooks(services.call),
      async (books) => {
        set({ books, openBook: null, notes: [], picked: new Set(), collapsed: new Set() });
        if (!restore || opened.selectedBookId === null) return;
        const book = books.find((b) => b.bookId === opened.selectedBookId);
        if (book) await openWithPicks(book, opened.selectedNoteIds);
      },
    );
  }

  /** Asks for the key and loads the books (with the stored selection) when one is stored. */
  async function followKey(page: SessionTicket<ImporterState>): Promise<void> {
    let connected = false;
    try {
      connected = (await services.keyStatus()) === true;
    } catch (error) {
      page.setIn({ error: failureString(error) });
    }
    if (!page.live()) return;
    if (!connected) {
      set({ status: 'disconnected', books: [], openBook: null, notes: [], picked: new Set() });
      return;
    }
    set({ status: 'connected' });
    await loadBooks(true);
  }

  /**
   * The page opened: read the selection once, ask for the key, and load the books when connected.
   * A key saved or removed in the settings while the page is open is followed at once.
   */
  async function openImporter(): Promise<void> {
    stopFollowingKey();
    const page = session.open();
    opened = readSelection();
    useStore.setState({ ...initial(), query: opened.query });
    stopFollowingKey =
      services.onKeyChange?.(() => {
        if (!page.live()) return;
        set({ error: '' });
        opened = readSelection();
        void followKey(page);
      }) ?? (() => {});
    await followKey(page);
  }

  /** The page closed: running loads change nothing from now on. */
  function closeImporter(): void {
    stopFollowingKey();
    stopFollowingKey = () => {};
    session.end();
  }

  function refreshBooks(): Promise<void> {
    return loadBooks(false);
  }

  function openBook(book: WeReadBook): Promise<void> {
    return load(
      async () => book,
      (b) => openWithPicks(b, []),
    );
  }

  function backToBooks(): void {
    set({ openBook: null, notes: [], picked: new Set(), collapsed: new Set(), error: '' });
  }

  function setQuery(query: string): void {
    set({ query });
    saveSelection({ query });
  }

  function setPicked(picked: Set<WeReadId>): void {
    set({ picked });
    saveSelection({ selectedNoteIds: idsInOrder(get().notes, picked) });
  }

  function toggleNote(id: WeReadId): void {
    const picked = new Set(get().picked);
    if (picked.has(id)) picked.delete(id);
    else picked.add(id);
    setPicked(picked);
  }

  function pickAll(): void {
    setPicked(new Set(get().notes.map((note) => note.id)));
  }

  function clearPicks(): void {
    setPicked(new Set());
  }

  /** Unpicks the chapter's notes when all are picked, else picks all of them. */
  function toggleChapter(key: string): void {
    const ids = get()
      .notes.filter((note) => chapterKey(note) === key)
      .map((note) => note.id);
    const picked = new Set(get().picked);
    const all = ids.every((id) => picked.has(id));
    for (const id of ids) {
      if (all) picked.delete(id);
      else picked.add(id);
    }
    setPicked(picked);
  }

  function toggleCollapsed(key: string): void {
    const collapsed = new Set(get().collapsed);
    if (collapsed.has(key)) collapsed.delete(key);
    else collapsed.add(key);
    set({ collapsed });
  }

  function collapseAll(): void {
    set({ collapsed: new Set(get().notes.map(chapterKey)) });
  }

  function expandAll(): void {
    set({ collapsed: new Set() });
  }

  /** The Markdown of the open book's picked notes, or null when output is not possible now. */
  /** A hand-over that could not be made: its failure is shown and the picks stay. */
  function outputFailed(text: string): void {
    set({ error: text });
  }

  function takeOutput(): string | null {
    const state = get();
    if (!canOutput(state) || state.openBook === null) return null;
    set({ error: '' });
    const notes = state.notes.filter((note) => state.picked.has(note.id));
    return buildNotesMarkdown(state.openBook, notes);
  }

  return {
    useStore,
    openImporter,
    closeImporter,
    refreshBooks,
    openBook,
    backToBooks,
    setQuery,
    toggleNote,
    pickAll,
    clearPicks,
    toggleChapter,
    toggleCollapsed,
    collapseAll,
    expandAll,
    takeOutput,
    outputFailed,
  };
}

export const importer = createImporter(defaultServices);

export function canOutput(state: ImporterState): boolean {
  return !state.busy && state.openBook !== null && state.picked.size > 0;
}

/** The books whose title, a blank and author hold the trimmed search text, case ignored. */
export function visibleBooks(books: readonly WeReadBook[], query: string): WeReadBook[] {
  const needle = query.trim().toLowerCase();
  if (needle === '') return [...books];
  return books.filter((book) => `${book.title} ${book.author}`.toLowerCase().includes(needle));
}
