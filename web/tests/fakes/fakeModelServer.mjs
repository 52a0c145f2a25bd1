// A fake model server for the browser and desktop suites. It listens on 127.0.0.1 (a free
// port), records every request, and stops by itself after `idleMs` without requests (and after
// `lifetimeMs` in any case). It speaks:
//   POST …/chat/completions   chat-completion event stream (scripted per model)
//   GET  …/models             model list ({data: [{id}]})
//   POST /api/chat            local-model NDJSON stream
//   GET  /api/tags            local-model list ({models: [{name}]})
//   POST /api/embed           embeddings ({embeddings: [[…]]})
//   POST /v1/messages         messages-API event stream
//   GET  /copilot_internal/v2/token   token exchange
// Cross-origin requests are answered as the real services do: only origins in `allowOrigins`
// get the CORS headers (and a preflight answer); any other origin gets none, so a browser
// refuses the reply.
import {
  answerCors,
  readRequest,
  runAlone,
  sendJson,
  requestLog,
  startLoopbackFake,
} from './loopbackFake.mjs';

/**
 * How a chat request for one model is answered:
 *   {reply: text}          streamed in `pieces` pieces (default: one piece per 3 characters)
 *   {reasoning, reply}     a reasoning delta first
 *   {status: 500}          that status with a short body
 *   {hang: true}           headers and a first comment, then nothing until the client leaves
 *   {empty: true}          a stream with [DONE] only
 *   {streamError: message} status 200 and a stream whose one event is an `error` object with
 *                          that message, the way OpenAI-compatible servers refuse a bad key
 *                          (after the `reply` pieces when one is given too)
 *   {delayMs: n, …}        any of the above after a wait of n ms (an answer that comes late)
 *   {markEnd: true, …}     once the answer is over, sent whole or cut off by the client, the log
 *                          gets {method: 'END', path: '<path> end', model, whole, at}: what a
 *                          check of a late answer waits for
 */
const DEFAULT_SCRIPT = { reply: 'fake answer' };

function splitText(text, size = 3) {
  const pieces = [];
  const chars = [...text];
  for (let i = 0; i < chars.length; i += size) pieces.push(chars.slice(i, i + size).join(''));
  return pieces;
}

