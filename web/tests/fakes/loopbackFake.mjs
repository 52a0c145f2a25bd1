// What the fake services share: the listen on 127.0.0.1 at a free port with the stop after
// `idleMs` without requests (and after `lifetimeMs` in any case), the CORS answers of a real
// service, the request read, the request log, and the stand-alone run of the desktop checks,
// whose log also goes to a file.
import { appendFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { parseJson, readBody } from './readBody.mjs';

/**
 * Serves `handle(req, res)` on 127.0.0.1 at a free port. Every request restarts the idle timer;
 * `onClose` runs once when the fake stops, before the server closes its connections.
 * Resolves to {origin, port, isListening(), close()}; `close` may be called any number of times.
 */
export async function startLoopbackFake(
  handle,
  { idleMs = 120_000, lifetimeMs = 600_000, onClose } = {},
) {
  let idleTimer = null;
  const server = createServer((req, res) => {
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => close(), idleMs).unref();
    return handle(req, res);
  });

  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address();
  server.unref();
  const lifetime = setTimeout(() => close(), lifetimeMs).unref();
  idleTimer = setTimeout(() => close(), idleMs).unref();

  let closed = null;
  function close() {
    if (closed) return closed;
    clearTimeout(idleTimer);
    clearTimeout(lifetime);
    onClose?.();
    closed = new Promise((ok) => server.close(() => ok()));
    server.closeAllConnections?.();
    return closed;
  }

  return {
    origin: `http://127.0.0.1:${port}`,
    port,
    isListening: () => server.listening,
    close,
  };
}

/**
 * What a fake received, oldest first: `record(item)` adds one, `recordRequest(req, url, fields)`
 * adds a request as the fakes log it (method, path, every header, `fields`, the time),
 * `clear()` empties `entries`, and after `writeTo(path)` every recorded item is also appended to
 * that file as one JSON line.
 */
export function requestLog() {
  const entries = [];
  let file = null;
  const record = (item) => {
    entries.push(item);
    if (file) appendFileSync(file, `${JSON.stringify(item)}\n`);
  };
  return {
    entries,
    record,
    recordRequest(req, url, fields) {
      record({
        method: req.method,
        path: url.pathname,
        headers: { ...req.headers },
        ...fields,
        at: Date.now(),
      });
    },
    clear() {
      entries.length = 0;
    },
    writeTo(path) {
      file = path;
    },
  };
}

/**
 * Answers cross-origin requests as a real service does: only an origin in `allowOrigins` gets
 * the CORS headers and a preflight answer; a preflight from any other origin gets 403.
 * True when the request was a preflight and is answered.
 */
export function answerCors(req, res, allowOrigins) {
  const origin = req.headers.origin;
  const allowed = origin !== undefined && allowOrigins.includes(origin);
  if (allowed) {
    res.setHeader('Access-Control-Allow-Origin', origin);
    res.setHeader('Vary', 'Origin');
  }
  if (req.method !== 'OPTIONS') return false;
  if (allowed) {
    res.setHeader('Access-Control-Allow-Methods', 'GET, POST, OPTIONS');
    res.setHeader(
      'Access-Control-Allow-Headers',
      req.headers['access-control-request-headers'] ?? '',
    );
    res.setHeader('Access-Control-Max-Age', '0');
  }
  res.writeHead(allowed ? 204 : 403).end();
  return true;
}

/** Answers `status` with `value` as JSON; `headers` are added or replace the content type. */
export function sendJson(res, status, value, headers = {}) {
  res.writeHead(status, { 'Content-Type': 'application/json', ...headers });
  res.end(JSON.stringify(value));
}

/**
 * The body of `req` as text and as its JSON value (undefined when it is not JSON), or null when
 * it grew past `limit` bytes: that request is answered 413.
 */
export async function readRequest(req, res, limit) {
  try {
    const text = await readBody(req, limit);
    return { text, body: parseJson(text) };
  } catch {
    res.writeHead(413).end();
    return null;
  }
}

/**
 * Runs a fake on its own when the module at `moduleUrl` is the program (the desktop checks):
 * `start({option, options, idleMs})` starts it (`option(name)`: the first value given for
 * `name`, `options(name)`: all of them), its request log (`fake.log`) goes to the file given
 * with --log, `hello(fake)` is printed as one JSON line, and the process lasts until the fake
 * has stopped by itself after --idle-ms without a request.
 */
export async function runAlone(moduleUrl, start, hello = (fake) => ({ origin: fake.origin })) {
  if (!process.argv[1] || moduleUrl !== new URL(`file://${process.argv[1]}`).href) return;
  const args = process.argv.slice(2);
  const options = (name) => {
    const values = [];
    for (let i = 0; i < args.length; i += 1)
      if (args[i] === name && i + 1 < args.length) values.push(args[i + 1]);
    return values;
  };
  const option = (name) => options(name)[0];
  const log = option('--log');
  const fake = await start({ option, options, idleMs: Number(option('--idle-ms') ?? 120_000) });
  if (log) fake.log.writeTo(log);
  process.stdout.write(`${JSON.stringify(hello(fake))}\n`);
  // The server is unref'd; this keeps the process until it has stopped by itself.
  const keepAlive = setInterval(() => undefined, 1000);
  await new Promise((ok) => {
    const poll = setInterval(() => {
      if (!fake.isListening()) {
        clearInterval(poll);
        ok();
      }
    }, 200);
  });
  clearInterval(keepAlive);
}
