import { describe, expect, it } from 'vitest';
import {
  createEditHistory,
  editKind,
  historyKey,
  MAX_STEPS,
  type EditKind,
  type HistoryMove,
} from './editHistory';

/** A text with "«" and "»" marking its selection. */
function marked(input: string) {
  const start = input.indexOf('«');
  const end = input.indexOf('»') - 1;
  return { text: input.replace('«', '').replace('»', ''), selection: { start, end } };
}

const show = (text: string, start: number, end: number) =>
  `${text.slice(0, start)}«${text.slice(start, end)}»${text.slice(end)}`;

type Op =
  /** An edit of the field from the first state to the second. */
  | ['edit', string, string, EditKind, { composing?: boolean }?]
  /** An edit from outside the field, with no selection known. */
  | ['outside', string]
  /** An undo or redo, and the state it leaves (null: nothing to take). */
  | ['undo' | 'redo', string | null]
  | ['seal'];

function play(initial: string, ops: Op[]) {
  const history = createEditHistory(initial);
  for (const op of ops) {
    if (op[0] === 'edit') {
      const from = marked(op[1]);
      const to = marked(op[2]);
      expect(history.text(), `${op[1]} starts from the text`).toBe(from.text);
      history.record(to.text, {
        kind: op[3],
        before: from.selection,
        after: to.selection,
        composing: op[4]?.composing,
      });
    } else if (op[0] === 'outside') history.record(op[1], { kind: 'step' });
    else if (op[0] === 'seal') history.seal();
    else {
      const before = history.text();
      const move: HistoryMove | null = op[0] === 'undo' ? history.undo() : history.redo();
      if (op[1] === null) {
        expect(move, `${op[0]} has nothing to take`).toBeNull();
        continue;
      }
      expect(move, `${op[0]} to ${op[1]}`).not.toBeNull();
      const text = before.slice(0, move!.start) + move!.text + before.slice(move!.end);
      expect(text).toBe(history.text());
      expect(show(text, move!.select.start, move!.select.end)).toBe(op[1]);
    }
  }
}

