import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const WEB_ROOT = fileURLToPath(new URL('../..', import.meta.url));

/** The command-line driver of the command layer: $QUORVEL_INVOKE, else ../build/quorvel-invoke. */
export function invokeDriverPath() {
  return resolve(WEB_ROOT, process.env.QUORVEL_INVOKE ?? '../build/quorvel-invoke');
}

/** The commands the article page sends to the command layer; nothing else is relayed. */
export const RELAYED_COMMANDS = new Set([
  'gzh_render',
  'gzh_wrap_preview',
  'gzh_validate',
  'list_themes',
  'get_theme_detail',
]);

/**
 * Runs one quorvel-invoke process (with the driver `options`) and sends it one command at a
 * time; each call resolves with the bridge's reply form, {ok: true, value} or {ok: false, error}.
 */
export function startInvokeRelay(path = invokeDriverPath(), options = []) {
  if (!existsSync(path)) throw new Error(`quorvel-invoke not found at ${path}; build it first`);
  const child = spawn(path, options, { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const waiting = [];
  let failure = null;
  lines.on('line', (line) => {
    const answer = JSON.parse(line);
    if ('event' in answer) return;
    const next = waiting.shift();
    if (!next) return;
    if ('ok' in answer) next.resolve({ ok: true, value: answer.ok });
    else next.resolve({ ok: false, error: String(answer.err) });
  });
  const fail = (error) => {
    failure = error;
    for (const w of waiting.splice(0)) w.reject(error);
  };
  child.on('error', fail);
  child.on('exit', (code) => fail(new Error(`quorvel-invoke exited with ${code}`)));

  let chain = Promise.resolve();
  const call = (cmd, args) => {
    const run = () =>
      new Promise((ok, reject) => {
        if (failure) return reject(failure);
        waiting.push({ resolve: ok, reject });
        child.stdin.write(`${JSON.stringify({ cmd, args })}\n`);
      });
    const result = chain.then(run, run);
    chain = result.catch(() => undefined);
    return result;
  };
  return {
    call,
    close: () =>
      new Promise((ok) => {
        if (child.exitCode !== null) return ok();
        child.once('exit', () => ok());
        child.stdin.end();
      }),
  };
}

/**
 * Runs `cmd` in a quorvel-invoke process of its own and answers its output lines as they come:
 * {event, payload} for each event, then the answer {ok} or {err}. For commands that stream
 * events (llm_stream), so that a long stream never holds up the shared relay. `close` ends
 * every process still running.
 */
export function startStreamRelay(path = invokeDriverPath()) {
  if (!existsSync(path)) throw new Error(`quorvel-invoke not found at ${path}; build it first`);
  const children = new Set();
  async function* run(cmd, args) {
    const child = spawn(path, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    children.add(child);
    child.on('exit', () => children.delete(child));
    child.stdin.end(`${JSON.stringify({ cmd, args })}\n`);
    for await (const line of createInterface({ input: child.stdout })) {
      if (line.trim() !== '') yield JSON.parse(line);
    }
  }
  return {
    run,
    close: () => {
      for (const child of children) child.kill();
      children.clear();
    },
  };
}
