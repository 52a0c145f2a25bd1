// The pixel size that a PNG, JPEG, GIF or WebP file declares, read before anything is decoded,
// so that a picture too large to decode is refused first. The format is the content's own
// signature, whatever the file is named.

export interface PixelSize {
  width: number;
  height: number;
}

/** The bytes ended before the size: more of the file is needed. */
const SHORT = 'short';
type Reading = PixelSize | null | typeof SHORT;

const u16be = (b: Uint8Array, at: number) => (b[at] << 8) | b[at + 1];
const u16le = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8);
const u24le = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
const u32be = (b: Uint8Array, at: number) =>
  ((b[at] << 24) >>> 0) + (b[at + 1] << 16) + (b[at + 2] << 8) + b[at + 3];
const ascii = (b: Uint8Array, at: number, text: string) =>
  [...text].every((ch, i) => b[at + i] === ch.charCodeAt(0));

function pngSize(b: Uint8Array): Reading {
  if (b.length < 24) return SHORT;
  if (!ascii(b, 12, 'IHDR')) return null;
  return { width: u32be(b, 16), height: u32be(b, 20) };
}

// Start-of-frame markers: C0–CF but DHT (C4), JPG (C8) and DAC (CC).
const isStartOfFrame = (marker: number) =>
  marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;

// Walks the segments by their lengths up to the frame header, however much metadata is before it.
function jpegSize(b: Uint8Array): Reading {
  let at = 2;
  for (;;) {
    if (at + 2 > b.length) return SHORT;
    if (b[at] !== 0xff) return null;
    const marker = b[at + 1];
    if (marker === 0xff) {
      at += 1; // fill byte
      continue;
    }
    if (marker === 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker === 0x01) {
      at += 2; // markers without a length
      continue;
    }
    if (marker === 0xd9 || marker === 0xda) return null; // end of image, start of scan
    if (at + 4 > b.length) return SHORT;
    const length = u16be(b, at + 2);
    if (length < 2) return null;
    if (isStartOfFrame(marker)) {
      if (at + 9 > b.length) return SHORT;
      return { width: u16be(b, at + 7), height: u16be(b, at + 5) };
    }
    at += 2 + length;
  }
}

function webpSize(b: Uint8Array): Reading {
  if (b.length < 16) return SHORT;
  if (ascii(b, 12, 'VP8 ')) {
    if (b.length < 30) return SHORT;
    // Key frame: three tag bytes, the start code 9D 01 2A, then two 14-bit sizes.
    if (b[23] !== 0x9d || b[24] !== 0x01 || b[25] !== 0x2a) return null;
    return { width: u16le(b, 26) & 0x3fff, height: u16le(b, 28) & 0x3fff };
  }
  if (ascii(b, 12, 'VP8L')) {
    if (b.length < 25) return SHORT;
    if (b[20] !== 0x2f) return null;
    const bits = b[21] | (b[22] << 8) | (b[23] << 16) | (b[24] << 24);
    return { width: (bits & 0x3fff) + 1, height: ((bits >>> 14) & 0x3fff) + 1 };
  }
  if (ascii(b, 12, 'VP8X')) {
    if (b.length < 30) return SHORT;
    return { width: u24le(b, 24) + 1, height: u24le(b, 27) + 1 };
  }
  return null;
}

/**
 * The logical screen grown to hold every frame: a frame may declare more than the screen, and
 * decoders make room for it. Where the blocks end, are cut or break off, the frames before
 * count, as decoders show them; `complete` tells whether `b` is the whole file.
 */
function gifSize(b: Uint8Array, complete: boolean): Reading {
  if (b.length < 10) return complete ? null : SHORT;
  let width = u16le(b, 6);
  let height = u16le(b, 8);
  const end = () => (complete ? { width, height } : SHORT);
  if (b.length < 13) return end();
  const colorTable = (flags: number) => (flags & 0x80 ? 3 << ((flags & 7) + 1) : 0);
  let at = 13 + colorTable(b[10]);
  // Data sub-blocks: a length byte and that many bytes, up to a length of 0.
  const skipSubBlocks = (from: number): number => {
    let next = from;
    while (next < b.length && b[next] !== 0) next += 1 + b[next];
    return next + 1;
  };
  for (;;) {
    if (at >= b.length) return end();
    const block = b[at];
    if (block === 0x21) {
      at = skipSubBlocks(at + 2); // introducer, label
    } else if (block === 0x2c) {
      if (at + 10 > b.length) return end();
      width = Math.max(width, u16le(b, at + 1) + u16le(b, at + 5));
      height = Math.max(height, u16le(b, at + 3) + u16le(b, at + 7));
      at = skipSubBlocks(at + 10 + colorTable(b[at + 9]) + 1); // descriptor, table, code size
    } else {
      return { width, height }; // the trailer, or bytes that end the picture for a decoder
    }
    if (at > b.length) return end();
  }
}

function readSize(b: Uint8Array, complete: boolean): Reading {
  let reading: Reading = null;
  if (b.length >= 8 && b[0] === 0x89 && ascii(b, 1, 'PNG\r\n\x1a\n')) reading = pngSize(b);
  else if (b.length >= 3 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff) reading = jpegSize(b);
  else if (b.length >= 6 && (ascii(b, 0, 'GIF87a') || ascii(b, 0, 'GIF89a')))
    reading = gifSize(b, complete);
  else if (b.length >= 12 && ascii(b, 0, 'RIFF') && ascii(b, 8, 'WEBP')) reading = webpSize(b);
  return reading === SHORT && complete ? null : reading;
}

/**
 * The pixel size the bytes of a whole file declare, or null when they are not a PNG, JPEG,
 * GIF or WebP file whose size can be read.
 */
export function declaredPixelSize(file: Uint8Array): PixelSize | null {
  return readSize(file, true) as PixelSize | null;
}

/** Enough of a file for nearly every header; the rest is read only when the size lies beyond. */
const HEAD_BYTES = 64 * 1024;

function readBytes(blob: Blob): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
    reader.onerror = () => reject(new Error('读取图片失败'));
    reader.readAsArrayBuffer(blob);
  });
}

/**
 * The pixel size that a file declares (see declaredPixelSize). A size behind its first bytes
 * (a JPEG frame header after large metadata, a later GIF frame) is read from the whole file,
 * so callers bound the file's size first.
 */
export async function declaredFileSize(file: Blob): Promise<PixelSize | null> {
  const head = await readBytes(file.slice(0, HEAD_BYTES));
  const reading = readSize(head, head.length >= file.size);
  if (reading !== SHORT) return reading;
  return declaredPixelSize(await readBytes(file));
}
