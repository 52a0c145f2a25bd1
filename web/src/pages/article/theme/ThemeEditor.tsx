import type { ArticleTexts } from '../articleTexts';
import { buttonStyle, checkRowStyle, sectionLabelStyle, selectStyle } from '../articleStyles';
import type { ThemeMeta } from '../../../services/themeTypes';
import { COLOR_FIELD_COLUMNS, ColorField } from './ColorField';

type NumberField = {
  [K in keyof ThemeMeta]: ThemeMeta[K] extends number ? K : never;
}[keyof ThemeMeta];
type ColorKey =
  'primary' | 'lightBg' | 'lightTag' | 'darkText' | 'titleColor' | 'bodyColor' | 'ruleColor';

const COLOR_FIELDS: [ColorKey, keyof ThemeMeta][] = [
  ['primary', 'primary'],
  ['lightBg', 'light_bg'],
  ['lightTag', 'light_tag'],
  ['darkText', 'dark_text'],
  ['titleColor', 'title_color'],
  ['bodyColor', 'body_color'],
  ['ruleColor', 'rule_color'],
];

const HEADING_ROWS: { label: string; size: NumberField; sizes: number[]; weight: NumberField }[] = [
  { label: '一级标题', size: 'h1_font_size', sizes: [20, 22, 26], weight: 'h1_font_weight' },
  { label: '二级标题', size: 'h2_font_size', sizes: [17, 19, 22], weight: 'h2_font_weight' },
  { label: '三级标题', size: 'h3_font_size', sizes: [14, 16, 18], weight: 'h3_font_weight' },
];

const WEIGHTS: [number, string][] = [
  [500, '中等'],
  [700, '粗体'],
  [800, '特粗'],
];

const BODY_ROWS: { label: string; field: NumberField }[] = [
  { label: '正文', field: 'body_font_size' },
  { label: '列表', field: 'list_font_size' },
  { label: '引用', field: 'quote_font_size' },
  { label: '提示块', field: 'tip_font_size' },
];
const BODY_SIZES = [14, 15, 16, 17];

/** A select over fixed numbers; a record value outside them shows as a disabled entry. */
function NumberSelect({
  field,
  label,
  value,
  choices,
  onChange,
}: {
  field: NumberField;
  label: string;
  value: number;
  choices: [number, string][];
  onChange: (value: number) => void;
}) {
  const known = choices.some(([choice]) => choice === value);
  return (
    <select
      data-field={field}
      aria-label={label}
      value={String(value)}
      onChange={(event) => onChange(Number(event.target.value))}
      style={{ ...selectStyle, minWidth: 0 }}
    >
      {!known && (
        <option value={String(value)} disabled>
          {value}
        </option>
      )}
      {choices.map(([choice, text]) => (
        <option key={choice} value={String(choice)}>
          {text}
        </option>
      ))}
    </select>
  );
}

const sizeChoices = (sizes: number[]): [number, string][] => sizes.map((s) => [s, `${s}px`]);
const rowLabel = { fontSize: 12, color: 'var(--text-muted)' } as const;

/** Colours, heading and body typography and the minimal flag of the chosen theme record. */
export function ThemeEditor({
  texts,
  record,
  onEdit,
  onReset,
}: {
  texts: ArticleTexts;
  record: ThemeMeta;
  onEdit: (patch: Partial<ThemeMeta>) => void;
  onReset: () => void;
}) {
  return (
    <div className="theme-editor" style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
      <div style={{ ...sectionLabelStyle, marginTop: 8 }}>{texts.colors}</div>
      <div
        className="theme-colors"
        style={{ display: 'grid', gridTemplateColumns: COLOR_FIELD_COLUMNS, gap: '8px 6px' }}
      >
        {COLOR_FIELDS.map(([key, field]) => (
          <ColorField
            key={field}
            field={field}
            label={texts[key]}
            value={String(record[field])}
            onChange={(value) => onEdit({ [field]: value })}
          />
        ))}
      </div>
      <div style={{ ...sectionLabelStyle, marginTop: 8 }}>{texts.titleLayout}</div>
      {HEADING_ROWS.map((row) => (
        <div
          key={row.size}
          style={{
            display: 'grid',
            gridTemplateColumns: '58px 1fr 1fr',
            gap: 6,
            alignItems: 'center',
          }}
        >
          <span style={rowLabel}>{row.label}</span>
          <NumberSelect
            field={row.size}
            label={row.label}
            value={record[row.size]}
            choices={sizeChoices(row.sizes)}
            onChange={(v) => onEdit({ [row.size]: v })}
          />
          <NumberSelect
            field={row.weight}
            label={row.label}
            value={record[row.weight]}
            choices={WEIGHTS}
            onChange={(v) => onEdit({ [row.weight]: v })}
          />
        </div>
      ))}
      <div style={{ ...sectionLabelStyle, marginTop: 8 }}>{texts.bodyLayout}</div>
      {BODY_ROWS.map((row) => (
        <div
          key={row.field}
          style={{ display: 'grid', gridTemplateColumns: '58px 1fr', gap: 6, alignItems: 'center' }}
        >
          <span style={rowLabel}>{row.label}</span>
          <NumberSelect
            field={row.field}
            label={row.label}
            value={record[row.field]}
            choices={sizeChoices(BODY_SIZES)}
            onChange={(v) => onEdit({ [row.field]: v })}
          />
        </div>
      ))}
      <label style={checkRowStyle}>
        <input
          type="checkbox"
          data-field="minimal"
          checked={record.minimal}
          onChange={(event) => onEdit({ minimal: event.target.checked })}
        />
        极简风格
      </label>
      <div>
        <button
          type="button"
          className="theme-editor-reset"
          onClick={onReset}
          style={{ ...buttonStyle, padding: '6px 12px' }}
        >
          {texts.reset}
        </button>
      </div>
    </div>
  );
}
