import { BRIDGE_GLOBAL, shellBridge, type Unlisten } from './shellBridge';

/**
 * Sends one command through the shell's bridge. Resolves with the command's result (null when
 * it has none); rejects with the error value as the command returned it, a plain message text.
 * Without a bridge (browser mode) every call rejects with the page platform's own error.
 */
export async function invokeCommand<T = unknown>(
  cmd: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const reply = await shellBridge().invoke(cmd, args);
  if (reply.ok) return (reply.value ?? null) as T;
  throw reply.error;
}

/** Registers `handler` for events named exactly `event`; resolves once registered. */
export async function listenEvent(
  event: string,
  handler: (payload: unknown) => void,
): Promise<Unlisten> {
  return shellBridge().listen(event, handler);
}

/** True exactly when the shell's bridge property is present; evaluated on every call. */
export function isDesktop(): boolean {
  return typeof window !== 'undefined' && BRIDGE_GLOBAL in window;
}
