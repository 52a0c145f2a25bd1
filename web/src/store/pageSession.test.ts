import { describe, expect, it } from 'vitest';
import { createPageSession, type PageSession, type SessionTicket } from './pageSession';

type State = { value: string };

/** What happens between an action taking its ticket and its answer arriving. */
const cases: {
  name: string;
  between: (session: PageSession<State>) => void;
  applies: boolean;
}[] = [
  { name: 'nothing: the answer applies', between: () => {}, applies: true },
  { name: 'the page reopened', between: (s) => s.open(), applies: false },
  { name: 'the page was left', between: (s) => s.end(), applies: false },
  {
    name: 'left and opened again',
    between: (s) => {
      s.end();
      s.open();
    },
    applies: false,
  },
  { name: 'another action took its ticket', between: (s) => s.current(), applies: true },
];

describe('page session: a stale answer changes nothing', () => {
  for (const take of ['open', 'current'] as const) {
    for (const { name, between, applies } of cases) {
      it(`ticket from ${take}(), ${name}`, () => {
        const patches: Partial<State>[] = [];
        const session = createPageSession<State>((patch) => patches.push(patch));
        const first = session.open();
        const ticket: SessionTicket<State> = take === 'open' ? first : session.current();
        between(session);
        expect(ticket.live()).toBe(applies);
        ticket.setIn({ value: 'answer' });
        expect(patches).toEqual(applies ? [{ value: 'answer' }] : []);
      });
    }
  }

  it('a ticket of the new session applies after the old one went stale', () => {
    const patches: Partial<State>[] = [];
    const session = createPageSession<State>((patch) => patches.push(patch));
    const old = session.open();
    const fresh = session.open();
    old.setIn({ value: 'old' });
    fresh.setIn({ value: 'fresh' });
    expect(patches).toEqual([{ value: 'fresh' }]);
  });

  it('two sessions do not share a counter', () => {
    const a = createPageSession<State>(() => {});
    const b = createPageSession<State>(() => {});
    const ticket = a.open();
    b.open();
    b.end();
    expect(ticket.live()).toBe(true);
  });
});
