import type { ArticleTexts } from '../articleTexts';
import { buttonStyle, checkRowStyle, sectionLabelStyle } from '../articleStyles';
import { DEFAULT_ACCENT, type AnnotationStyle } from './annotationStyle';
import { COLOR_FIELD_COLUMNS, ColorField } from './ColorField';

/** Underline, bold and accent colour of emphasised keywords. */
export function AnnotationStyleControls({
  texts,
  style,
  onChange,
}: {
  texts: ArticleTexts;
  style: AnnotationStyle;
  onChange: (patch: Partial<AnnotationStyle>) => void;
}) {
  return (
    <div className="annotation-style" style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
      <div style={{ ...sectionLabelStyle, marginTop: 8 }}>{texts.annotationStyle}</div>
      <div style={{ display: 'flex', gap: 16 }}>
        <label style={checkRowStyle}>
          <input
            type="checkbox"
            data-field="underline"
            checked={style.underline}
            onChange={(e) => onChange({ underline: e.target.checked })}
          />
          {texts.underline}
        </label>
        <label style={checkRowStyle}>
          <input
            type="checkbox"
            data-field="bold"
            checked={style.bold}
            onChange={(e) => onChange({ bold: e.target.checked })}
          />
          {texts.bold}
        </label>
      </div>
      <div
        style={{
          display: 'grid',
          gridTemplateColumns: `${COLOR_FIELD_COLUMNS} auto`,
          columnGap: 6,
          alignItems: 'center',
        }}
      >
        <ColorField
          field="accent"
          label={texts.accent}
          value={style.color}
          onChange={(color) => onChange({ color })}
        />
        <button
          type="button"
          className="accent-reset"
          title="恢复默认强调色"
          aria-label="恢复默认强调色"
          onClick={() => onChange({ color: DEFAULT_ACCENT })}
          style={buttonStyle}
        >
          {texts.reset}
        </button>
      </div>
    </div>
  );
}
