// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { bmp, gif, ico, jpegBehindComments, png } from '../../../testing/imageFiles';
import { downscaleCardImage } from './pictureImage';
import { NO_CANVAS, TOO_MANY_PIXELS, UNREADABLE_IMAGE } from './pictureRules';

function stubDecoder() {
  const decode = vi.fn(async () => ({ width: 10, height: 10, close: () => {} }));
  vi.stubGlobal('createImageBitmap', decode);
  return decode;
}

describe('an uploaded card picture', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  // Each is refused from what its bytes declare; none reaches the decoder.
  it.each([
    [
      'a JPEG whose frame header is behind 640 KiB of comments',
      new File([jpegBehindComments(65000, 65000, 10)], 'deep.jpg', { type: 'image/jpeg' }),
      TOO_MANY_PIXELS,
    ],
    [
      'bitmap content in a file named .png',
      new File([bmp(100, 100)], 'a.png', { type: 'image/png' }),
      UNREADABLE_IMAGE,
    ],
    [
      'icon content in a file named .png',
      new File([ico()], 'b.png', { type: 'image/png' }),
      UNREADABLE_IMAGE,
    ],
    [
      'GIF content named .png whose 1 x 1 screen holds a 65535 x 65535 frame',
      new File([gif(1, 1, [{ width: 65535, height: 65535 }])], 'c.png', { type: 'image/png' }),
      TOO_MANY_PIXELS,
    ],
    [
      'a PNG declaring 0 x 0',
      new File([png(0, 0)], 'd.png', { type: 'image/png' }),
      TOO_MANY_PIXELS,
    ],
  ])('refuses %s before decoding it', async (_name, file, message) => {
    const decode = stubDecoder();
    await expect(downscaleCardImage(file)).rejects.toThrow(message);
    expect(decode).not.toHaveBeenCalled();
  });

  it('decodes a picture whose declared size is within the bound', async () => {
    const decode = stubDecoder();
    const file = new File([jpegBehindComments(1200, 800, 2)], 'ok.jpg', { type: 'image/jpeg' });
    // Without a drawing context the flow stops right after the decode.
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    await expect(downscaleCardImage(file)).rejects.toThrow(NO_CANVAS);
    expect(decode).toHaveBeenCalledWith(file);
  });
});
