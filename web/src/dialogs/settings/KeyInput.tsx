import { forwardRef, type CSSProperties } from 'react';
import { inputStyle } from './settingsStyles';

/**
 * A password field that is never controlled, so a typed key stays in the field's value and
 * never reaches a DOM attribute. The parent learns only whether it holds more than blanks.
 */
export const KeyInput = forwardRef<
  HTMLInputElement,
  { placeholder: string; onFilled: (filled: boolean) => void; style?: CSSProperties; name: string }
>(function KeyInput({ placeholder, onFilled, style, name }, ref) {
  return (
    <input
      ref={ref}
      type="password"
      name={name}
      autoComplete="off"
      spellCheck={false}
      placeholder={placeholder}
      style={{ ...inputStyle, flex: 1, ...style }}
      onInput={(event) => onFilled(event.currentTarget.value.trim() !== '')}
    />
  );
});
