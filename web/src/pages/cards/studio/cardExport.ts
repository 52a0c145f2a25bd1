// The PNG export of one card: its registered frame rendered at the canvas size with the
// stage's scale and dimming taken off, handed to the web view as a download.
import { toPng } from 'html-to-image';

/**
 * Runs `capture` once every picture of the frame is loaded and decoded, with each picture marked
 * for decoding as it is drawn. The capture draws a copy of the frame inside an SVG image, and
 * WebKit decodes a large picture there after the drawing unless it is told otherwise: the first
 * export of a fresh picture came out without it.
 */
async function withPicturesDrawn<T>(element: HTMLElement, capture: () => Promise<T>): Promise<T> {
  const pictures = [...element.querySelectorAll('img')];
  // A picture that cannot be decoded is drawn as the stage shows it: not at all.
  await Promise.all(pictures.map((picture) => picture.decode().catch(() => undefined)));
  const modes = pictures.map((picture) => picture.getAttribute('decoding'));
  for (const picture of pictures) picture.setAttribute('decoding', 'sync');
  try {
    return await capture();
  } finally {
    pictures.forEach((picture, at) => {
      const mode = modes[at];
      if (mode === null) picture.removeAttribute('decoding');
      else picture.setAttribute('decoding', mode);
    });
  }
}

/** The frame as a PNG data URL of exactly width × height pixels, at full size and opacity. */
export function renderCardPng(
  element: HTMLElement,
  width: number,
  height: number,
): Promise<string> {
  return withPicturesDrawn(element, () =>
    toPng(element, {
      cacheBust: true,
      pixelRatio: 1,
      width,
      height,
      style: { transform: 'none', transformOrigin: 'top left', opacity: '1' },
    }),
  );
}

/** Activates a link with the download name; the web view (or the shell) stores the file. */
export function downloadDataUrl(name: string, url: string): void {
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
}
