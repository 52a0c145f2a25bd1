import { describe, expect, it } from 'vitest';
import { RUVO_GREEN, THEME_LIST, themeDetail } from '../../../testing/cardThemesFixture';
import { createCardThemeSources } from './cardThemeSources';

interface Pending {
  cmd: string;
  args: Record<string, unknown>;
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

/** A command bridge whose answers the test gives, in any order. */
function heldBridge() {
  const pending: Pending[] = [];
  const invoke = (cmd: string, args: Record<string, unknown> = {}) =>
    new Promise<unknown>((resolve, reject) => pending.push({ cmd, args, resolve, reject }));
  const take = (cmd: string, themeId?: string) => {
    const at = pending.findIndex(
      (p) => p.cmd === cmd && (themeId === undefined || p.args.themeId === themeId),
    );
    if (at === -1) throw new Error(`no pending ${cmd} ${themeId ?? ''}`);
    return pending.splice(at, 1)[0];
  };
  return { invoke, pending, take };
}

const flush = () => new Promise((ok) => setTimeout(ok, 0));
const LIST = THEME_LIST.slice(0, 3);
const detailOf = (id: string) =>
  themeDetail(
    LIST.find((t) => t.id === id)!,
    LIST.findIndex((t) => t.id === id),
  );

describe('loading the article themes', () => {
  it('asks for the list, then every detail at once, and keeps both', async () => {
    const bridge = heldBridge();
    const sources = createCardThemeSources({ invoke: bridge.invoke });
    const done = sources.loadCardThemes();
    expect(bridge.pending.map((p) => p.cmd)).toEqual(['list_themes']);
    bridge.take('list_themes').resolve(LIST);
    await flush();
    expect(bridge.pending.map((p) => p.args.themeId)).toEqual(LIST.map((t) => t.id));
    expect(sources.useStore.getState().themeDetails).toEqual({});
    // Answers in another order; a null answer is skipped.
    bridge.take('get_theme_detail', LIST[2].id).resolve(null);
    bridge.take('get_theme_detail', LIST[0].id).resolve(detailOf(LIST[0].id));
    await flush();
    expect(sources.useStore.getState().themeDetails).toEqual({});
    bridge.take('get_theme_detail', LIST[1].id).resolve(detailOf(LIST[1].id));
    await done;
    const state = sources.useStore.getState();
    expect(state.themeList).toEqual(LIST);
    expect(Object.keys(state.themeDetails)).toEqual([LIST[0].id, LIST[1].id]);
  });

  it.each([
    ['the list fails', 'list'],
    ['one detail fails', 'detail'],
    ['the list is no list', 'garbage'],
  ])('empties list and details when %s', async (_name, failure) => {
    const bridge = heldBridge();
    const sources = createCardThemeSources({ invoke: bridge.invoke });
    const done = sources.loadCardThemes();
    const list = bridge.take('list_themes');
    if (failure === 'list') list.reject('boom');
    else if (failure === 'garbage') list.resolve({ id: 'x' });
    else {
      list.resolve(LIST);
      await flush();
      bridge.take('get_theme_detail', LIST[0].id).resolve(detailOf(LIST[0].id));
      bridge.take('get_theme_detail', LIST[1].id).reject('detail failed');
      bridge.take('get_theme_detail', LIST[2].id).resolve(detailOf(LIST[2].id));
    }
    await done;
    expect(sources.useStore.getState()).toMatchObject({ themeList: [], themeDetails: {} });
  });

  it('a load overtaken by a newer one changes nothing when it ends', async () => {
    const bridge = heldBridge();
    const sources = createCardThemeSources({ invoke: bridge.invoke });
    const first = sources.loadCardThemes();
    const second = sources.loadCardThemes();
    const [older, newer] = [bridge.take('list_themes'), bridge.take('list_themes')];
    newer.resolve(LIST.slice(0, 1));
    await flush();
    bridge.take('get_theme_detail', LIST[0].id).resolve(detailOf(LIST[0].id));
    await second;
    older.reject('late failure');
    await first;
    expect(sources.useStore.getState().themeList).toEqual(LIST.slice(0, 1));
    expect(Object.keys(sources.useStore.getState().themeDetails)).toEqual([LIST[0].id]);
  });
});

describe('the selected theme detail', () => {
  it('keeps the previous detail until the answer arrives, and clears at once for family and custom', async () => {
    const bridge = heldBridge();
    const sources = createCardThemeSources({ invoke: bridge.invoke });
    const select = sources.selectCardTheme('ruvo-green');
    bridge.take('get_theme_detail', 'ruvo-green').resolve(RUVO_GREEN);
    await select;
    expect(sources.useStore.getState().selectedDetail).toEqual(RUVO_GREEN);
    void sources.selectCardTheme(LIST[1].id);
    expect(sources.useStore.getState()).toMatchObject({
      selectedId: LIST[1].id,
      selectedDetail: RUVO_GREEN,
    });
    void sources.selectCardTheme('custom');
    expect(sources.useStore.getState().selectedDetail).toBeNull();
    expect(bridge.pending.map((p) => p.args.themeId)).toEqual([LIST[1].id]);
    void sources.selectCardTheme('family-default');
    expect(sources.useStore.getState().selectedDetail).toBeNull();
  });

  it('takes only the answer for the theme chosen last, whatever the order of answers', async () => {
    const bridge = heldBridge();
    const sources = createCardThemeSources({ invoke: bridge.invoke });
    const first = sources.selectCardTheme(LIST[0].id);
    const last = sources.selectCardTheme(LIST[1].id);
    bridge.take('get_theme_detail', LIST[1].id).resolve(detailOf(LIST[1].id));
    await last;
    bridge.take('get_theme_detail', LIST[0].id).resolve(detailOf(LIST[0].id));
    await first;
    expect(sources.useStore.getState().selectedDetail?.id).toBe(LIST[1].id);

    const late = sources.selectCardTheme(LIST[2].id);
    void sources.selectCardTheme('family-default');
    bridge.take('get_theme_detail', LIST[2].id).resolve(detailOf(LIST[2].id));
    await late;
    expect(sources.useStore.getState().selectedDetail).toBeNull();
  });

  it.each([
    ['a null answer', (p: Pending) => p.resolve(null)],
    ['a failed call', (p: Pending) => p.reject('no bridge')],
    ['an answer that is no record', (p: Pending) => p.resolve('ruvo-green')],
  ])('%s leaves no selected detail', async (_name, answer) => {
    const bridge = heldBridge();
    const sources = createCardThemeSources({ invoke: bridge.invoke });
    const select = sources.selectCardTheme('ruvo-green');
    bridge.take('get_theme_detail').resolve(RUVO_GREEN);
    await select;
    const next = sources.selectCardTheme('card-midnight-amber');
    answer(bridge.take('get_theme_detail', 'card-midnight-amber'));
    await next;
    expect(sources.useStore.getState().selectedDetail).toBeNull();
  });

  it('a reset drops answers still on their way', async () => {
    const bridge = heldBridge();
    const sources = createCardThemeSources({ invoke: bridge.invoke });
    const load = sources.loadCardThemes();
    const select = sources.selectCardTheme('ruvo-green');
    sources.resetCardThemes();
    bridge.take('list_themes').resolve(LIST);
    bridge.take('get_theme_detail', 'ruvo-green').resolve(RUVO_GREEN);
    await select;
    await flush();
    expect(bridge.pending).toEqual([]);
    await load;
    expect(sources.useStore.getState()).toMatchObject({
      themeList: [],
      selectedDetail: null,
      selectedId: 'family-default',
    });
  });
});
