// The `quote` layout: a quotation mark beside the title, the core statement beside the
// numbered entries.
import { line } from '../cardPalette';
import {
  balanced,
  clippedFill,
  SectionText,
  Title,
  type CompositionProps,
} from '../compositionParts';
import { quoteEntries, statementOf } from '../layoutRules';

export function Quote({ copy, palette: p, titleSize, bodySize }: CompositionProps) {
  const lead = copy.sections[0];
  return (
    <div style={clippedFill}>
      <div
        data-part="header"
        style={{
          display: 'grid',
          gridTemplateColumns: '80px minmax(0, 1fr)',
          columnGap: 28,
          paddingBottom: 30,
        }}
      >
        <div
          data-part="mark"
          style={{
            height: 80,
            backgroundColor: p.accent,
            color: p.background,
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
            fontSize: bodySize + 8,
            fontWeight: 950,
          }}
        >
          “
        </div>
        <div>
          <div
            data-part="label"
            style={{ color: p.accent, fontSize: bodySize - 6, fontWeight: 850 }}
          >
            THE MANIFESTO
          </div>
          <Title
            text={copy.title}
            style={{ marginTop: 8, fontSize: titleSize * 0.7, fontWeight: 900 }}
          />
        </div>
      </div>
      <div
        data-part="body"
        style={{
          flex: 1,
          minHeight: 0,
          borderTop: line(3, p.foreground),
          display: 'grid',
          gridTemplateColumns: 'minmax(0, 2fr) minmax(220px, 0.8fr)',
        }}
      >
        <div
          data-part="statement-column"
          style={{
            display: 'flex',
            flexDirection: 'column',
            justifyContent: 'center',
            padding: '42px 42px 42px 0',
          }}
        >
          <div
            data-part="label"
            style={{ color: p.accent, fontSize: bodySize - 5, fontWeight: 800 }}
          >
            01 / CORE STATEMENT
          </div>
          <div
            data-part="statement"
            style={{
              marginTop: 26,
              fontSize: titleSize * 0.9,
              lineHeight: 1.08,
              fontWeight: 800,
              ...balanced,
            }}
          >
            {statementOf(copy)}
          </div>
          {lead && (
            <div
              data-part="lead-heading"
              style={{ marginTop: 28, color: p.muted, fontSize: bodySize + 2 }}
            >
              {lead.heading}
            </div>
          )}
        </div>
        <div
          data-part="entries"
          style={{
            borderLeft: line(1, p.foreground, '55'),
            display: 'flex',
            flexDirection: 'column',
            justifyContent: 'flex-end',
          }}
        >
          {quoteEntries(copy).map(({ section, number }) => (
            <div
              key={number}
              data-part="entry"
              style={{ borderTop: line(1, p.foreground, '55'), padding: '20px 0 20px 24px' }}
            >
              <div
                data-part="number"
                style={{ color: p.accent, fontSize: bodySize - 7, fontWeight: 800 }}
              >
                {number}
              </div>
              <SectionText
                section={section}
                heading={{ marginTop: 7, fontSize: bodySize, lineHeight: 1.2, fontWeight: 700 }}
                body={{ marginTop: 6, color: p.muted, fontSize: bodySize - 6, lineHeight: 1.4 }}
                bodyPart="entry-body"
              />
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}
