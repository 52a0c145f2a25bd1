// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  bmp,
  controlExtension,
  gif as gifBytes,
  ico,
  jpegBehindComments,
  jpegWithDecoy,
} from '../../../testing/imageFiles';
import { installFakeBridge, type FakeBridge } from '../../../testing/fakeBridge';
import { chooseImageFile, prepareArticleImage } from './imagePick';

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

  // The browser fallback waits one second after the focus comes back; the clock is the test's.
  describe('with the focus coming back', () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    // The desktop web view reports a dismissed chooser itself: the window's focus coming back
    // (the user switched windows while the chooser was open) does not count as a cancel.
    it('in the desktop web view keeps a file chosen long after', async () => {
      bridge = installFakeBridge();
      vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(() => {});
      const chosen = chooseImageFile();
      window.dispatchEvent(new Event('focus'));
      vi.advanceTimersByTime(60_000);
      choose(chooserInput(), picture);
      expect((await chosen).file).toBe(picture);
    });

    it('in a browser takes a choice that arrives within the second after it', async () => {
      vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(() => {});
      const chosen = chooseImageFile();
      window.dispatchEvent(new Event('focus'));
      vi.advanceTimersByTime(900);
      choose(chooserInput(), picture);
      vi.runAllTimers();
      expect((await chosen).file).toBe(picture);
    });

    it('in a browser counts the focus coming back without a choice as a cancel', async () => {
      vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(() => {});
      const chosen = chooseImageFile();
      window.dispatchEvent(new Event('focus'));
      vi.advanceTimersByTime(1000);
      expect((await chosen).file).toBeNull();
    });
  });
});

describe('preparing a picked image', () => {
  const be32 = (n: number) => [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
  const png = (w: number, h: number) =>
    new File(
      [
        new Uint8Array([
          0x89,
          80,
          78,
          71,
          13,
          10,
          26,
          10,
          0,
          0,
          0,
          13,
          73,
          72,
          68,
          82,
          ...be32(w),
          ...be32(h),
          8,
          6,
          0,
          0,
          0,
        ]),
      ],
      'big.png',
      { type: 'image/png' },
    );
  const gif = (w: number, h: number) => new File([gifBytes(w, h)], 'a.gif', { type: 'image/gif' });

  function stubDecoder(width: number, height: number) {
    const decode = vi.fn(async () => ({ width, height, close: () => {} }));
    vi.stubGlobal('createImageBitmap', decode);
    return decode;
  }
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    [
      'a PNG wider than the side limit',
      png(16000, 16000),
      '图片尺寸为 16000×16000px，单边不能超过 8192px',
    ],
    [
      'a GIF over the pixel limit',
      gif(8000, 8000),
      '图片尺寸为 8000×8000px，总像素不能超过 4000 万',
    ],
  ])('refuses %s from its header without decoding it', async (_name, file, message) => {
    const decode = stubDecoder(10, 10);
    await expect(prepareArticleImage(file)).rejects.toThrow(message);
    expect(decode).not.toHaveBeenCalled();
  });

  // Files whose size hides from a short read of their start, or whose content is not what
  // their name says: none of them reaches the decoder.
  it.each([
    [
      'a JPEG whose frame header is behind 640 KiB of comments',
      new File([jpegBehindComments(65000, 65000, 10)], 'deep.jpg', { type: 'image/jpeg' }),
      '图片尺寸为 65000×65000px，单边不能超过 8192px',
    ],
    [
      'bitmap content in a file named .png',
      new File([bmp(65000, 65000)], 'a.png', { type: 'image/png' }),
      '图片无法解码，文件格式可能不正确或文件已损坏',
    ],
    [
      'icon content in a file named .png',
      new File([ico()], 'b.png', { type: 'image/png' }),
      '图片无法解码，文件格式可能不正确或文件已损坏',
    ],
    [
      'a GIF whose 1 x 1 screen holds a 65535 x 65535 frame',
      new File([gifBytes(1, 1, [{ width: 65535, height: 65535 }])], 'c.gif', {
        type: 'image/gif',
      }),
      '图片尺寸为 65535×65535px，单边不能超过 8192px',
    ],
    // Headers that a decoder reads otherwise than the reader would: not decoded at all.
    [
      'a JPEG with a stuffed zero before a 1 x 1 decoy and a 20000 x 20000 frame',
      new File([jpegWithDecoy(20000, 20000, true)], 'd.jpg', { type: 'image/jpeg' }),
      '图片无法解码，文件格式可能不正确或文件已损坏',
    ],
    [
      'a GIF whose control extension says 0 bytes before a 20000 x 20000 frame',
      new File(
        [gifBytes(1, 1, [{ width: 20000, height: 20000 }], 0, controlExtension(0))],
        'e.gif',
        { type: 'image/gif' },
      ),
      '图片无法解码，文件格式可能不正确或文件已损坏',
    ],
  ])('refuses %s before decoding it', async (_name, file, message) => {
    const decode = stubDecoder(10, 10);
    await expect(prepareArticleImage(file)).rejects.toThrow(message);
    expect(decode).not.toHaveBeenCalled();
  });

  it('decodes a picture whose header declares a size within the limits', async () => {
    const decode = stubDecoder(640, 480);
    const dataUrl = await prepareArticleImage(gif(640, 480));
    expect(decode).toHaveBeenCalledTimes(1);
    expect(dataUrl.startsWith('data:image/gif;base64,')).toBe(true);
  });
});
