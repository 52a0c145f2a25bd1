// The WeChat Read importer: connection notice, book list, one book's notes by chapter, and the
// two outputs. State and loads live in the importer store.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { useLang } from '../../i18n/langStore';
import { failureMessage } from '../../services/failureText';
import type { OutputTarget } from '../../store/pages';
import { canOutput, importer, visibleBooks } from './importerStore';
import { materialsTexts, type MaterialsTexts } from './materialsTexts';
import * as s from './materialsStyles';
import { groupByChapter, type ChapterGroup } from './noteText';
import { ReplaceConfirmation } from './ReplaceConfirmation';
import { noteTotal, type WeReadBook, type WeReadNote } from './wereadApi';

export interface WeReadImporterProps {
  onOutput: (markdown: string, target: OutputTarget) => void;
  /** True while the article editor holds text that is not saved as the draft. */
  articleUnsaved: () => boolean;
}

export function WeReadImporter({ onOutput, articleUnsaved }: WeReadImporterProps) {
  const t = materialsTexts(useLang());
  const state = importer.useStore(
    useShallow((s) => ({
      status: s.status,
      openBook: s.openBook,
      busy: s.busy,
      error: s.error,
    })),
  );
  // Notes for the article held back until the writer agrees to replace the unsaved text.
  const [held, setHeld] = useState<string | null>(null);

  useEffect(() => {
    void importer.openImporter();
    return importer.closeImporter;
  }, []);

  // The error stands below the notes: brought into view, a failed output is seen at once.
  const errorLine = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (state.error !== '') errorLine.current?.scrollIntoView({ block: 'nearest' });
  }, [state.error]);

  const handOver = (markdown: string, target: OutputTarget) => {
    try {
      onOutput(markdown, target);
    } catch (error) {
      // Storage refused the article draft: the page stays, with the notes still picked.
      importer.outputFailed(`${t.draftFailed}: ${failureMessage(error)}`);
    }
  };
  const output = (target: OutputTarget) => {
    const markdown = importer.takeOutput();
    if (markdown === null) return;
    if (target === 'article' && articleUnsaved()) setHeld(markdown);
    else handOver(markdown, target);
  };
  const enabled = importer.useStore(canOutput);

  return (
    <section className="weread-importer" aria-label={t.importerLabel} style={s.panelStyle}>
      <div className="weread-body" style={s.bodyStyle}>
        {state.status === 'disconnected' && <NotConnected t={t} />}
        {state.status === 'connected' && state.openBook === null && <BookList t={t} />}
        {state.status === 'connected' && state.openBook !== null && (
          <BookView t={t} book={state.openBook} />
        )}
        {state.busy && <div style={s.hintStyle}>{t.loading}</div>}
        {state.error !== '' && (
          <div ref={errorLine} className="weread-error" role="alert" style={s.errorStyle}>
            {state.error}
          </div>
        )}
      </div>
      <div style={s.footerStyle}>
        <button
          type="button"
          disabled={!enabled}
          style={s.outputButtonStyle(enabled)}
          data-action="to-article"
          onClick={() => output('article')}
        >
          📝 {t.toArticle}
        </button>
        <button
          type="button"
          disabled={!enabled}
          style={s.outputButtonStyle(enabled)}
          data-action="to-card"
          onClick={() => output('card')}
        >
          🖼️ {t.toCards}
        </button>
      </div>
      {held !== null && (
        <ReplaceConfirmation
          t={t}
          onCancel={() => setHeld(null)}
          onConfirm={() => {
            setHeld(null);
            handOver(held, 'article');
          }}
        />
      )}
    </section>
  );
}

function NotConnected({ t }: { t: MaterialsTexts }) {
  return (
    <div className="weread-not-connected">
      <div style={s.noticeTitleStyle}>{t.notConnected}</div>
      <div style={{ ...s.hintStyle, marginTop: 6 }}>{t.notConnectedHint}</div>
    </div>
  );
}

function BookList({ t }: { t: MaterialsTexts }) {
  const { books, query, busy } = importer.useStore(
    useShallow((s) => ({ books: s.books, query: s.query, busy: s.busy })),
  );
  const shown = useMemo(() => visibleBooks(books, query), [books, query]);
  return (
    <>
      <div style={s.rowStyle}>
        <input
          type="search"
          value={query}
          placeholder={t.search}
          aria-label={t.search}
          style={s.searchStyle}
          onChange={(e) => importer.setQuery(e.target.value)}
        />
        <button
          type="button"
          disabled={busy}
          style={s.toolButtonStyle}
          data-action="refresh"
          onClick={() => void importer.refreshBooks()}
        >
          {t.refresh}
        </button>
      </div>
      <div className="weread-books" style={s.bookGridStyle}>
        {shown.map((book) => (
          <BookCard key={String(book.bookId)} t={t} book={book} />
        ))}
      </div>
      {!busy && shown.length === 0 && <div style={s.hintStyle}>{t.noBooks}</div>}
    </>
  );
}

function BookCard({ t, book }: { t: MaterialsTexts; book: WeReadBook }) {
  return (
    <button
      type="button"
      className="weread-book"
      style={s.bookCardStyle}
      onClick={() => void importer.openBook(book)}
    >
      {book.cover !== undefined && <img src={book.cover} alt="" style={s.coverStyle} />}
      <span style={{ minWidth: 0, display: 'flex', flexDirection: 'column', gap: 3 }}>
        <span style={s.bookTitleStyle} title={book.title}>
          {book.title}
        </span>
        <span style={{ ...s.mutedSmallStyle, ...s.oneLineStyle }}>
          {book.author || t.unknownAuthor}
        </span>
        <span style={s.mutedSmallStyle}>
          {t.counts(book.noteCount, book.reviewCount, noteTotal(book))}
        </span>
      </span>
    </button>
  );
}

