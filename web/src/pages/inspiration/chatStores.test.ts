// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';

const put = (key: string, value: unknown) =>
  localStorage.setItem(key, typeof value === 'string' ? value : JSON.stringify(value));

async function loadStores() {
  vi.resetModules();
  return import('./chatStores');
}

const goodSession = {
  id: 'session-1-abcd',
  title: 't',
  createdAt: 1,
  updatedAt: 2,
  messages: [{ role: 'user', content: 'q' }],
  entityId: null,
};

beforeEach(() => localStorage.clear());

describe('stored chat records read back', () => {
  it('keeps what fits and skips the rest, writing nothing', async () => {
    const entries = {
      'my-app-chat-history': {
        state: {
          sessions: [
            goodSession,
            null,
            'text',
            { ...goodSession, id: 7 },
            { ...goodSession, id: 'no-time', createdAt: 'yesterday' },
            {
              ...goodSession,
              id: 'odd-messages',
              messages: [{ role: 'system', content: 'x' }, { role: 'assistant', content: 'a' }, 5],
            },
            { ...goodSession, id: 'no-entity', entityId: undefined, title: undefined },
          ],
        },
        version: 0,
      },
      'my-app-skills': {
        state: { skills: [{ name: 'S', content: 'c', updatedAt: 1 }, { name: 'no content' }, []] },
        version: 0,
      },
      'my-app-memory': {
        state: {
          memories: [
            {
              entityId: '__global__',
              entries: [
                { id: 'm', summary: 's', createdAt: 3 },
                { id: 'bad', summary: 's' },
              ],
            },
            { entityId: 'broken' },
          ],
        },
        version: 0,
      },
      'my-app-kb': {
        state: {
          docs: [{ id: 'd', title: 'D' }, { id: 'x' }],
          chunks: [
            { id: 'c1', docId: 'd', text: 't', vector: [0.1, 0.2] },
            { id: 'c2', docId: 'd', text: 't', vector: [0.1, 'x'] },
            { id: 'c3', docId: 'd', text: 't', vector: [] },
            { id: 'c4', docId: 'd', text: 't' },
          ],
        },
        version: 0,
      },
    };
    for (const [key, value] of Object.entries(entries)) put(key, value);
    const before = { ...localStorage };
    const stores = await loadStores();
    expect(stores.useChatHistoryStore.getState().sessions.map((s) => s.id)).toEqual([
      'session-1-abcd',
      'odd-messages',
      'no-entity',
    ]);
    const odd = stores.useChatHistoryStore.getState().sessions[1];
    expect(odd.messages).toEqual([{ role: 'assistant', content: 'a' }]);
    expect(stores.useChatHistoryStore.getState().sessions[2]).toMatchObject({
      entityId: null,
      title: '',
    });
    expect(stores.useSkillStore.getState().skills).toEqual([
      { name: 'S', content: 'c', updatedAt: 1 },
    ]);
    expect(stores.globalMemories(stores.useMemoryStore.getState().memories)).toEqual([
      { id: 'm', summary: 's', createdAt: 3 },
    ]);
    expect(stores.useKnowledgeStore.getState().docs).toEqual([{ id: 'd', title: 'D' }]);
    expect(stores.useKnowledgeStore.getState().chunks.map((c) => c.id)).toEqual(['c1', 'c3']);
    expect({ ...localStorage }).toEqual(before);
  });

  it.each([
    ['not JSON', '{"state":'],
    ['another version', { state: { sessions: [goodSession] }, version: 1 }],
    ['sessions not a list', { state: { sessions: { a: goodSession } }, version: 0 }],
    ['state not an object', { state: [goodSession], version: 0 }],
  ])('%s: starts empty and leaves the entry as it was', async (_name, value) => {
    put('my-app-chat-history', value);
    put('my-app-kb', value);
    const stored = localStorage.getItem('my-app-chat-history');
    const stores = await loadStores();
    expect(stores.useChatHistoryStore.getState().sessions).toEqual([]);
    expect(stores.useKnowledgeStore.getState().chunks).toEqual([]);
    expect(localStorage.getItem('my-app-chat-history')).toBe(stored);
  });
});
