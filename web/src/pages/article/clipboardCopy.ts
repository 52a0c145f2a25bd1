// Copying the article HTML with an HTML and a plain-text item. The HTML is never parsed into
// the page's own document: the plain text comes from an inert parsed document.
import { invokeCommand, isDesktop } from '../../bridge/commands';

export const RICH_CLIPBOARD_UNAVAILABLE = 'Rich clipboard API unavailable';

/** The text content of article HTML, from a document that runs nothing and loads nothing. */
export function plainTextOf(html: string): string {
  return new DOMParser().parseFromString(html, 'text/html').body.textContent ?? '';
}

/**
 * The typed clipboard write. In the desktop shell the web view's own write would rewrite the
 * HTML (colours as rgb(), added styles), so the shell writes both items itself.
 */
async function richCopy(html: string, plain: string): Promise<void> {
  if (isDesktop()) {
    await invokeCommand('write_article_clipboard', { html, text: plain });
    return;
  }
  if (typeof ClipboardItem === 'undefined' || typeof navigator.clipboard?.write !== 'function') {
    throw new Error(RICH_CLIPBOARD_UNAVAILABLE);
  }
  await navigator.clipboard.write([
    new ClipboardItem({
      'text/html': new Blob([html], { type: 'text/html' }),
      'text/plain': new Blob([plain], { type: 'text/plain' }),
    }),
  ]);
}

/**
 * The web view's copy command over an out-of-sight editable element holding the plain text;
 * the copy event then replaces the copied data by the HTML and plain-text items.
 */
function commandCopy(html: string, plain: string): boolean {
  const holder = document.createElement('div');
  holder.contentEditable = 'true';
  holder.textContent = plain || ' ';
  Object.assign(holder.style, { position: 'fixed', left: '-99999px', top: '0' });
  const onCopy = (event: ClipboardEvent) => {
    if (!event.clipboardData) return;
    event.clipboardData.setData('text/html', html);
    event.clipboardData.setData('text/plain', plain);
    event.preventDefault();
  };
  document.body.appendChild(holder);
  document.addEventListener('copy', onCopy, true);
  const selection = window.getSelection();
  try {
    const range = document.createRange();
    range.selectNodeContents(holder);
    selection?.removeAllRanges();
    selection?.addRange(range);
    return document.execCommand('copy');
  } finally {
    document.removeEventListener('copy', onCopy, true);
    selection?.removeAllRanges();
    holder.remove();
  }
}

/** Puts the article on the clipboard; rejects with the failure of the rich copy when both fail. */
export async function copyArticleHtml(html: string): Promise<void> {
  const plain = plainTextOf(html);
  try {
    await richCopy(html, plain);
  } catch (richFailure) {
    if (!commandCopy(html, plain)) throw richFailure;
  }
}