function BookView({ t, book }: { t: MaterialsTexts; book: WeReadBook }) {
  const { notes, picked, busy, collapsed } = importer.useStore(
    useShallow((s) => ({ notes: s.notes, picked: s.picked, busy: s.busy, collapsed: s.collapsed })),
  );
  const groups = useMemo(() => groupByChapter(notes), [notes]);
  const noNotes = busy || notes.length === 0;
  return (
    <>
      <div style={s.rowStyle}>
        <button
          type="button"
          disabled={busy}
          style={s.toolButtonStyle}
          data-action="back"
          onClick={importer.backToBooks}
        >
          {t.back}
        </button>
        <div style={{ flex: 1, minWidth: 0 }}>
          <div style={s.bookTitleStyle} title={book.title}>
            {book.title}
          </div>
          <div className="weread-picked" style={s.mutedSmallStyle}>
            {t.picked(picked.size, notes.length)}
          </div>
        </div>
      </div>
      <div style={{ ...s.rowStyle, flexWrap: 'wrap' }}>
        <button
          type="button"
          disabled={noNotes}
          style={s.toolButtonStyle}
          data-action="select-all"
          onClick={importer.pickAll}
        >
          {t.selectAll}
        </button>
        <button
          type="button"
          disabled={noNotes}
          style={s.toolButtonStyle}
          data-action="collapse-all"
          onClick={importer.collapseAll}
        >
          {t.collapseAll}
        </button>
        <button
          type="button"
          disabled={noNotes}
          style={s.toolButtonStyle}
          data-action="expand-all"
          onClick={importer.expandAll}
        >
          {t.expandAll}
        </button>
        <button
          type="button"
          disabled={busy || picked.size === 0}
          style={s.toolButtonStyle}
          data-action="clear"
          onClick={importer.clearPicks}
        >
          {t.clear}
        </button>
      </div>
      {groups.map((group) => (
        <Chapter key={group.key} t={t} group={group} collapsed={collapsed.has(group.key)} />
      ))}
      {!busy && notes.length === 0 && <div style={s.hintStyle}>{t.noNotes}</div>}
    </>
  );
}

function Chapter({
  t,
  group,
  collapsed,
}: {
  t: MaterialsTexts;
  group: ChapterGroup;
  collapsed: boolean;
}) {
  const picked = importer.useStore((state) => state.picked);
  const count = group.notes.filter((note) => picked.has(note.id)).length;
  const all = count === group.notes.length;
  const box = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (box.current) box.current.indeterminate = count > 0 && !all;
  }, [count, all]);
  const head = group.path.slice(0, -1);
  const last = group.path[group.path.length - 1];
  return (
    <div className="weread-chapter" data-chapter={group.key} style={s.chapterStyle}>
      <div
        className="weread-chapter-head"
        role="button"
        tabIndex={0}
        aria-expanded={!collapsed}
        title={collapsed ? t.expandChapter : t.collapseChapter}
        style={s.chapterHeadStyle}
        onClick={() => importer.toggleCollapsed(group.key)}
        onKeyDown={(e) => {
          if (e.key === 'Enter' || e.key === ' ') {
            e.preventDefault();
            importer.toggleCollapsed(group.key);
          }
        }}
      >
        <span aria-hidden="true" style={s.caretStyle(collapsed)}>
          ▼
        </span>
        <span style={s.chapterPathStyle}>
          {head.map((segment, index) => (
            <span key={index} style={{ color: 'var(--text-muted)' }}>
              {segment} /{' '}
            </span>
          ))}
          <strong>{last}</strong>
        </span>
        <span style={s.mutedSmallStyle}>
          {count} / {group.notes.length}
        </span>
        <label
          style={{ ...s.rowStyle, ...s.mutedSmallStyle, gap: 4 }}
          onClick={(e) => e.stopPropagation()}
        >
          <input
            ref={box}
            type="checkbox"
            className="weread-chapter-box"
            checked={all}
            onChange={() => importer.toggleChapter(group.key)}
          />
          {t.selectChapter}
        </label>
      </div>
      {!collapsed && (
        <div style={s.notesStyle}>
          {group.notes.map((note) => (
            <NoteRow key={String(note.id)} t={t} note={note} picked={picked.has(note.id)} />
          ))}
        </div>
      )}
    </div>
  );
}

function NoteRow({ t, note, picked }: { t: MaterialsTexts; note: WeReadNote; picked: boolean }) {
  return (
    <label className="weread-note" style={s.noteRowStyle(picked)}>
      <input
        type="checkbox"
        checked={picked}
        onChange={() => importer.toggleNote(note.id)}
        style={{ marginTop: 2 }}
      />
      <span style={{ minWidth: 0, flex: 1 }}>
        <span style={s.noteLabelStyle}>{note.type === 'highlight' ? t.highlight : t.thought}</span>
        {note.text !== '' && <div style={s.noteTextStyle}>{note.text}</div>}
        {note.thought !== undefined && note.thought !== '' && (
          <div style={s.thoughtStyle}>{note.thought}</div>
        )}
      </span>
    </label>
  );
}
