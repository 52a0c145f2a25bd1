import { memo, useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { afterNextFrame } from '../../services/afterNextFrame';
import type { ArticleTexts } from './articleTexts';
import { buttonStyle } from './articleStyles';
import { createPreviewHandover, type HandoverClock, type PreviewHandover } from './previewHandover';
import { frameDocument } from './previewFrame';
import { reportedDocument, reportedScrollTop } from './previewScroll';
import { markRender, RENDER_MARKS } from './previewRenderer';
import type { GzhRenderResult } from '../../services/themeTypes';

export type Toast = { message: string; error: boolean } | null;

const pageClock: HandoverClock = {
  now: () => performance.now(),
  setTimer: (run, ms) => window.setTimeout(run, ms),
  clearTimer: (id) => window.clearTimeout(id),
};

/** Waited for at most when no frame is drawn after a report (a view that does not paint). */
export const DRAWN_WAIT_MS = 1000;

/**
 * Runs `then` once the page thread is free after the frame's parsed document was first drawn:
 * its style, layout and paint come after the parse, in the next rendering, on this same thread,
 * and for a long document they hold it longer than the parse itself. Answers the function that
 * cancels it.
 */
function afterDocumentDrawn(then: () => void): () => void {
  const cancel = () => {
    cancelFrame();
    window.clearTimeout(fallback);
  };
  const finish = () => {
    cancel();
    then();
  };
  const cancelFrame = afterNextFrame(finish);
  const fallback = window.setTimeout(finish, DRAWN_WAIT_MS);
  return cancel;
}

/** At most this long a new frame stays hidden when its document never reports its parse. */
export const REVEAL_WAIT_MS = 5000;

/** A frame of the preview: the number of its document and the document's text. */
type Frame = { number: number; text: string };
type Frames = { shown: Frame | null; next: Frame | null };

/**
 * The preview's frames. The newest preview document is taken up at the writer's next pause that
 * is long enough for it (see previewHandover), into a new frame of its own, laid out hidden over
 * the shown one and put in its place once it has parsed its document. A frame is never
 * navigated to a new document: WebKit refuses the app's scripts to a document that replaces one
 * still loading its pictures, so that its reading position would be lost.
 */
function usePreviewFrames(previewDocument: string) {
  const [frames, setFrames] = useState<Frames>({ shown: null, next: null });
  // The reading position that a frame reported last; each new document starts there.
  const scrollTop = useRef(0);
  const shownRef = useRef<HTMLIFrameElement>(null);
  const nextRef = useRef<HTMLIFrameElement>(null);
  const handover = useRef<PreviewHandover | null>(null);
  const cancelDrawnWait = useRef<(() => void) | null>(null);
  const reveal = (number: number) =>
    setFrames((f) => (f.next?.number === number ? { shown: f.next, next: null } : f));
  // Layout effects, so that the first document is in its frame when the column is first drawn.
  useLayoutEffect(() => {
    const own = createPreviewHandover(pageClock, (document, number) => {
      const frame =
        document === ''
          ? null
          : { number, text: frameDocument(document, scrollTop.current, number) };
      setFrames((f) => (!frame || !f.shown ? { shown: frame, next: null } : { ...f, next: frame }));
    });
    handover.current = own;
    const onInput = () => own.input();
    // Only the frames' own messages count: any other window may post to this one.
    const onMessage = (event: MessageEvent) => {
      const from = [shownRef.current, nextRef.current].find(
        (frame) => frame && event.source === frame.contentWindow,
      );
      if (!from) return;
      const top = reportedScrollTop(event.data);
      if (top !== null) scrollTop.current = top;
      const number = reportedDocument(event.data);
      if (number === null) return;
      reveal(number);
      cancelDrawnWait.current?.();
      cancelDrawnWait.current = afterDocumentDrawn(() => {
        markRender(RENDER_MARKS.drawn);
        own.drawn(number);
      });
    };
    window.addEventListener('keydown', onInput, true);
    window.addEventListener('input', onInput, true);
    window.addEventListener('message', onMessage);
    return () => {
      window.removeEventListener('keydown', onInput, true);
      window.removeEventListener('input', onInput, true);
      window.removeEventListener('message', onMessage);
      cancelDrawnWait.current?.();
      own.dispose();
      handover.current = null;
    };
  }, []);
  useLayoutEffect(() => {
    handover.current?.offer(previewDocument);
  }, [previewDocument]);
  const next = frames.next?.number;
  useEffect(() => {
    if (next === undefined) return undefined;
    const timer = window.setTimeout(() => reveal(next), REVEAL_WAIT_MS);
    return () => window.clearTimeout(timer);
  }, [next]);
  return { frames, shownRef, nextRef };
}

// A narrow preview wraps the header onto further rows; no control breaks its own label.
const headerStyle: CSSProperties = {
  display: 'flex',
  flexWrap: 'wrap',
  alignItems: 'center',
  gap: 10,
  padding: '8px 12px',
  borderBottom: '1px solid var(--border)',
  flexShrink: 0,
  whiteSpace: 'nowrap',
};

/** Header with copy, download, reset, toast and status; the sandboxed preview; the findings. */
export const PreviewColumn = memo(function PreviewColumn({
  texts,
  result,
  previewDocument,
  status,
  toast,
  onCopy,
  onDownload,
  onReset,
  onCollapse,
}: {
  texts: ArticleTexts;
  result: GzhRenderResult | null;
  previewDocument: string;
  status: string;
  toast: Toast;
  onCopy: () => void;
  onDownload: () => void;
  onReset: () => void;
  onCollapse: () => void;
}) {
  const findings = result ? result.errors.length + result.warnings.length : 0;
  const { frames, shownRef, nextRef } = usePreviewFrames(previewDocument);
  return (
    <section
      className="article-preview"
      style={{
        flex: 1,
        minWidth: 0,
        display: 'flex',
        flexDirection: 'column',
        // The column takes its size from the page, so a change inside it (the status, a new
        // document) lays out and repaints the column alone, not the editor beside it.
        contain: 'size layout',
      }}
    >
      <div className="article-preview-header" style={headerStyle}>
        <button
          type="button"
          data-action="copy"
          onClick={onCopy}
          style={{
            ...buttonStyle,
            background: 'var(--accent)',
            color: '#fff',
            fontWeight: 600,
            fontSize: 13,
            borderRadius: 6,
            border: 'none',
          }}
        >
          {texts.copy}
        </button>
        <button type="button" data-action="downloadHtml" onClick={onDownload} style={buttonStyle}>
          {texts.downloadHtml}
        </button>
        <button
          type="button"
          data-action="reset"
          onClick={onReset}
          style={{
            ...buttonStyle,
            color: '#dc2626',
            border: '1px solid #ef444466',
            background: '#ef44440d',
          }}
        >
          {texts.reset}
        </button>
        {toast && (
          <span
            className="article-toast"
            data-error={toast.error}
            style={{
              fontSize: 12,
              color: toast.error ? '#ef4444' : '#059669',
              whiteSpace: 'normal',
              overflowWrap: 'anywhere',
              minWidth: 0,
            }}
          >
            {toast.message}
          </span>
        )}
        <span className="article-status" style={{ fontSize: 12, color: 'var(--text-muted)' }}>
          {status}
        </span>
        <span style={{ flex: 1 }} />
        <button
          type="button"
          data-action="collapse"
          title={texts.collapse}
          aria-label={texts.collapse}
          onClick={onCollapse}
          style={{ ...buttonStyle, border: 'none', background: 'transparent' }}
        >
          ✕
        </button>
      </div>
      <div
        className="article-preview-area"
        style={{
          position: 'relative',
          flex: 1,
          minHeight: 0,
          overflow: 'auto',
        }}
      >
        {[frames.shown, frames.next].map(
          (frame) =>
            frame && (
              <iframe
                key={frame.number}
                ref={frame === frames.shown ? shownRef : nextRef}
                title="preview"
                data-frame={frame === frames.shown ? 'shown' : 'next'}
                sandbox="allow-scripts"
                srcDoc={frame.text}
                // Both frames fill the area, the next one hidden: it is laid out at the size at
                // which it is shown.
                style={{
                  position: 'absolute',
                  top: 0,
                  left: 0,
                  display: 'block',
                  width: '100%',
                  height: '100%',
                  border: 'none',
                  background: '#fff',
                  visibility: frame === frames.shown ? 'visible' : 'hidden',
                }}
              />
            ),
        )}
      </div>
      {result && findings > 0 && (
        <ul
          className="article-findings"
          style={{
            maxHeight: 160,
            overflowY: 'auto',
            borderTop: '1px solid var(--border)',
            padding: 10,
            fontSize: 12,
            listStyle: 'none',
            flexShrink: 0,
          }}
        >
          {result.errors.map((text, i) => (
            <li key={`e${i}`} style={{ color: '#ef4444' }}>
              {`❌ ${text}`}
            </li>
          ))}
          {result.warnings.map((text, i) => (
            <li key={`w${i}`} style={{ color: '#f59e0b' }}>
              {`⚠️ ${text}`}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
});
