// A text input and a text area over a store's text that show every key at once and hand the text
// to the store after a pause, when left and when they go away (useDraftText).
import type { InputHTMLAttributes, TextareaHTMLAttributes } from 'react';
import { useDraftText } from './useDraftText';

interface DraftProps {
  /** The store's text. */
  value: string;
  /** Writes a text to the store. */
  onCommit: (text: string) => void;
}

type Without<T> = Omit<T, 'value' | 'defaultValue' | 'onChange' | 'onBlur'>;

export function DraftInput({
  value,
  onCommit,
  ...rest
}: DraftProps & Without<InputHTMLAttributes<HTMLInputElement>>) {
  const draft = useDraftText(value, onCommit);
  return (
    <input
      {...rest}
      value={draft.value}
      onChange={(event) => draft.change(event.target.value)}
      onBlur={draft.flush}
    />
  );
}

export function DraftTextArea({
  value,
  onCommit,
  ...rest
}: DraftProps & Without<TextareaHTMLAttributes<HTMLTextAreaElement>>) {
  const draft = useDraftText(value, onCommit);
  return (
    <textarea
      {...rest}
      value={draft.value}
      onChange={(event) => draft.change(event.target.value)}
      onBlur={draft.flush}
    />
  );
}
