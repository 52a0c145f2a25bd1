// The article's Markdown text area. It alone reads the text, so a key press renders it alone; and
// it is laid out on its own (strict containment): without that, each key laid the whole page out
// again, the preview frame's long document included, and a fast typist's keys queued up behind.
// Its undo and redo keys walk the store's history of the text, not the web view's own, which
// every render of the preview empties.
import { forwardRef, useEffect, useImperativeHandle, useRef } from 'react';
import { editKind, historyKey, type HistoryMove, type TextSelection } from './editHistory';
import { articleStore } from './articleStore';

/** Keys that move the caret: the typing after them is a new undo step. */
const CARET_KEYS = new Set([
  'ArrowLeft',
  'ArrowRight',
  'ArrowUp',
  'ArrowDown',
  'Home',
  'End',
  'PageUp',
  'PageDown',
]);

/** What the field's events tell about the edit under way. */
interface Typing {
  /** The selection when the edit began, from its beforeinput. */
  before: TextSelection | null;
  composing: boolean;
}

/** Puts an undo or redo in the field through its own editing, which keeps the caret in view;
 * the text set directly where that editing does not give `text`. */
function showMove(area: HTMLTextAreaElement, move: HistoryMove, text: string): void {
  area.setSelectionRange(move.start, move.end);
  const done =
    move.text === ''
      ? document.execCommand('delete')
      : document.execCommand('insertText', false, move.text);
  if (!done || area.value !== text) area.value = text;
  area.setSelectionRange(move.select.start, move.select.end);
}

export const MarkdownEditor = forwardRef<HTMLTextAreaElement>(function MarkdownEditor(_props, ref) {
  const text = articleStore.useStore((s) => s.text);
  const areaRef = useRef<HTMLTextAreaElement>(null);
  const typing = useRef<Typing>({ before: null, composing: false });
  useImperativeHandle(ref, () => areaRef.current as HTMLTextAreaElement, []);

  useEffect(() => {
    const area = areaRef.current;
    if (!area) return;
    const state = typing.current;
    let compositionEnd: ReturnType<typeof setTimeout> | undefined;
    const move = (direction: 'undo' | 'redo') =>
      articleStore.moveInHistory(direction, (step, text) => showMove(area, step, text));
    const onKeyDown = (event: KeyboardEvent) => {
      state.before = null;
      if (event.defaultPrevented || event.isComposing) return;
      const direction = historyKey(event);
      if (direction) {
        // The page's own: the web view's history would undo what is no longer there.
        event.preventDefault();
        move(direction);
      } else if (CARET_KEYS.has(event.key)) articleStore.sealEdits();
    };
    const onBeforeInput = (event: InputEvent) => {
      if (event.inputType === 'historyUndo' || event.inputType === 'historyRedo') {
        event.preventDefault();
        move(event.inputType === 'historyUndo' ? 'undo' : 'redo');
        return;
      }
      state.before = { start: area.selectionStart, end: area.selectionEnd };
    };
    const onCompositionStart = () => {
      clearTimeout(compositionEnd);
      state.composing = true;
    };
    // The composition's last input may come right after its end, in the same task.
    const onCompositionEnd = () => {
      compositionEnd = setTimeout(() => (state.composing = false));
    };
    area.addEventListener('keydown', onKeyDown);
    area.addEventListener('beforeinput', onBeforeInput);
    area.addEventListener('compositionstart', onCompositionStart);
    area.addEventListener('compositionend', onCompositionEnd);
    area.addEventListener('mousedown', articleStore.sealEdits);
    area.addEventListener('blur', articleStore.sealEdits);
    return () => {
      clearTimeout(compositionEnd);
      area.removeEventListener('keydown', onKeyDown);
      area.removeEventListener('beforeinput', onBeforeInput);
      area.removeEventListener('compositionstart', onCompositionStart);
      area.removeEventListener('compositionend', onCompositionEnd);
      area.removeEventListener('mousedown', articleStore.sealEdits);
      area.removeEventListener('blur', articleStore.sealEdits);
    };
  }, []);

  return (
    <textarea
      ref={areaRef}
      className="article-markdown"
      spellCheck={false}
      value={text}
      onChange={(event) => {
        const area = event.target;
        const input = event.nativeEvent as InputEvent;
        const state = typing.current;
        articleStore.editText(area.value, {
          kind: editKind(input.inputType),
          before: state.before,
          after: { start: area.selectionStart, end: area.selectionEnd },
          composing: state.composing || input.isComposing,
        });
        state.before = null;
      }}
      style={{
        flex: 1,
        minHeight: 200,
        contain: 'strict',
        fontFamily: 'var(--font-mono)',
        fontSize: 13,
        lineHeight: 1.6,
        padding: 12,
        border: 'none',
        resize: 'none',
        outline: 'none',
        background: 'var(--bg-secondary)',
        color: 'var(--text-primary)',
      }}
    />
  );
});
