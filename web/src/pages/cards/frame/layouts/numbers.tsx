// The `numbers` layout: a top bar, one key figure over the title, the sections as a row of
// labelled columns.
import { line } from '../cardPalette';
import { twoDigits } from '../cardTables';
import {
  balanced,
  clippedFill,
  SectionText,
  Subtitle,
  Title,
  TopBar,
  type CompositionProps,
} from '../compositionParts';
import { equalColumns } from '../compositionRules';
import { numbersPlan } from '../layoutRules';

export function Numbers({ copy, palette: p, titleSize, bodySize }: CompositionProps) {
  const plan = numbersPlan(copy, titleSize);
  const n = copy.sections.length;
  return (
    <div style={clippedFill}>
      <TopBar
        part="top-bar"
        left={<>KEY FIGURE / {twoDigits(n)}</>}
        right="QV—VISUAL"
        style={{
          alignItems: 'center',
          color: p.muted,
          fontSize: bodySize - 7,
          fontWeight: 800,
          paddingBottom: 20,
          borderBottom: line(3, p.foreground),
        }}
      />
      <div
        data-part="middle"
        style={{
          flex: 1,
          minHeight: 0,
          position: 'relative',
          padding: '34px 0',
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
        }}
      >
        <div
          data-part="disc"
          style={{
            position: 'absolute',
            left: '-7%',
            top: '4%',
            width: '54%',
            aspectRatio: '1',
            borderRadius: '50%',
            backgroundColor: p.accent,
            opacity: 0.13,
          }}
        />
        <div style={{ position: 'relative', width: '100%', textAlign: 'center' }}>
          <div
            data-part="key-figure"
            style={{
              color: p.accent,
              fontSize: plan.keyFigureSize,
              lineHeight: 0.72,
              fontWeight: 950,
              letterSpacing: 0,
            }}
          >
            {plan.keyFigure}
          </div>
          <Title
            text={copy.title}
            style={{
              maxWidth: '88%',
              margin: '38px auto 0',
              fontSize: titleSize * 0.86,

              fontWeight: 900,
              ...balanced,
            }}
          />
          <Subtitle
            text={copy.subtitle}
            style={{
              maxWidth: '72%',
              margin: '20px auto 0',
              color: p.muted,
              fontSize: bodySize,
              lineHeight: 1.4,
            }}
          />
        </div>
      </div>
      <div
        data-part="bottom-row"
        style={{
          borderTop: line(3, p.foreground),
          display: 'grid',
          gridTemplateColumns: equalColumns(plan.columns.length),
        }}
      >
        {plan.columns.map(({ section, label }, at) => (
          <div
            key={at}
            data-part="column"
            style={{
              padding: '22px 18px 4px',
              borderLeft: at > 0 ? line(1, p.foreground, '55') : undefined,
            }}
          >
            <div
              data-part="label"
              style={{
                display: 'block',
                fontWeight: 700,
                color: p.accent,
                fontSize: bodySize + 7,
                lineHeight: 1,
              }}
            >
              {label}
            </div>
            <SectionText
              section={section}
              heading={{ marginTop: 12, fontSize: bodySize - 1, lineHeight: 1.15, fontWeight: 700 }}
              body={{ marginTop: 8, color: p.muted, fontSize: bodySize - 6, lineHeight: 1.45 }}
            />
          </div>
        ))}
      </div>
    </div>
  );
}
