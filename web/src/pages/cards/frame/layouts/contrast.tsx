// The `contrast` layout: a framed card with a header bar, the headline panel beside the
// numbered entries, and a footer line.
import { line, tone } from '../cardPalette';
import { twoDigits } from '../cardTables';
import {
  balanced,
  clippedFill,
  mutedText,
  SectionText,
  Title,
  TopBar,
  type CompositionProps,
} from '../compositionParts';
import { contrastEntries, statementOf } from '../layoutRules';

export function Contrast({ copy, palette: p, titleSize, bodySize }: CompositionProps) {
  const entries = contrastEntries(copy);
  const shadow = tone(p.accent);
  return (
    <div
      style={{
        ...clippedFill,
        border: line(5, p.foreground),
        boxShadow: shadow && `18px 18px 0 ${shadow}`,
      }}
    >
      <TopBar
        part="header"
        left="IMPORTANT CONTENT"
        right={<>#{twoDigits(copy.sections.length)}</>}
        style={{
          alignItems: 'center',
          padding: '16px 22px',
          backgroundColor: p.foreground,
          color: p.background,
          fontSize: bodySize - 5,
          fontWeight: 900,
        }}
      />
      <div
        data-part="middle"
        style={{
          flex: 1,
          minHeight: 0,
          display: 'grid',
          gridTemplateColumns: 'minmax(0, 1.45fr) minmax(0, 1fr)',
        }}
      >
        <div
          data-part="headline"
          style={{
            backgroundColor: p.accent,
            color: p.background,
            padding: 34,
            borderRight: line(5, p.foreground),
            display: 'flex',
            flexDirection: 'column',
            justifyContent: 'space-between',
            minHeight: 0,
          }}
        >
          <div data-part="label" style={{ fontSize: bodySize - 4, fontWeight: 950 }}>
            01 / HEADLINE
          </div>
          <Title
            text={copy.title}
            style={{
              position: 'relative',
              zIndex: 1,
              fontSize: titleSize * 0.94,

              fontWeight: 950,
              textTransform: 'uppercase',
              ...balanced,
            }}
          />
          <div
            data-part="statement"
            style={{ fontSize: bodySize, lineHeight: 1.35, fontWeight: 750 }}
          >
            {statementOf(copy)}
          </div>
        </div>
        <div
          data-part="entries"
          style={{
            minHeight: 0,
            display: 'grid',
            gridTemplateRows: `repeat(${entries.length}, minmax(0, 1fr))`,
          }}
        >
          {entries.map(({ section, number }, at) => (
            <div
              key={number}
              data-part="entry"
              style={{
                display: 'grid',
                gridTemplateColumns: '58px minmax(0, 1fr)',
                columnGap: 12,
                alignItems: 'center',
                padding: 18,
                borderBottom: at < 3 ? line(3, p.foreground) : undefined,
                minHeight: 0,
              }}
            >
              <div
                data-part="number"
                style={{ fontWeight: 700, color: p.accent, fontSize: bodySize + 8, lineHeight: 1 }}
              >
                {number}
              </div>
              <div>
                <SectionText
                  section={section}
                  heading={{ fontSize: bodySize + 2, lineHeight: 1.05, fontWeight: 950 }}
                  body={{ marginTop: 6, ...mutedText(p, bodySize - 6, 1.35) }}
                  bodyPart="entry-body"
                />
              </div>
            </div>
          ))}
        </div>
      </div>
      <div
        data-part="footer"
        style={{
          borderTop: line(5, p.foreground),
          padding: '14px 22px',
          fontSize: bodySize - 6,
          fontWeight: 850,
        }}
      >
        {copy.subtitle || 'READ / THINK / CREATE'}
      </div>
    </div>
  );
}
