// The article editor's own undo history. The web view empties a page's undo history whenever a
// frame's document is replaced, and the preview replaces its frame's document at every render;
// so the editor records its edits here and undoes them itself. A step keeps only the span it
// changed and the selections around it: a long article's history costs what its edits cost.
import { changedSpan } from './markdownEdits';

export interface TextSelection {
  start: number;
  end: number;
}

/** How an edit joins the history: `typing` runs on in the open typing step while the edit
 * starts where the last one left the selection (or while a composition lasts), as a field's own
 * typing does; `drop` joins the `dragDelete` right before it (a text moved by dragging); a
 * `step` stands alone. */
export type EditKind = 'typing' | 'dragDelete' | 'drop' | 'step';

export interface EditInput {
  kind: EditKind;
  /** The selection the edit started from; the changed range when unknown. */
  before?: TextSelection | null;
  /** The selection the edit left; a caret after the inserted text when unknown. */
  after?: TextSelection | null;
  /** An input method's composition is under way: its edits are one run wherever they land. */
  composing?: boolean;
}

/** What an undo or a redo does to the text: [start, end) becomes `text`, then `select`. */
export interface HistoryMove {
  start: number;
  end: number;
  text: string;
  select: TextSelection;
}

/** The steps kept; the oldest goes first. */
export const MAX_STEPS = 1000;

interface Step {
  start: number;
  removed: string;
  inserted: string;
  before: TextSelection;
  after: TextSelection;
  kind: EditKind;
  /** Later edits may still join it. */
  open: boolean;
}

export type EditHistory = ReturnType<typeof createEditHistory>;

const sameSelection = (a: TextSelection, b: TextSelection) =>
  a.start === b.start && a.end === b.end;

const caret = (at: number): TextSelection => ({ start: at, end: at });

const applyMove = (text: string, move: HistoryMove) =>
  text.slice(0, move.start) + move.text + text.slice(move.end);

export function createEditHistory(initial: string) {
  let text = initial;
  let done: Step[] = [];
  let undone: Step[] = [];

  function joins(last: Step | undefined, input: EditInput, before: TextSelection): boolean {
    if (!last?.open) return false;
    if (input.kind === 'typing')
      return last.kind === 'typing' && (!!input.composing || sameSelection(before, last.after));
    return input.kind === 'drop' && last.kind === 'dragDelete';
  }

  /** `last` (which turned a text into `prior`) and then the edit of `prior` into `next`, as
   * one step; false when together they change nothing. */
  function merge(last: Step, prior: string, next: string, start: number, removed: number): boolean {
    const inserted = next.length - prior.length + removed;
    const lo = Math.min(last.start, start);
    const lastEnd = last.start + last.inserted.length;
    const hi = Math.max(lastEnd, start + removed);
    const wholeRemoved = prior.slice(lo, last.start) + last.removed + prior.slice(lastEnd, hi);
    const wholeInserted = next.slice(lo, hi - removed + inserted);
    const span = changedSpan(wholeRemoved, wholeInserted);
    if (span.start === span.end && span.text === '') return false;
    last.start = lo + span.start;
    last.removed = wholeRemoved.slice(span.start, span.end);
    last.inserted = span.text;
    return true;
  }

  /** Ends the open step: the next edit starts a step of its own. */
  function seal(): void {
    const last = done[done.length - 1];
    if (last) last.open = false;
  }

  return {
    /** The text as the history knows it: after every recorded edit, undo and redo. */
    text: () => text,
    canUndo: () => done.length > 0,
    canRedo: () => undone.length > 0,

    /** Records the edit that turned the text into `next`; nothing when it is the same. A new
     * edit drops what was undone. */
    record(next: string, input: EditInput): void {
      const prior = text;
      if (next === prior) return;
      const span = changedSpan(prior, next);
      const before = input.before ?? { start: span.start, end: span.end };
      const after = input.after ?? caret(span.start + span.text.length);
      text = next;
      undone = [];
      const last = done[done.length - 1];
      if (joins(last, input, before)) {
        if (!merge(last, prior, next, span.start, span.end - span.start)) {
          done.pop();
          return;
        }
        last.after = after;
        if (input.kind === 'drop') {
          last.kind = 'step';
          last.open = false;
        }
        return;
      }
      done.push({
        start: span.start,
        removed: prior.slice(span.start, span.end),
        inserted: span.text,
        before,
        after,
        kind: input.kind,
        open: input.kind !== 'step',
      });
      if (done.length > MAX_STEPS) done.shift();
    },

    seal,

    /** Takes the last step back; null when there is none. */
    undo(): HistoryMove | null {
      const step = done.pop();
      if (!step) return null;
      step.open = false;
      undone.push(step);
      seal();
      const move = {
        start: step.start,
        end: step.start + step.inserted.length,
        text: step.removed,
        select: step.before,
      };
      text = applyMove(text, move);
      return move;
    },

    /** Does the last undone step again; null when there is none. */
    redo(): HistoryMove | null {
      const step = undone.pop();
      if (!step) return null;
      seal();
      done.push(step);
      const move = {
        start: step.start,
        end: step.start + step.removed.length,
        text: step.inserted,
        select: step.after,
      };
      text = applyMove(text, move);
      return move;
    },

    /** Forgets every step; the text is `next` from now on. */
    reset(next: string): void {
      text = next;
      done = [];
      undone = [];
    },
  };
}

/** The kind of a field's edit by its input type. */
export function editKind(inputType: string | undefined): EditKind {
  switch (inputType) {
    case 'insertText':
    case 'insertLineBreak':
    case 'insertParagraph':
    case 'insertCompositionText':
    case 'insertFromComposition':
    case 'deleteCompositionText':
    case 'deleteContentBackward':
    case 'deleteContentForward':
    case 'deleteWordBackward':
    case 'deleteWordForward':
    case 'deleteSoftLineBackward':
    case 'deleteSoftLineForward':
    case 'deleteHardLineBackward':
    case 'deleteHardLineForward':
      return 'typing';
    case 'deleteByDrag':
      return 'dragDelete';
    case 'insertFromDrop':
      return 'drop';
    default:
      return 'step';
  }
}

/** ctrl+z undoes; ctrl+shift+z and ctrl+y redo. */
export function historyKey(event: {
  key: string;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}): 'undo' | 'redo' | null {
  if (!event.ctrlKey || event.altKey || event.metaKey) return null;
  const key = event.key.toLowerCase();
  if (key === 'z') return event.shiftKey ? 'redo' : 'undo';
  if (key === 'y' && !event.shiftKey) return 'redo';
  return null;
}
