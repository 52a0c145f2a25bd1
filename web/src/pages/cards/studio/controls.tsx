// Controls and looks of the card studio's panels: headings, fields, buttons, choice groups.
import {
  useState,
  type CSSProperties,
  type PointerEvent as ReactPointerEvent,
  type ReactNode,
} from 'react';
import { clampSize, type SizeBounds } from './layoutPresets';

const inputLook: CSSProperties = {
  border: '1px solid var(--border)',
  borderRadius: 4,
  backgroundColor: 'var(--bg-input)',
  color: 'var(--text-primary)',
  padding: '3px 6px',
};

/** A caption over its control; a click on the caption reaches the control. */
export function FieldLabel({ caption, children }: { caption: string; children: ReactNode }) {
  return (
    <label className="field-label" style={{ display: 'block' }}>
      <span
        style={{
          display: 'block',
          fontSize: 12,
          fontWeight: 600,
          color: 'var(--text-secondary)',
          marginBottom: 5,
        }}
      >
        {caption}
      </span>
      {children}
    </label>
  );
}

export function CheckboxField({
  caption,
  checked,
  onChange,
}: {
  caption: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
}) {
  return (
    <label
      className="checkbox-field"
      style={{ display: 'inline-flex', alignItems: 'center', gap: 7, fontSize: 13 }}
    >
      <input
        type="checkbox"
        checked={checked}
        onChange={(event) => onChange(event.target.checked)}
      />
      {caption}
    </label>
  );
}

/** The number a size field reports for its text: at least 1, and 1 for an emptied field. */
export function sizeFromInput(text: string, bounds: SizeBounds): number {
  const value = text.trim() === '' ? NaN : Number(text);
  return Number.isFinite(value) ? clampSize(value, bounds) : bounds.min;
}

/**
 * A number field that reports `parse(text)` on every edit. While it has the focus it shows the
 * text as typed, so that an emptied field can be typed into again; on leaving it shows the
 * reported value.
 */
export function NumberField({
  value,
  parse,
  onChange,
  label,
  className,
  min,
  max,
}: {
  value: number;
  parse: (text: string) => number;
  onChange: (value: number) => void;
  label?: string;
  className?: string;
  min?: number;
  max?: number;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <input
      className={className}
      type="number"
      min={min}
      max={max}
      aria-label={label}
      value={draft ?? String(value)}
      onChange={(event) => {
        setDraft(event.target.value);
        onChange(parse(event.target.value));
      }}
      onBlur={() => setDraft(null)}
      style={{ ...inputLook, width: 92 }}
    />
  );
}

export function SizeInput({
  value,
  bounds,
  onChange,
  label,
}: {
  value: number;
  bounds: SizeBounds;
  onChange: (value: number) => void;
  label?: string;
}) {
  return (
    <NumberField
      className="size-input"
      min={bounds.min}
      max={bounds.max}
      label={label}
      value={value}
      parse={(text) => sizeFromInput(text, bounds)}
      onChange={onChange}
    />
  );
}

/** The colour picker's value: the text when it is "#" and six hex digits, else black. */
function pickerValue(value: string): string {
  return /^#[0-9a-fA-F]{6}$/.test(value) ? value.toLowerCase() : '#000000';
}

/** Caption, picker and text over one colour; the value is reported as typed, unchecked. */
export function ColorField({
  caption,
  value,
  onChange,
}: {
  caption: string;
  value: string;
  onChange: (value: string) => void;
}) {
  return (
    <div
      className="color-field"
      style={{ display: 'flex', alignItems: 'center', gap: 6, fontSize: 11 }}
    >
      <span style={{ width: 62, flexShrink: 0 }}>{caption}</span>
      <input
        type="color"
        aria-label={caption}
        value={pickerValue(value)}
        onChange={(event) => onChange(event.target.value)}
        style={{
          width: 32,
          height: 26,
          padding: 0,
          border: 'none',
          backgroundColor: 'transparent',
          flexShrink: 0,
          fontSize: 11,
        }}
      />
      <input
        type="text"
        aria-label={caption}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        style={{ ...inputLook, flex: 1, minWidth: 0, fontSize: 11 }}
      />
    </div>
  );
}

