import { useDraftText } from '../../../components/useDraftText';
import { inputStyle } from '../articleStyles';

/** The picker's value: the text when it is "#" and six hex digits, else black. */
function pickerValue(value: string): string {
  return /^#[0-9a-fA-F]{6}$/.test(value) ? value.toLowerCase() : '#000000';
}

/**
 * Columns of a grid that holds ColorField rows: the labels as wide as the widest of them in the
 * current language (at least 50 px), the picker, the text input; further columns may follow.
 */
export const COLOR_FIELD_COLUMNS = 'minmax(50px, max-content) 32px minmax(0, 1fr)';

/**
 * A label, a colour picker and a free text input over one colour value; a row of its grid. The
 * text shows each key at once and reaches `onChange` after a pause or when the field is left; a
 * pick reaches it at once.
 */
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
  const draft = useDraftText(value, onChange);
  return (
    <div
      className="color-field"
      data-field={field}
      style={{
        display: 'grid',
        gridColumn: '1 / span 3',
        gridTemplateColumns: 'subgrid',
        alignItems: 'center',
        minWidth: 0,
      }}
    >
      <span style={{ fontSize: 12, color: 'var(--text-muted)', whiteSpace: 'nowrap' }}>
        {label}
      </span>
      <input
        type="color"
        aria-label={label}
        value={pickerValue(draft.value)}
        onChange={(event) => onChange(event.target.value)}
        style={{
          width: 32,
          height: 24,
          padding: 0,
          border: '1px solid var(--border)',
          borderRadius: 4,
          background: 'transparent',
          cursor: 'pointer',
        }}
      />
      <input
        type="text"
        aria-label={label}
        value={draft.value}
        onChange={(event) => draft.change(event.target.value)}
        onBlur={draft.flush}
        style={{ ...inputStyle, minWidth: 0 }}
      />
    </div>
  );
}
