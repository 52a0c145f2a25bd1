// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { bmp, gif, ico, jpegBehindComments } from '../testing/imageFiles';
import { declaredFileSize, declaredPixelSize } from './imageHeader';

// Headers of real files, as their formats lay them out.
const bytes = (...parts: (number[] | string)[]) =>
  new Uint8Array(
    parts.flatMap((p) => (typeof p === 'string' ? [...p].map((c) => c.charCodeAt(0)) : p)),
  );
const be32 = (n: number) => [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
const le16 = (n: number) => [n & 255, n >>> 8];
const le24 = (n: number) => [n & 255, (n >>> 8) & 255, n >>> 16];
const png = (w: number, h: number) =>
  bytes([0x89], 'PNG\r\n\x1a\n', be32(13), 'IHDR', be32(w), be32(h), [8, 6, 0, 0, 0]);
const jpeg = (w: number, h: number, app = 20) =>
  bytes(
    [0xff, 0xd8],
    [0xff, 0xe1, (app + 2) >> 8, (app + 2) & 255],
    new Array(app).fill(0),
    [0xff, 0xc4, 0, 4, 0, 0],
    [0xff, 0xc2, 0, 11, 8],
    [h >> 8, h & 255, w >> 8, w & 255],
    [3, 1, 0x22, 0],
  );
const riff = (chunk: string, body: number[]) =>
  bytes('RIFF', [0, 0, 0, 0], 'WEBP', chunk, [0, 0, 0, 0], body);

describe('declared pixel size', () => {
  it.each([
    ['a PNG', png(4000, 3000), { width: 4000, height: 3000 }],
    ['a huge PNG', png(30000, 30000), { width: 30000, height: 30000 }],
    [
      'a progressive JPEG behind metadata and a table',
      jpeg(6000, 4000, 3000),
      { width: 6000, height: 4000 },
    ],
    [
      'a lossy WebP',
      riff('VP8 ', [0, 0, 0, 0x9d, 0x01, 0x2a, ...le16(1920), ...le16(1080)]),
      { width: 1920, height: 1080 },
    ],
    [
      'a lossless WebP',
      riff('VP8L', [
        0x2f,
        ...[799 & 0xff, (799 >> 8) | ((599 & 0x3) << 6), (599 >> 2) & 0xff, (599 >> 10) & 0xf],
      ]),
      { width: 800, height: 600 },
    ],
    [
      'an extended WebP',
      riff('VP8X', [0, 0, 0, 0, ...le24(9999), ...le24(4999)]),
      { width: 10000, height: 5000 },
    ],
    [
      'a GIF',
      bytes('GIF89a', le16(16000), le16(9000), new Array(30).fill(0)),
      { width: 16000, height: 9000 },
    ],
    ['an old GIF', bytes('GIF87a', le16(1), le16(2), [0]), { width: 1, height: 2 }],
    ['a GIF cut before its size', bytes('GIF89a', [10, 0, 10]), null],
    ['a PNG cut before its size', png(10, 10).slice(0, 20), null],
    ['a JPEG cut before its frame header', jpeg(10, 10, 3000).slice(0, 1000), null],
    ['a JPEG with a broken marker', bytes([0xff, 0xd8, 0xff, 0xe0, 0, 1, 0, 0, 0, 0]), null],
    ['nothing', new Uint8Array(0), null],
  ])('%s', (_name, head, size) => expect(declaredPixelSize(head)).toEqual(size));
});

describe('sizes that lie behind the first bytes or in the content', () => {
  const screen = { width: 1, height: 1 };
  it.each([
    [
      'a JPEG frame header behind 640 KiB of comments',
      jpegBehindComments(65000, 65000, 10),
      { width: 65000, height: 65000 },
    ],
    [
      'a GIF frame larger than its 1 x 1 screen',
      gif(1, 1, [{ width: 65535, height: 65535 }]),
      { width: 65535, height: 65535 },
    ],
    [
      'a later GIF frame placed beyond the screen',
      gif(100, 80, [
        { width: 100, height: 80 },
        { left: 90, top: 70, width: 20, height: 40 },
      ]),
      { width: 110, height: 110 },
    ],
    [
      'a GIF frame after 100 KiB of extension data',
      gif(1, 1, [{ width: 9000, height: 2 }], 100 * 1024),
      { width: 9000, height: 2 },
    ],
    ['a GIF without frames', gif(640, 480), { width: 640, height: 480 }],
    [
      'a GIF cut inside its frame data: the frames before count',
      gif(1, 1, [{ width: 300, height: 200 }]).slice(0, -3),
      { width: 300, height: 200 },
    ],
    [
      'a GIF cut inside a frame descriptor',
      gif(1, 1, [{ width: 300, height: 200 }]).slice(0, 25),
      screen,
    ],
    ['bitmap content', bmp(65000, 65000), null],
    ['icon content', ico(), null],
    ['a JPEG cut in its frame marker', jpegBehindComments(10, 10, 0).slice(0, 4), null],
  ])('%s', async (_name, content, size) => {
    expect(declaredPixelSize(content)).toEqual(size);
    // The same from a file, read in pieces: the size is found wherever it lies.
    expect(await declaredFileSize(new Blob([content]))).toEqual(size);
  });
});
