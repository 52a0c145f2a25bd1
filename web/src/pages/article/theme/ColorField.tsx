import { inputStyle } from '../articleStyles';

/** The picker's value: the text when it is "#" and six hex digits, else black. */
function pickerValue(value: string): string {
  return /^#[0-9a-fA-F]{6}$/.test(value) ? value.toLowerCase() : '#000000';
}

/** A label, a colour picker and a free text input over one colour value. */
export function ColorField({
  label,
  field,
  value,
  onChange,
}: {
  label: string;
  field: string;
  value: string;
  onChange: (value: string) => void;
}) {
  return (
    <div className="color-field" data-field={field} style={{ display: 'flex', alignItems: 'center', gap: 6, minWidth: 0, flex: 1 }}>
      <span style={{ fontSize: 12, color: 'var(--text-muted)', width: 50, flexShrink: 0 }}>{label}</span>
      <input
        type="color"
        aria-label={label}
        value={pickerValue(value)}
        onChange={(event) => onChange(event.target.value)}
        style={{ width: 32, height: 24, padding: 0, border: '1px solid var(--border)', borderRadius: 4, background: 'transparent', flexShrink: 0, cursor: 'pointer' }}
      />
      <input
        type="text"
        aria-label={label}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        style={{ ...inputStyle, flex: 1, minWidth: 0 }}
      />
    </div>
  );
}
