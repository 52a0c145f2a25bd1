import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, relative, resolve, sep } from 'node:path';
import { readBody } from '../fakes/readBody.mjs';
import { servedPolicies } from './csp.mjs';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json',
  '.woff2': 'font/woff2',
};

export const INVOKE_PATH = '/__invoke';
export const STREAM_INVOKE_PATH = '/__invoke/stream';
const MAX_INVOKE_BODY = 64 * 1024 * 1024;

/** POST {cmd, args} -> the bridge reply of `relay.call`, for the commands `relay` allows. */
async function answerInvoke(req, res, relay) {
  let reply;
  try {
    const { cmd, args } = JSON.parse(await readBody(req, MAX_INVOKE_BODY));
    reply = relay.allows(cmd)
      ? await relay.call(cmd, args ?? {})
      : { ok: false, error: `Command ${cmd} not found` };
  } catch (error) {
    res.writeHead(400, { 'Content-Type': 'text/plain' }).end(String(error));
    return;
  }
  res.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' });
  res.end(JSON.stringify(reply));
}

/** POST {cmd, args} -> the driver's output lines as NDJSON, for the commands `stream` allows. */
async function answerStreamInvoke(req, res, stream) {
  let request;
  try {
    request = JSON.parse(await readBody(req, MAX_INVOKE_BODY));
  } catch (error) {
    res.writeHead(400, { 'Content-Type': 'text/plain' }).end(String(error));
    return;
  }
  res.writeHead(200, { 'Content-Type': 'application/x-ndjson', 'Cache-Control': 'no-store' });
  if (!stream.allows(request.cmd)) {
    res.end(`${JSON.stringify({ err: `Command ${request.cmd} not found` })}\n`);
    return;
  }
  for await (const line of stream.run(request.cmd, request.args ?? {})) {
    res.write(`${JSON.stringify(line)}\n`);
  }
  res.end();
}

/**
 * Serves `root` on 127.0.0.1 (a free port) the way the shell serves the embedded UI, each HTML
 * page with the policy the shell sends with it. With `relay` ({allows(cmd), call(cmd, args)}),
 * POST requests to INVOKE_PATH reach the command layer; with `stream` ({allows(cmd),
 * run(cmd, args)}), POST requests to STREAM_INVOKE_PATH answer the output lines of a command
 * that emits events.
 */
export async function startStaticServer(root, { relay, stream } = {}) {
  const base = resolve(root);
  const { pages, policy } = servedPolicies();
  const server = createServer(async (req, res) => {
    if (stream && req.method === 'POST' && req.url === STREAM_INVOKE_PATH) {
      await answerStreamInvoke(req, res, stream);
      return;
    }
    if (relay && req.method === 'POST' && req.url === INVOKE_PATH) {
      await answerInvoke(req, res, relay);
      return;
    }
    try {
      const url = new URL(req.url ?? '/', 'http://127.0.0.1');
      let path = decodeURIComponent(url.pathname);
      if (path.endsWith('/')) path += 'index.html';
      const file = resolve(join(base, path));
      if (file !== base && !file.startsWith(base + sep)) {
        res.writeHead(403).end();
        return;
      }
      const body = await readFile(file);
      const type = TYPES[extname(file)] ?? 'application/octet-stream';
      const headers = { 'Content-Type': type, 'Cache-Control': 'no-store' };
      if (extname(file) === '.html') {
        // A test-only page, which the program does not have, gets no script hash.
        const page = `/${relative(base, file).split(sep).join('/')}`;
        headers['Content-Security-Policy'] = pages[page] ?? policy;
      }
      res.writeHead(200, headers).end(body);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise((ok) => server.close(ok)),
  };
}
