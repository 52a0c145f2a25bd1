// Page-side stand-in for the desktop shell's bridge (an init script): commands go to the real
// command layer through the test server's relay; file dialogs and file access are simulated
// in the page through `window.__shell`. `paths` is the relay path, or {invokePath, streamPath,
// streamed}: the commands named in `streamed` run through the stream path, and the events they
// emit reach the page's listeners as the shell would deliver them.
export function relayBridge(paths) {
  const {
    invokePath,
    streamPath = null,
    streamed = [],
  } = typeof paths === 'string' ? { invokePath: paths } : paths;
  if (window !== window.top) return;
  const calls = [];
  window.__bridgeCalls = calls;
  const shell = {
    // What the next save dialog answers: a path, or null for a cancel.
    savePath: '/home/writer/article.out',
    // What the next open dialog answers, and the files it can read.
    openPath: null,
    files: {},
    written: [],
    dialogs: [],
  };
  window.__shell = shell;
  const ok = (value) => ({ ok: true, value });
  const shellOp = (cmd, args) => {
    switch (cmd) {
      case 'plugin:dialog|save':
        shell.dialogs.push({ cmd, args });
        return ok(shell.savePath);
      case 'plugin:dialog|open':
        shell.dialogs.push({ cmd, args });
        return ok(shell.openPath);
      case 'plugin:fs|write_text_file':
        shell.written.push({ path: args.path, contents: args.contents });
        return ok(null);
      case 'write_article_clipboard':
        // The shell writes the system clipboard with exactly these two items.
        return navigator.clipboard
          .write([
            new ClipboardItem({
              'text/html': new Blob([args.html], { type: 'text/html' }),
              'text/plain': new Blob([args.text], { type: 'text/plain' }),
            }),
          ])
          .then(
            () => ok(null),
            (error) => ({ ok: false, error: String(error) }),
          );
      case 'hide_tooltip':
        // The shell takes down its tool tip; the browser draws none over the page.
        return ok(null);
      case 'plugin:fs|read_text_file':
        return args.path in shell.files
          ? ok(shell.files[args.path])
          : { ok: false, error: `failed to read ${args.path}` };
      default:
        return cmd.startsWith('plugin:window|')
          ? ok(null)
          : { ok: false, error: `Command ${cmd} not found` };
    }
  };
  const listeners = new Map();
  const emit = (event, payload) => {
    for (const handler of [...(listeners.get(event) ?? [])]) handler(payload);
  };
  const invokeStreamed = async (cmd, args) => {
    const response = await fetch(streamPath, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ cmd, args }),
    });
    const reader = response.body.getReader();
    const decoder = new TextDecoder();
    let rest = '';
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return { ok: false, error: 'stream relay ended without an answer' };
      const lines = (rest + decoder.decode(value, { stream: true })).split('\n');
      rest = lines.pop();
      for (const line of lines) {
        if (line === '') continue;
        const out = JSON.parse(line);
        if ('event' in out) emit(out.event, out.payload ?? undefined);
        else if ('ok' in out) return { ok: true, value: out.ok };
        else return { ok: false, error: String(out.err) };
      }
    }
  };
  window.__QUORVEL_BRIDGE__ = {
    invoke: async (cmd, args) => {
      const call = { cmd, args: JSON.parse(JSON.stringify(args ?? {})), at: performance.now() };
      calls.push(call);
      if (
        cmd.startsWith('plugin:') ||
        cmd === 'write_article_clipboard' ||
        cmd === 'hide_tooltip'
      ) {
        const reply = await shellOp(cmd, args);
        call.answeredAt = performance.now();
        return reply;
      }
      if (streamPath && streamed.includes(cmd)) return invokeStreamed(cmd, args);
      const response = await fetch(invokePath, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ cmd, args }),
      });
      const reply = await response.json();
      call.answeredAt = performance.now();
      return reply;
    },
    listen: async (event, handler) => {
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return () => set.delete(handler);
    },
  };
}