export async function startFakeModelServer({
  allowOrigins = [],
  models = ['fake-small', 'fake-large'],
  embedding = [0.25, 0.5, 0.75],
  token = { token: 'fake-copilot-token', expires_at: Date.now() + 3_600_000 },
  idleMs = 120_000,
  lifetimeMs = 600_000,
} = {}) {
  const log = requestLog();
  const scripts = new Map();
  const hanging = new Set();

  const streamPieces = async (res, type, pieces) => {
    res.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
    for (const piece of pieces) {
      res.write(piece);
      await new Promise((r) => setTimeout(r, 5));
    }
    res.end();
  };

  const scriptFor = (model) => scripts.get(model) ?? scripts.get('*') ?? DEFAULT_SCRIPT;
  const waitFor = (script) =>
    script.delayMs ? new Promise((r) => setTimeout(r, script.delayMs)) : null;

  const hang = (res, type, first) => {
    res.writeHead(200, { 'Content-Type': type });
    res.write(first);
    hanging.add(res);
    res.on('close', () => hanging.delete(res));
  };

  async function chatCompletions(res, body) {
    const script = scriptFor(body?.model);
    await waitFor(script);
    if (script.status)
      return sendJson(res, script.status, { error: { message: `scripted ${script.status}` } });
    if (script.hang) return hang(res, 'text/event-stream', ': waiting\n\n');
    const events = [];
    if (script.reasoning)
      events.push({ choices: [{ delta: { reasoning_content: script.reasoning } }] });
    if (!script.empty) {
      for (const piece of splitText(script.reply ?? ''))
        events.push({ choices: [{ delta: { content: piece } }] });
    }
    if (script.streamError) {
      events.push({
        error: {
          message: script.streamError,
          type: 'invalid_request_error',
          param: null,
          code: 'invalid_api_key',
        },
      });
    }
    const text =
      events.map((e) => `data: ${JSON.stringify(e)}\r\n\r\n`).join('') + 'data: [DONE]\r\n\r\n';
    // Cut the stream at arbitrary points, not at event ends.
    await streamPieces(res, 'text/event-stream', splitText(text, 17));
  }

  async function localChat(res, body) {
    const script = scriptFor(body?.model);
    await waitFor(script);
    if (script.status) return sendJson(res, script.status, { error: `scripted ${script.status}` });
    if (script.hang) return hang(res, 'application/x-ndjson', '');
    const lines = script.empty
      ? []
      : splitText(script.reply ?? '').map((p) =>
          JSON.stringify({ message: { role: 'assistant', content: p }, done: false }),
        );
    lines.push(JSON.stringify({ message: { role: 'assistant', content: '' }, done: true }));
    await streamPieces(res, 'application/x-ndjson', splitText(`${lines.join('\n')}\n`, 11));
  }

  async function messagesApi(res, body) {
    const script = scriptFor(body?.model);
    await waitFor(script);
    if (script.status)
      return sendJson(res, script.status, {
        type: 'error',
        error: { message: `scripted ${script.status}` },
      });
    if (script.hang) return hang(res, 'text/event-stream', 'event: ping\n\n');
    const events = [{ type: 'message_start' }, { type: 'content_block_start', index: 0 }];
    if (!script.empty) {
      for (const piece of splitText(script.reply ?? '')) {
        events.push({
          type: 'content_block_delta',
          index: 0,
          delta: { type: 'text_delta', text: piece },
        });
      }
    }
    events.push({ type: 'message_stop' });
    const text = events.map((e) => `event: ${e.type}\ndata: ${JSON.stringify(e)}\n\n`).join('');
    await streamPieces(res, 'text/event-stream', splitText(text, 13));
  }

  const handle = async (req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    if (answerCors(req, res, allowOrigins)) return;
    const incoming = await readRequest(req, res, 8 * 1024 * 1024);
    if (!incoming) return;
    const { text, body } = incoming;
    log.recordRequest(req, url, { body: body ?? text });
    const path = url.pathname;
    if (req.method === 'POST' && scriptFor(body?.model).markEnd) {
      res.on('close', () =>
        log.record({
          method: 'END',
          path: `${path} end`,
          model: body?.model,
          whole: res.writableFinished,
          at: Date.now(),
        }),
      );
    }
    if (req.method === 'POST' && path.endsWith('/chat/completions'))
      return chatCompletions(res, body);
    if (req.method === 'POST' && path === '/api/chat') return localChat(res, body);
    if (req.method === 'POST' && path === '/v1/messages') return messagesApi(res, body);
    if (req.method === 'POST' && path === '/api/embed')
      return sendJson(res, 200, { model: body?.model, embeddings: [embedding] });
    if (req.method === 'GET' && path === '/api/tags')
      return sendJson(res, 200, { models: models.map((name) => ({ name })) });
    if (req.method === 'GET' && path === '/copilot_internal/v2/token')
      return sendJson(res, 200, token);
    if (req.method === 'GET' && path.endsWith('/models')) {
      return sendJson(res, 200, {
        object: 'list',
        data: models.map((id) => ({ id, object: 'model' })),
      });
    }
    sendJson(res, 404, { error: 'not found' });
  };

  const fake = await startLoopbackFake(handle, {
    idleMs,
    lifetimeMs,
    onClose: () => {
      for (const res of hanging) res.destroy();
    },
  });

  return {
    ...fake,
    /** Every request received so far, oldest first. */
    requests: log.entries,
    log,
    /** Sets how chat requests for `model` ("*" for any other) are answered. */
    script: (model, script) => scripts.set(model, script),
    clear: () => {
      log.clear();
      scripts.clear();
    },
    allowOrigin: (origin) => allowOrigins.push(origin),
  };
}

// Run on its own (the desktop checks): prints {"origin": …} on one line. Options:
//   --log FILE  --idle-ms N  --allow-origin ORIGIN  --script MODEL=JSON (repeatable)
await runAlone(import.meta.url, async ({ options, idleMs }) => {
  const fake = await startFakeModelServer({ idleMs, allowOrigins: options('--allow-origin') });
  for (const entry of options('--script')) {
    const at = entry.indexOf('=');
    fake.script(entry.slice(0, at), JSON.parse(entry.slice(at + 1)));
  }
  return fake;
});