describe('the edit history', () => {
  it.each<[string, string, Op[]]>([
    [
      'a typing run is one step',
      '',
      [
        ['edit', '«»', 'a«»', 'typing'],
        ['edit', 'a«»', 'ab«»', 'typing'],
        ['edit', 'ab«»', 'ab\n«»', 'typing'],
        ['edit', 'ab\n«»', 'ab\nc«»', 'typing'],
        ['undo', '«»'],
        ['undo', null],
        ['redo', 'ab\nc«»'],
        ['redo', null],
      ],
    ],
    [
      'deleting joins the run that typed',
      'x',
      [
        ['edit', 'x«»', 'xab«»', 'typing'],
        ['edit', 'xab«»', 'xa«»', 'typing'],
        ['undo', 'x«»'],
      ],
    ],
    [
      'a run that deletes before its start keeps what it deleted',
      'xy',
      [
        ['edit', 'xy«»', 'xya«»', 'typing'],
        ['edit', 'xya«»', '«»', 'typing'],
        ['undo', 'xy«»'],
        ['redo', '«»'],
      ],
    ],
    [
      'a forward delete after typing joins it',
      'abcd',
      [
        ['edit', 'ab«»cd', 'abx«»cd', 'typing'],
        ['edit', 'abx«»cd', 'abx«»d', 'typing'],
        ['undo', 'ab«»cd'],
      ],
    ],
    [
      'a run that ends where it began leaves no step',
      'q',
      [
        ['edit', 'q«»', 'qa«»', 'typing'],
        ['edit', 'qa«»', 'q«»', 'typing'],
        ['undo', null],
      ],
    ],
    [
      'a moved caret starts a new step',
      'abc',
      [
        ['edit', 'abc«»', 'abcd«»', 'typing'],
        ['edit', 'a«»bcd', 'ax«»bcd', 'typing'],
        ['undo', 'a«»bcd'],
        ['undo', 'abc«»'],
      ],
    ],
    [
      'typing over a selection starts a new step',
      'one two',
      [
        ['edit', 'one two«»', 'one twos«»', 'typing'],
        ['edit', 'one «twos»', 'one 2«»', 'typing'],
        ['undo', 'one «twos»'],
        ['undo', 'one two«»'],
      ],
    ],
    [
      'a paste is a step of its own between runs',
      '',
      [
        ['edit', '«»', 'ab«»', 'typing'],
        ['edit', 'ab«»', 'abXY«»', 'step'],
        ['edit', 'abXY«»', 'abXYc«»', 'typing'],
        ['undo', 'abXY«»'],
        ['undo', 'ab«»'],
        ['undo', '«»'],
      ],
    ],
    [
      'a toolbar edit restores its selection both ways',
      'x please',
      [
        ['edit', 'x «please»', 'x **«please»**', 'step'],
        ['undo', 'x «please»'],
        ['redo', 'x **«please»**'],
      ],
    ],
    [
      'a sealed run takes the next keys as a new step',
      '',
      [
        ['edit', '«»', 'a«»', 'typing'],
        ['seal'],
        ['edit', 'a«»', 'ab«»', 'typing'],
        ['undo', 'a«»'],
      ],
    ],
    [
      'typing after an undo does not join the step before it',
      '',
      [
        ['edit', '«»', 'ab«»', 'typing'],
        ['edit', '«ab»', '**«ab»**', 'step'],
        ['undo', '«ab»'],
        ['edit', 'ab«»', 'abc«»', 'typing'],
        ['undo', 'ab«»'],
        ['undo', '«»'],
      ],
    ],
    [
      'a new edit drops what was undone',
      '',
      [
        ['edit', '«»', 'a«»', 'typing'],
        ['undo', '«»'],
        ['edit', '«»', 'b«»', 'typing'],
        ['redo', null],
        ['undo', '«»'],
        ['redo', 'b«»'],
      ],
    ],
    [
      'undo and redo walk several steps both ways',
      '',
      [
        ['edit', '«»', 'a«»', 'step'],
        ['edit', 'a«»', 'ab«»', 'step'],
        ['edit', 'ab«»', 'abc«»', 'step'],
        ['undo', 'ab«»'],
        ['undo', 'a«»'],
        ['redo', 'ab«»'],
        ['redo', 'abc«»'],
        ['undo', 'ab«»'],
      ],
    ],
    [
      'a text dragged elsewhere is one step',
      'abcdef',
      [
        ['edit', 'ab«cd»ef', 'ab«»ef', 'dragDelete'],
        ['edit', 'a«»bef', 'a«cd»bef', 'drop'],
        ['undo', 'ab«cd»ef'],
        ['redo', 'a«cd»bef'],
      ],
    ],
    [
      'a drop from outside is a step of its own',
      'ab',
      [
        ['edit', 'ab«»', 'abc«»', 'typing'],
        ['edit', 'a«»bc', 'a«dropped»bc', 'drop'],
        ['undo', 'a«»bc'],
        ['undo', 'ab«»'],
      ],
    ],
    [
      'a composition is one run wherever its selection stood',
      'x',
      [
        ['edit', 'x«»', 'xn«»', 'typing', { composing: true }],
        ['edit', 'x«n»', 'xni«»', 'typing', { composing: true }],
        ['edit', 'x«ni»', 'x你«»', 'typing', { composing: true }],
        ['undo', 'x«»'],
        ['redo', 'x你«»'],
      ],
    ],
    [
      'a character outside the basic plane is undone whole',
      'a',
      [
        ['edit', 'a«»', 'a😀«»', 'typing'],
        ['edit', 'a😀«»', 'a😀😁«»', 'typing'],
        ['undo', 'a«»'],
      ],
    ],
    [
      'a replacement from outside is one step, its changed range selected',
      'title one\nbody',
      [
        ['edit', 'title one\nbody«»', 'title one\nbody!«»', 'typing'],
        ['outside', 'title two\nbody!'],
        ['undo', 'title «one»\nbody!'],
        ['redo', 'title two«»\nbody!'],
        ['undo', 'title «one»\nbody!'],
        ['undo', 'title one\nbody«»'],
      ],
    ],
    [
      'an edit that changes nothing is no step',
      'same',
      [
        ['outside', 'same'],
        ['undo', null],
      ],
    ],
  ])('%s', (_name, initial, ops) => play(initial, ops));

  it('keeps the latest steps only', () => {
    const history = createEditHistory('');
    for (let i = 1; i <= MAX_STEPS + 5; i += 1) history.record('x'.repeat(i), { kind: 'step' });
    let undos = 0;
    while (history.undo()) undos += 1;
    expect(undos).toBe(MAX_STEPS);
    expect(history.text()).toBe('x'.repeat(5));
  });

  it('forgets every step on a reset', () => {
    const history = createEditHistory('a');
    history.record('ab', { kind: 'typing' });
    history.record('abc', { kind: 'step' });
    history.undo();
    history.reset('new');
    expect([history.text(), history.undo(), history.redo()]).toEqual(['new', null, null]);
  });
});

describe('editKind', () => {
  it.each([
    ['insertText', 'typing'],
    ['insertLineBreak', 'typing'],
    ['insertCompositionText', 'typing'],
    ['deleteContentBackward', 'typing'],
    ['deleteWordBackward', 'typing'],
    ['insertFromPaste', 'step'],
    ['deleteByCut', 'step'],
    ['insertReplacementText', 'step'],
    ['deleteByDrag', 'dragDelete'],
    ['insertFromDrop', 'drop'],
    [undefined, 'step'],
  ])('%s is %s', (inputType, kind) => expect(editKind(inputType)).toBe(kind));
});

describe('historyKey', () => {
  const press = (key: string, mods: string) => ({
    key,
    ctrlKey: mods.includes('c'),
    shiftKey: mods.includes('s'),
    altKey: mods.includes('a'),
    metaKey: mods.includes('m'),
  });
  it.each([
    ['z', 'c', 'undo'],
    ['Z', 'cs', 'redo'],
    ['y', 'c', 'redo'],
    ['Y', 'cs', null],
    ['z', '', null],
    ['z', 'ca', null],
    ['z', 'cm', null],
    ['x', 'c', null],
  ])('%s with %s', (key, mods, wanted) => expect(historyKey(press(key, mods))).toBe(wanted));
});
