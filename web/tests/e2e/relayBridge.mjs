// Page-side stand-in for the desktop shell's bridge (an init script): commands go to the real
// command layer through the test server's relay; file dialogs and file access are simulated
// in the page through `window.__shell`.
export function relayBridge(invokePath) {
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
      case 'plugin:fs|read_text_file':
        return args.path in shell.files
          ? ok(shell.files[args.path])
          : { ok: false, error: `failed to read ${args.path}` };
      default:
        return cmd.startsWith('plugin:window|') ? ok(null) : { ok: false, error: `Command ${cmd} not found` };
    }
  };
  window.__QUORVEL_BRIDGE__ = {
    invoke: async (cmd, args) => {
      const call = { cmd, args: JSON.parse(JSON.stringify(args ?? {})), at: performance.now() };
      calls.push(call);
      if (cmd.startsWith('plugin:')) return shellOp(cmd, args);
      const response = await fetch(invokePath, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ cmd, args }),
      });
      const reply = await response.json();
      call.answeredAt = performance.now();
      return reply;
    },
    listen: async () => () => {},
  };
}
