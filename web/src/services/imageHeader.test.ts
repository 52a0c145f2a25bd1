// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import {
  bmp,
  bytes,
  controlExtension,
  gif,
  ico,
  jpegBehindComments,
  jpegWithDecoy,
} from '../testing/imageFiles';
import { declaredFileSize, declaredPixelSize } from './imageHeader';

// Headers of real files, as their formats lay them out.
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
  bytes('RIFF', [0, 0, 0, 0], 'WEBP', chunk, [body.length, 0, 0, 0], body);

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
      bytes('GIF89a', le16(16000), le16(9000), [0, 0, 0, 0x3b]),
      { width: 16000, height: 9000 },
    ],
    ['an old GIF', bytes('GIF87a', le16(1), le16(2), [0, 0, 0, 0x3b]), { width: 1, height: 2 }],
    ['a GIF screen followed by nothing', bytes('GIF89a', le16(1), le16(2), [0, 0, 0]), null],
    ['a GIF cut before its size', bytes('GIF89a', [10, 0, 10]), null],
    ['a PNG cut before its size', png(10, 10).slice(0, 20), null],
    ['a JPEG cut before its frame header', jpeg(10, 10, 3000).slice(0, 1000), null],
    ['a JPEG with a broken marker', bytes([0xff, 0xd8, 0xff, 0xe0, 0, 1, 0, 0, 0, 0]), null],
    ['nothing', new Uint8Array(0), null],
  ])('%s', (_name, head, size) => expect(declaredPixelSize(head)).toEqual(size));
});

describe('sizes that lie behind the first bytes or in the content', () => {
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
      null,
    ],
    [
      'a GIF cut after its frame, before the trailer',
      gif(1, 1, [{ width: 300, height: 200 }]).slice(0, -1),
      { width: 300, height: 200 },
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

// Where a decoder would walk the file otherwise than this reader, the reader answers that the
// size is unknown; files of the same shapes that follow the format give their size.
describe('files this reader cannot follow as a decoder does', () => {
  const large = { width: 20000, height: 20000 };
  const frame = [{ width: 20000, height: 20000 }];
  const loop = (subBlock: number[]) => [0x21, 0xff, 11, ...bytes('NETSCAPE2.0'), ...subBlock, 0];
  it.each([
    // A decoder takes FF 00 for stuffing and scans on to the APP1 marker: the walk must not
    // read it as a segment whose length lands on the decoy inside the APP1 data.
    ['a JPEG with a stuffed zero where a marker is due', jpegWithDecoy(20000, 20000, true), null],
    ['the same JPEG without the stuffed zero', jpegWithDecoy(20000, 20000, false), large],
    [
      'a JPEG with fill bytes before its markers',
      bytes([0xff, 0xd8, 0xff, 0xff], jpegBehindComments(20000, 20000, 1).slice(2)),
      large,
    ],
    [
      'a JPEG with a byte other than a marker between segments',
      bytes([0xff, 0xd8, 0x00], jpegBehindComments(20000, 20000, 1).slice(2)),
      null,
    ],
    [
      'a JPEG with a restart marker before its frame',
      bytes([0xff, 0xd8, 0xff, 0xd0], jpegBehindComments(20000, 20000, 0).slice(2)),
      null,
    ],
    [
      'a JPEG with a second start of image',
      bytes([0xff, 0xd8, 0xff, 0xd8], jpegBehindComments(20000, 20000, 0).slice(2)),
      null,
    ],
    [
      'a JPEG with a reserved marker before its frame',
      bytes([0xff, 0xd8, 0xff, 0x02, 0, 4, 0, 0], jpegBehindComments(20000, 20000, 0).slice(2)),
      null,
    ],
    // A decoder reads a graphic control extension's four bytes whatever its length byte says.
    [
      'a GIF whose control extension says 0 bytes before a 20000 x 20000 frame',
      gif(1, 1, frame, 0, controlExtension(0)),
      null,
    ],
    ['a GIF whose control extension says 2 bytes', gif(1, 1, frame, 0, controlExtension(2)), null],
    [
      'a GIF whose control extension holds its 4 bytes',
      gif(1, 1, frame, 0, controlExtension(4)),
      large,
    ],
    // A decoder reads at least three bytes of each sub-block of the loop extension.
    ['a GIF whose loop extension has a 1-byte sub-block', gif(1, 1, frame, 0, loop([1, 1])), null],
    [
      'a GIF whose loop extension has its 3-byte sub-block',
      gif(1, 1, frame, 0, loop([3, 1, 0, 0])),
      large,
    ],
    [
      'a GIF with a byte that starts no block',
      gif(1, 1, [{ width: 1, height: 1 }], 0, [0x00]),
      null,
    ],
    [
      'a PNG whose header chunk is not 13 bytes',
      bytes([0x89], 'PNG\r\n\x1a\n', be32(12), 'IHDR', be32(20000), be32(20000), [8, 6, 0, 0]),
      null,
    ],
    [
      'a PNG with another chunk before its header',
      bytes([0x89], 'PNG\r\n\x1a\n', be32(0), 'tEXt', [0, 0, 0, 0], png(1, 1).slice(8)),
      null,
    ],
    [
      'an extended WebP whose header is not 10 bytes',
      bytes('RIFF', [0, 0, 0, 0], 'WEBP', 'VP8X', [8, 0, 0, 0], [0, 0, 0, 0], le24(0), le24(0)),
      null,
    ],
    [
      'a WebP that starts with its alpha chunk',
      riff('ALPH', [0, 0, 0, 0x9d, 0x01, 0x2a, ...le16(1), ...le16(1)]),
      null,
    ],
  ])('%s', async (_name, content, size) => {
    expect(declaredPixelSize(content)).toEqual(size);
    expect(await declaredFileSize(new Blob([content]))).toEqual(size);
  });
});
