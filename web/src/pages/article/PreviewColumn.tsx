import {
  memo,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
} from 'react';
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

type Handed = { document: string; number: number };

/**
 * The document the frame shows, with its number: the newest preview document, taken up at the
 * writer's next pause that is long enough for it (see previewHandover). `onParsed` takes the
 * number the frame reports once it has parsed a document.
 */
function useHandedDocument(previewDocument: string): [Handed, (number: number) => void] {
  // Every document, the first too, goes through the handover, which numbers it; layout effects,
  // so that the first document is in the frame when the column is first drawn.
  const [shown, setShown] = useState<Handed>({ document: '', number: 0 });
  const handover = useRef<PreviewHandover | null>(null);
  const cancelDrawnWait = useRef<(() => void) | null>(null);
  useLayoutEffect(() => {
    const own = createPreviewHandover(pageClock, (document, number) =>
      setShown({ document, number }),
    );
    handover.current = own;
    const onInput = () => own.input();
    window.addEventListener('keydown', onInput, true);
    window.addEventListener('input', onInput, true);
    return () => {
      window.removeEventListener('keydown', onInput, true);
      window.removeEventListener('input', onInput, true);
      cancelDrawnWait.current?.();
      own.dispose();
      handover.current = null;
    };
  }, []);
  useLayoutEffect(() => {
    handover.current?.offer(previewDocument);
  }, [previewDocument]);
  const onParsed = (number: number) => {
    cancelDrawnWait.current?.();
    cancelDrawnWait.current = afterDocumentDrawn(() => {
      markRender(RENDER_MARKS.drawn);
      handover.current?.drawn(number);
    });
  };
  return [shown, onParsed];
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
  const [handed, onParsed] = useHandedDocument(previewDocument);
  // The reading position that the frame reported last; each new document starts there. Only the
  // frame's own messages count: any other window may post to this one.
  const frameRef = useRef<HTMLIFrameElement>(null);
  const scrollTop = useRef(0);
  const parsed = useRef(onParsed);
  parsed.current = onParsed;
  useEffect(() => {
    const onMessage = (event: MessageEvent) => {
      if (!frameRef.current || event.source !== frameRef.current.contentWindow) return;
      const top = reportedScrollTop(event.data);
      if (top !== null) scrollTop.current = top;
      const number = reportedDocument(event.data);
      if (number !== null) parsed.current(number);
    };
    window.addEventListener('message', onMessage);
    return () => window.removeEventListener('message', onMessage);
  }, []);
  const frameText = useMemo(
    () =>
      handed.document === ''
        ? ''
        : frameDocument(handed.document, scrollTop.current, handed.number),
    [handed],
  );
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
          flex: 1,
          minHeight: 0,
          overflow: 'auto',
          display: 'flex',
          flexDirection: 'column',
        }}
      >
        {frameText !== '' && (
          <iframe
            ref={frameRef}
            title="preview"
            sandbox="allow-scripts"
            srcDoc={frameText}
            // Flexed to the area's height, not sized by a percentage of it: inside the contained
            // column the web view could leave such a frame at its default 150 px.
            style={{
              display: 'block',
              flex: '1 1 0',
              minHeight: 0,
              width: '100%',
              border: 'none',
              background: '#fff',
            }}
          />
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
