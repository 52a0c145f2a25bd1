import { BRIDGE_GLOBAL, type BridgeReply, type ShellBridge } from '../bridge/shellBridge';

export type FakeHandler = (args: Record<string, unknown>) => unknown;

export interface FakeBridge {
  calls: { cmd: string; args: Record<string, unknown> }[];
  emit: (event: string, payload?: unknown) => void;
  /** The events that have a listener now. */
  listening: () => string[];
  uninstall: () => void;
}

/**
 * Installs a bridge whose commands answer from `handlers`: a handler's value becomes
 * `{ok:true, value}`, a thrown text `{ok:false, error}`. Unknown commands answer as the
 * framework does.
 */
export function installFakeBridge(handlers: Record<string, FakeHandler> = {}): FakeBridge {
  const calls: FakeBridge['calls'] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const bridge: ShellBridge = {
    invoke: async (cmd, args) => {
      calls.push({ cmd, args });
      const handler = handlers[cmd];
      if (!handler) return { ok: false, error: `Command ${cmd} not found` };
      try {
        return { ok: true, value: await handler(args) } as BridgeReply;
      } catch (error) {
        return { ok: false, error: error as string };
      }
    },
    listen: async (event, handler) => {
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return () => set.delete(handler);
    },
  };
  (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL] = bridge;
  return {
    calls,
    emit: (event, payload) => listeners.get(event)?.forEach((h) => h(payload)),
    listening: () => [...listeners].filter(([, set]) => set.size > 0).map(([event]) => event),
    uninstall: () => {
      delete (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL];
    },
  };
}
