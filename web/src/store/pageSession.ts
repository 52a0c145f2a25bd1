// One opening of a page (or a dialog) is one session. An asynchronous answer applies only while
// the session it began in lasts: opening the page again or leaving it ends that session, and
// what arrives later changes nothing.

/** The session an action began in, as the action holds it across its awaits. */
export interface SessionTicket<S> {
  /** Whether this session still lasts. */
  live(): boolean;
  /** Applies `patch` to the store while this session lasts; otherwise does nothing. */
  setIn(patch: Partial<S>): void;
}

export interface PageSession<S> {
  /** Starts a new session (ending the one before) and returns its ticket. */
  open(): SessionTicket<S>;
  /** The session that lasts now (or the one that ended last): an action takes it as it starts. */
  current(): SessionTicket<S>;
  /** Ends the session that lasts now; its tickets go stale. */
  end(): void;
}

/** A session counter over the store setter `set`. */
export function createPageSession<S>(set: (patch: Partial<S>) => void): PageSession<S> {
  let now = 0;
  const ticket = (id: number): SessionTicket<S> => ({
    live: () => id === now,
    setIn: (patch) => {
      if (id === now) set(patch);
    },
  });
  return {
    open: () => ticket(++now),
    current: () => ticket(now),
    end: () => {
      now += 1;
    },
  };
}
