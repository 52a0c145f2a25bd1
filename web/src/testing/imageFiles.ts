// Picture files laid out byte by byte as their formats define them, for the header checks:
// well-formed headers and the hostile layouts that hide a size from a short read.

export const bytes = (...parts: (number[] | Uint8Array | string)[]) =>
  new Uint8Array(
    parts.flatMap((p) =>
      typeof p === 'string' ? [...p].map((c) => c.charCodeAt(0)) : Array.from(p),
    ),
  );
export const be16 = (n: number) => [(n >>> 8) & 255, n & 255];
export const be32 = (n: number) => [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
export const le16 = (n: number) => [n & 255, (n >>> 8) & 255];
export const le32 = (n: number) => [n & 255, (n >>> 8) & 255, (n >>> 16) & 255, n >>> 24];

export const png = (w: number, h: number) =>
  bytes([0x89], 'PNG\r\n\x1a\n', be32(13), 'IHDR', be32(w), be32(h), [8, 6, 0, 0, 0]);

/** A baseline JPEG frame header (SOF0) after `comments` comment segments of the largest size. */
export function jpegBehindComments(
  w: number,
  h: number,
  comments: number,
): Uint8Array<ArrayBuffer> {
  const comment = bytes([0xff, 0xfe], be16(65535), new Uint8Array(65533).fill(0x41));
  return bytes(
    [0xff, 0xd8],
    ...new Array<Uint8Array>(comments).fill(comment),
    [0xff, 0xc0, 0, 11, 8],
    be16(h),
    be16(w),
    [1, 1, 0x11, 0],
    [0xff, 0xda, 0, 8, 1, 1, 0, 0, 0x3f, 0],
    [0xff, 0xd9],
  );
}

export interface GifFrame {
  left?: number;
  top?: number;
  width: number;
  height: number;
}

/**
 * A GIF whose logical screen is `w` × `h`, with the given frames (each a one-byte image in one
 * data sub-block) after `extension` bytes of application extension data and the `blocks`
 * given as bytes.
 */
export function gif(
  w: number,
  h: number,
  frames: GifFrame[] = [],
  extension = 0,
  blocks: number[] = [],
): Uint8Array<ArrayBuffer> {
  const subBlocks = (length: number) => {
    const out: number[] = [];
    for (let left = length; left > 0; left -= 255) {
      const n = Math.min(255, left);
      out.push(n, ...new Array<number>(n).fill(0x20));
    }
    return [...out, 0];
  };
  return bytes(
    'GIF89a',
    le16(w),
    le16(h),
    [0x80, 0, 0], // a global table of 2 colours
    [0, 0, 0, 255, 255, 255],
    extension > 0 ? [0x21, 0xff, ...subBlocks(extension)] : [],
    blocks,
    ...frames.map((f) =>
      bytes(
        [0x2c],
        le16(f.left ?? 0),
        le16(f.top ?? 0),
        le16(f.width),
        le16(f.height),
        [0, 2],
        subBlocks(1),
      ),
    ),
    [0x3b],
  );
}

/**
 * A graphic control extension whose length byte is `length`, followed by four bytes (the
 * extension's own size, which a decoder reads whatever the length says) and a terminator. The
 * first of the four is the trailer's byte, where a walk that trusts a length of 0 lands.
 */
export const controlExtension = (length: number) => [0x21, 0xf9, length, 0x3b, 0, 0, 0, 0];

/**
 * A JPEG whose frame header of `w` × `h` follows an APP1 segment that holds a 1 × 1 frame
 * header in its data. With `stuffed`, a stuffed zero stands where the first marker is due,
 * then the bytes 00 10: a walk that reads them as a segment length lands on the 1 × 1 header,
 * while a decoder passes over the stuffing and the APP1 segment to the real one.
 */
export function jpegWithDecoy(w: number, h: number, stuffed: boolean): Uint8Array<ArrayBuffer> {
  const decoy = [0xff, 0xc0, 0, 11, 8, 0, 1, 0, 1, 1, 1, 0x11, 0];
  const app1Data = [...new Array<number>(10).fill(0x41), ...decoy, 0x41];
  return bytes(
    [0xff, 0xd8],
    stuffed ? [0xff, 0x00, 0x00, 0x10] : [],
    [0xff, 0xe1],
    be16(app1Data.length + 2),
    app1Data,
    [0xff, 0xc0, 0, 11, 8],
    be16(h),
    be16(w),
    [1, 1, 0x11, 0],
    [0xff, 0xda, 0, 8, 1, 1, 0, 0, 0x3f, 0],
    [0xff, 0xd9],
  );
}

/** A Windows bitmap's file and info headers declaring `w` × `h`. */
export const bmp = (w: number, h: number) =>
  bytes('BM', le32(54), [0, 0, 0, 0], le32(54), le32(40), le32(w), le32(h), le16(1), le16(24));

/** An icon directory with one 256 px entry. */
export const ico = () => bytes([0, 0, 1, 0, 1, 0], [0, 0, 0, 0, 1, 0, 32, 0], le32(40), le32(22));
