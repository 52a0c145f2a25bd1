// The PNG export of one card: its registered frame rendered at the canvas size with the
// stage's scale and dimming taken off, handed to the web view as a download.
import { toPng } from 'html-to-image';

/** The frame as a PNG data URL of exactly width × height pixels, at full size and opacity. */
export function renderCardPng(
  element: HTMLElement,
  width: number,
  height: number,
): Promise<string> {
  return toPng(element, {
    cacheBust: true,
    pixelRatio: 1,
    width,
    height,
    style: { transform: 'none', transformOrigin: 'top left', opacity: '1' },
  });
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
