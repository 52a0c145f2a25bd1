// The document the preview frame loads: the preview document as the back end wrapped it, with
// the page's own additions before its end. Besides the scroll keeper, a text run without a break
// opportunity (a long link, a long word, long inline code) wraps at the frame's edge, as the
// article's reader sees it, instead of widening the whole page beyond the frame. The rule comes
// before any layout of the document: the frame first lays it out once it is parsed.
import { withScrollKeeper } from './previewScroll';

export const LONG_RUNS_WRAP = '<style>body{overflow-wrap:break-word}</style>';

/** The frame's document for `previewDocument`, starting at `scrollTop`, reporting `number`. */
export function frameDocument(previewDocument: string, scrollTop: number, number = 0): string {
  return withScrollKeeper(previewDocument, scrollTop, LONG_RUNS_WRAP, number);
}