/** A column-resize handle between two panels; pressing it starts the resize. */
export function PanelDivider({
  label,
  onPress,
}: {
  label: string;
  onPress: (event: ReactPointerEvent<HTMLDivElement>) => void;
}) {
  return (
    <div
      className="panel-divider"
      role="separator"
      aria-orientation="vertical"
      aria-label={label}
      title={label}
      onPointerDown={onPress}
      style={{
        width: 6,
        flexShrink: 0,
        cursor: 'col-resize',
        touchAction: 'none',
        display: 'flex',
        justifyContent: 'center',
        padding: '0 2px',
      }}
    >
      <div style={{ width: '100%', backgroundColor: 'var(--border)' }} />
    </div>
  );
}

export const fieldLook: CSSProperties = {
  width: '100%',
  border: '1px solid var(--border)',
  borderRadius: 5,
  backgroundColor: 'var(--bg-input)',
  color: 'var(--text-primary)',
  padding: '5px 7px',
  fontSize: 13,
  fontFamily: 'inherit',
};

export const textAreaLook: CSSProperties = { ...fieldLook, resize: 'vertical', lineHeight: 1.45 };

export function buttonLook(primary = false, disabled = false): CSSProperties {
  return {
    padding: '6px 12px',
    fontSize: 13,
    borderRadius: 6,
    border: primary ? '1px solid var(--accent)' : '1px solid var(--border)',
    backgroundColor: primary ? 'var(--accent)' : 'transparent',
    color: primary ? '#fff' : 'var(--text-primary)',
    cursor: disabled ? 'default' : 'pointer',
    opacity: disabled ? 0.5 : 1,
    whiteSpace: 'nowrap',
  };
}

export const smallButtonLook = (disabled = false): CSSProperties => ({
  ...buttonLook(false, disabled),
  padding: '3px 9px',
  fontSize: 12,
});

/** A caption over a group of controls, as FieldLabel draws it (a group has no one control). */
export function GroupCaption({ caption, children }: { caption: string; children: ReactNode }) {
  return (
    <div>
      <div
        style={{ fontSize: 12, fontWeight: 600, color: 'var(--text-secondary)', marginBottom: 5 }}
      >
        {caption}
      </div>
      {children}
    </div>
  );
}

export function PanelHeading({ children }: { children: ReactNode }) {
  return <h2 style={{ fontSize: 14, fontWeight: 700, margin: 0, marginBottom: 12 }}>{children}</h2>;
}

export function Stack({ gap = 12, children }: { gap?: number; children: ReactNode }) {
  return <div style={{ display: 'flex', flexDirection: 'column', gap }}>{children}</div>;
}

/** A choice in a group: marked in the interface's accent colour when chosen. */
export function ChoiceButton({
  chosen,
  disabled = false,
  title,
  onClick,
  children,
  data,
}: {
  chosen: boolean;
  disabled?: boolean;
  title?: string;
  onClick: () => void;
  children: ReactNode;
  data?: Record<string, string>;
}) {
  return (
    <button
      type="button"
      aria-pressed={chosen}
      disabled={disabled}
      title={title}
      onClick={onClick}
      {...data}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 5,
        padding: '5px 6px',
        fontSize: 12,
        textAlign: 'left',
        borderRadius: 6,
        border: chosen ? '1px solid var(--accent)' : '1px solid var(--border)',
        backgroundColor: chosen
          ? 'color-mix(in srgb, var(--accent) 18%, transparent)'
          : 'transparent',
        color: 'var(--text-primary)',
        cursor: disabled ? 'default' : 'pointer',
        opacity: disabled ? 0.4 : 1,
        minWidth: 0,
      }}
    >
      {children}
    </button>
  );
}

export function TwoColumns({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div
      role="group"
      aria-label={label}
      style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 6 }}
    >
      {children}
    </div>
  );
}

export const hintLook: CSSProperties = {
  fontSize: 11,
  color: 'var(--text-secondary)',
  lineHeight: 1.45,
  margin: 0,
};
