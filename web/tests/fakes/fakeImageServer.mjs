// A fake image service for the browser and desktop suites. It listens on 127.0.0.1 (a free
// port), records every request, and stops by itself after `idleMs` without requests (and after
// `lifetimeMs` in any case). It answers:
//   POST …/images/generations   JSON {model, prompt, …} -> {data: [{b64_json}]}
//   POST …/images/edits         multipart form (model, prompt, response_format, image file)
//                               -> {data: [{b64_json}]}
// The picture answered is a PNG drawn by the server: `size` pixels square in `color`, so a test
// can tell a generated picture from a converted one. Per path a scripted answer may replace it:
//   {status: 500}        that status with a short body
//   {data: []}           an empty image list
//   {b64: "text"}        this Base64 text as the picture
import { deflateSync } from 'node:zlib';
import { runAlone, sendJson, requestLog, startLoopbackFake } from './loopbackFake.mjs';
import { parseJson, readBytes } from './readBody.mjs';

const CRC_TABLE = Array.from({ length: 256 }, (_v, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** A PNG of `width` × `height` pixels in one RGB colour ([r, g, b]). */
export function solidPng(width, height, [r, g, b]) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.alloc(1 + width * 3);
  for (let x = 0; x < width; x += 1) row.set([r, g, b], 1 + x * 3);
  const raw = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/** The parts of a multipart form body: {name, filename?, type?, data: Buffer}. */
export function multipartParts(body, contentType) {
  const match = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType ?? '');
  if (!match) return [];
  const boundary = Buffer.from(`--${match[1] ?? match[2]}`);
  const parts = [];
  let at = body.indexOf(boundary);
  while (at !== -1) {
    const start = at + boundary.length;
    if (body.subarray(start, start + 2).toString() === '--') break;
    const next = body.indexOf(boundary, start);
    if (next === -1) break;
    const part = body.subarray(start + 2, next - 2); // after CRLF, before CRLF
    const split = part.indexOf('\r\n\r\n');
    const head = part.subarray(0, split).toString('utf8');
    const disposition = /content-disposition:[^\r\n]*/i.exec(head)?.[0] ?? '';
    const type = /content-type:\s*([^\r\n]+)/i.exec(head)?.[1];
    parts.push({
      name: /\bname="([^"]*)"/.exec(disposition)?.[1],
      filename: /\bfilename="([^"]*)"/.exec(disposition)?.[1],
      type,
      data: part.subarray(split + 4),
    });
    at = next;
  }
  return parts;
}

export async function startFakeImageServer({
  generated = { size: 64, color: [0x2a, 0x9d, 0x8f] },
  converted = { size: 48, color: [0xe7, 0x6f, 0x51] },
  idleMs = 120_000,
  lifetimeMs = 600_000,
} = {}) {
  const log = requestLog();
  const scripts = new Map();

  const answer = (res, kind, picture) => {
    const script = scripts.get(kind);
    if (script?.status)
      return sendJson(res, script.status, { error: { message: `scripted ${script.status}` } });
    if (script?.data) return sendJson(res, 200, { data: script.data });
    const b64 =
      script?.b64 ?? solidPng(picture.size, picture.size, picture.color).toString('base64');
    sendJson(res, 200, { created: Math.floor(Date.now() / 1000), data: [{ b64_json: b64 }] });
  };

  const handle = async (req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    let raw;
    try {
      raw = await readBytes(req, 32 * 1024 * 1024);
    } catch {
      res.writeHead(413).end();
      return;
    }
    const type = req.headers['content-type'] ?? '';
    if (type.startsWith('multipart/form-data')) {
      const form = {};
      for (const part of multipartParts(raw, type)) {
        form[part.name] =
          part.filename === undefined
            ? part.data.toString('utf8')
            : { filename: part.filename, type: part.type, base64: part.data.toString('base64') };
      }
      log.recordRequest(req, url, { form });
    } else {
      const text = raw.toString('utf8');
      log.recordRequest(req, url, { body: parseJson(text) ?? text });
    }
    if (req.method === 'POST' && url.pathname.endsWith('/images/generations')) {
      return answer(res, 'generations', generated);
    }
    if (req.method === 'POST' && url.pathname.endsWith('/images/edits'))
      return answer(res, 'edits', converted);
    sendJson(res, 404, { error: 'not found' });
  };

  const fake = await startLoopbackFake(handle, { idleMs, lifetimeMs });

  return {
    ...fake,
    /** Every request received so far, oldest first. */
    requests: log.entries,
    log,
    /** Sets how "generations" or "edits" requests are answered (see the header). */
    script: (kind, script) => scripts.set(kind, script),
    clear: () => {
      log.clear();
      scripts.clear();
    },
  };
}

// Run on its own (the desktop checks): prints {"origin": …} on one line. Options:
//   --log FILE  --idle-ms N
await runAlone(import.meta.url, ({ idleMs }) => startFakeImageServer({ idleMs }));
