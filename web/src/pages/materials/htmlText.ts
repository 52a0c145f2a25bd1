// HTML fragments of the reading service reduced to plain text, parsed where nothing loads or runs.

let inertDocument: Document | null = null;

/** A document without a browsing context: parsing in it loads nothing and runs no script. */
function inert(): Document {
  inertDocument ??= document.implementation.createHTMLDocument('');
  return inertDocument;
}

/** The text content of an HTML fragment, line ends made LF, blank runs cut to one, trimmed. */
export function htmlToText(html: string): string {
  if (html === '') return '';
  const holder = inert().createElement('template');
  holder.innerHTML = html;
  const text = holder.content.textContent ?? '';
  return text
    .replace(/\r\n?/g, '\n')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}
