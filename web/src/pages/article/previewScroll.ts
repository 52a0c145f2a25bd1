// The preview frame's reading position across renders. The frame is sandboxed without
// same-origin access, so a small script of the app (public/preview-scroll.js) runs inside it:
// it restores the position handed over in its data attribute and reports every new one by a
// message holding only a number. Once the frame has parsed its document it reports the
// document's number, also by a message holding only that.

export const PREVIEW_SCROLL_SCRIPT = '/preview-scroll.js';

/**
 * The preview document with the scroll keeper, which starts the frame at `scrollTop` and reports
 * `documentNumber` once the document is parsed, and `before` ahead of it. The keeper is
 * deferred: the parser does not stop for it, so the frame lays out and draws its new document
 * once, after the whole of it is parsed and the position is taken up.
 */
export function withScrollKeeper(
  previewDocument: string,
  scrollTop: number,
  before = '',
  documentNumber = 0,
): string {
  const top = Number.isFinite(scrollTop) ? Math.max(0, Math.round(scrollTop)) : 0;
  const number = Number.isSafeInteger(documentNumber) ? Math.max(0, documentNumber) : 0;
  const tag =
    `${before}<script src="${PREVIEW_SCROLL_SCRIPT}" defer data-scroll-top="${top}"` +
    ` data-document="${number}"></script>`;
  const end = lastBodyEnd(previewDocument);
  if (end < 0) return previewDocument + tag;
  return previewDocument.slice(0, end) + tag + previewDocument.slice(end);
}

const BODY_END = '</body>';

/** Where the last closing body tag of any case starts, or -1; no copy of the document. */
function lastBodyEnd(text: string): number {
  let at = text.lastIndexOf('</');
  while (at >= 0) {
    if (text.slice(at, at + BODY_END.length).toLowerCase() === BODY_END) return at;
    at = at === 0 ? -1 : text.lastIndexOf('</', at - 1);
  }
  return -1;
}

/** The position a message of the frame reports, or null when it is not such a message. */
export function reportedScrollTop(data: unknown): number | null {
  if (typeof data !== 'object' || data === null) return null;
  const top = (data as { previewScrollTop?: unknown }).previewScrollTop;
  return typeof top === 'number' && Number.isFinite(top) && top >= 0 ? top : null;
}

/** The document number a message of the frame reports as parsed, or null when it is not one. */
export function reportedDocument(data: unknown): number | null {
  if (typeof data !== 'object' || data === null) return null;
  const number = (data as { previewDocument?: unknown }).previewDocument;
  return typeof number === 'number' && Number.isSafeInteger(number) && number >= 0 ? number : null;
}
