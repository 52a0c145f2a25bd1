/**
 * The desktop shell's page bridge.
 *
 * The shell injects, at document start and into the top frame of app pages only, one global:
 *
 *   window.__QUORVEL_BRIDGE__ = {
 *     invoke(cmd: string, args: object): Promise<BridgeReply>,
 *     listen(event: string, handler: (payload: unknown) => void): Promise<() => void>,
 *     drawing: 'gpu' | 'software',
 *   }
 *
 *   BridgeReply = { ok: true, value: unknown } | { ok: false, error: string }
 *
 * invoke: `cmd` is a bare command name (dispatched to the command layer) or a shell operation
 *   named "plugin:NAME|CMD" (checked against the permission table first). `args` is the JSON
 *   argument object with camelCase keys, `{}` when there are none. The promise always resolves
 *   with a reply: `value` is the command's JSON result (null for a command without one), `error`
 *   is the message text itself. Nothing else is carried.
 * listen: registers `handler` for every event of exactly the name `event` emitted to the page
 *   from then on, in emission order; the handler receives the payload (text for
 *   `llm-chunk-…` and `llm-error-…`, undefined for `llm-done-…`). The promise resolves once the
 *   registration is in place, with a function that ends the listening.
 * drawing: whether the web view draws on a GPU or in software, where every frame of an
 *   animation costs the whole view's drawing on the CPU.
 *
 * Shell operations that the page sends through `invoke` (all act on the calling window):
 *
 *   plugin:window|start_dragging   {}                                   -> null
 *   plugin:window|minimize         {}                                   -> null
 *   plugin:window|toggle_maximize  {}                                   -> null
 *   plugin:window|close            {}                                   -> null
 *   plugin:dialog|save             { defaultPath: string, filters: FileFilter[] }
 *                                                                       -> string | null (cancel)
 *   plugin:dialog|open             { multiple: false, directory: false, filters: FileFilter[] }
 *                                                                       -> string | string[] | null
 *   plugin:fs|write_text_file      { path: string, contents: string }   -> null (UTF-8, replaces)
 *   plugin:fs|read_text_file       { path: string }                     -> string (UTF-8)
 *   write_article_clipboard        { html: string, text: string }       -> null (the system
 *                                  clipboard's HTML and text items, exactly these texts)
 *   hide_tooltip                   {}                                   -> null (takes down the
 *                                  shell's tool tip of an element's title, when a dialog opens)
 *   release_compositing            {}                                   -> null (a view drawing
 *                                  in software may leave compositing once no layer needs it)
 *   keep_window_theme              { theme: 'dark' | 'light' }          -> null (the shell's
 *                                  pop-ups follow it; the next start's window takes its colour)
 *
 *   FileFilter = { name: string, extensions: string[] }   (extensions without the dot)
 *
 * The presence of the property, whatever its value, is what marks desktop mode.
 */

export const BRIDGE_GLOBAL = '__QUORVEL_BRIDGE__';

export type BridgeReply = { ok: true; value: unknown } | { ok: false; error: string };

export type Unlisten = () => void;

export interface ShellBridge {
  invoke(cmd: string, args: Record<string, unknown>): Promise<BridgeReply>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
  drawing?: 'gpu' | 'software';
}

/** The injected bridge, or undefined in browser mode. */
export function shellBridge(): ShellBridge {
  return (window as unknown as Record<string, ShellBridge>)[BRIDGE_GLOBAL];
}

/** True where the desktop shell's web view draws without a GPU: the page's motion stays still. */
export function drawsInSoftware(): boolean {
  return shellBridge()?.drawing === 'software';
}
