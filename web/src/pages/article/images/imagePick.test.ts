import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../../../testing/fakeBridge';
import { chooseImageFile } from './imagePick';

let bridge: FakeBridge | undefined;
afterEach(() => {
  bridge?.uninstall();
  bridge = undefined;
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

function chooserInput(): HTMLInputElement {
  const input = document.querySelector<HTMLInputElement>('input[type=file]');
  if (!input) throw new Error('no file input');
  return input;
}

// The browser fallback's wait after the focus comes back is one second.
const pause = (ms: number) => new Promise((resolve) => window.setTimeout(resolve, ms));

function choose(input: HTMLInputElement, file: File) {
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  input.dispatchEvent(new Event('change'));
}

describe('the image chooser', () => {
  const picture = new File(['png'], 'a.png', { type: 'image/png' });

  it.each([
    ['the desktop web view', true],
    ['a browser', false],
  ])('in %s gives the chosen file and nothing after a cancel', async (_name, desktop) => {
    if (desktop) bridge = installFakeBridge();
    vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(() => {});
    const chosen = chooseImageFile();
    choose(chooserInput(), picture);
    expect((await chosen).file).toBe(picture);
    document.body.innerHTML = '';
    const cancelled = chooseImageFile();
    chooserInput().dispatchEvent(new Event('cancel'));
    expect((await cancelled).file).toBeNull();
  });

  // The desktop web view reports a dismissed chooser itself: the window's focus coming back
  // (the user switched windows while the chooser was open) does not count as a cancel.
  it('in the desktop web view keeps a file chosen after the window regained the focus', async () => {
    bridge = installFakeBridge();
    vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(() => {});
    const chosen = chooseImageFile();
    window.dispatchEvent(new Event('focus'));
    await pause(1200);
    choose(chooserInput(), picture);
    expect((await chosen).file).toBe(picture);
  });

  it('in a browser counts the focus coming back without a choice as a cancel', async () => {
    vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(() => {});
    const chosen = chooseImageFile();
    window.dispatchEvent(new Event('focus'));
    await pause(1200);
    expect((await chosen).file).toBeNull();
  });
});
