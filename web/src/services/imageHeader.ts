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
const u32le = (b: Uint8Array, at: number) => u24le(b, at) + b[at + 3] * 0x1000000;
const u32be = (b: Uint8Array, at: number) =>
  ((b[at] << 24) >>> 0) + (b[at + 1] << 16) + (b[at + 2] << 8) + b[at + 3];
const ascii = (b: Uint8Array, at: number, text: string) =>
  [...text].every((ch, i) => b[at + i] === ch.charCodeAt(0));

// The header chunk comes first and holds 13 bytes; a decoder refuses anything else.
function pngSize(b: Uint8Array): Reading {
  if (b.length < 24) return SHORT;
  if (u32be(b, 8) !== 13 || !ascii(b, 12, 'IHDR')) return null;
  return { width: u32be(b, 16), height: u32be(b, 20) };
}

// Start-of-frame markers: C0–CF but DHT (C4), JPG (C8) and DAC (CC).
const isStartOfFrame = (marker: number) =>
  marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;

// The segments a decoder passes over by their length before the frame header: APP0–APP15,
// comments and the tables (DQT, DHT, DAC, DRI).
const isSkippedSegment = (marker: number) =>
  (marker >= 0xe0 && marker <= 0xef) ||
  marker === 0xfe ||
  marker === 0xdb ||
  marker === 0xc4 ||
  marker === 0xcc ||
  marker === 0xdd;

/**
 * Walks the segments by their lengths up to the frame header, however much metadata is before
 * it. Only a walk that a decoder takes step for step is followed: a byte other than a marker
 * where one is due (a decoder scans on for the next marker, so this walk would read another
 * segment than it), a stuffed zero, a restart, or any other marker than those above answer
 * that the size is unknown. Fill bytes before a marker are passed over as a decoder does.
 */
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
    if (!isStartOfFrame(marker) && !isSkippedSegment(marker)) return null;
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

// The first chunk is the image: a lossy or lossless bitstream, or the extended header whose
// canvas holds every frame. Any other first chunk is refused.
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
    if (u32le(b, 16) !== 10) return null; // the header's own 10 bytes
    return { width: u24le(b, 24) + 1, height: u24le(b, 27) + 1 };
  }
  return null;
}

// Application extensions whose sub-blocks a decoder reads at least three bytes of.
const LOOP_EXTENSIONS = ['NETSCAPE2.0', 'ANIMEXTS1.0'];

/**
 * The logical screen grown to hold every frame: a frame may declare more than the screen, and
 * decoders make room for it. The walk follows the blocks as a decoder does and answers only
 * where it ends at the trailer or inside a frame (a file cut in its frame data shows the frames
 * before). Anything it cannot follow step for step answers that the size is unknown: a graphic
 * control extension whose length is not 4 (a decoder reads four bytes whatever it says), a loop
 * extension's sub-block of 1 or 2 bytes (a decoder reads three), a byte that starts no block,
 * or bytes that end elsewhere. `complete` tells whether `b` is the whole file.
 */
function gifSize(b: Uint8Array, complete: boolean): Reading {
  const cut = complete ? null : SHORT;
  if (b.length < 13) return cut;
  let width = u16le(b, 6);
  let height = u16le(b, 8);
  let frames = 0;
  const colorTable = (flags: number) => (flags & 0x80 ? 3 << ((flags & 7) + 1) : 0);
  let at = 13 + colorTable(b[10]);
  // Data sub-blocks: a length byte and that many bytes, up to a length of 0. `shortest`
  // refuses a sub-block a decoder would read more of than its length says.
  const skipSubBlocks = (from: number, shortest = 0): number | null => {
    let next = from;
    while (next < b.length && b[next] !== 0) {
      if (b[next] < shortest) return null;
      next += 1 + b[next];
    }
    return next + 1;
  };
  for (;;) {
    if (at >= b.length) return complete && frames > 0 ? { width, height } : cut;
    const block = b[at];
    let next: number | null;
    if (block === 0x3b) {
      return { width, height }; // the trailer
    } else if (block === 0x21) {
      if (at + 3 > b.length) return cut;
      const label = b[at + 1];
      const length = b[at + 2];
      if (label === 0xf9 && length !== 4) return null;
      let shortest = 0;
      if (label === 0xff && length === 11) {
        if (at + 14 > b.length) return cut;
        if (LOOP_EXTENSIONS.some((name) => ascii(b, at + 3, name))) shortest = 3;
        next = skipSubBlocks(at + 14, shortest);
      } else {
        next = skipSubBlocks(at + 2); // introducer, label
      }
      if (next === null) return null;
      if (next > b.length) return cut; // cut inside an extension
    } else if (block === 0x2c) {
      if (at + 10 > b.length) return cut;
      width = Math.max(width, u16le(b, at + 1) + u16le(b, at + 5));
      height = Math.max(height, u16le(b, at + 3) + u16le(b, at + 7));
      frames += 1;
      next = skipSubBlocks(at + 10 + colorTable(b[at + 9]) + 1); // descriptor, table, code size
      if (next === null || next > b.length) return complete ? { width, height } : SHORT;
    } else {
      return null; // no block starts here: this walk and a decoder's have parted
    }
    at = next;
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
