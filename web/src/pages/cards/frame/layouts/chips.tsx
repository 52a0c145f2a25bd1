// The `chips` layout: the title at the left, the entries as stacked chips at the right, the
// first one in the accent colour.
import { line } from '../cardPalette';
import {
  balanced,
  mutedText,
  SectionText,
  Subtitle,
  Title,
  type CompositionProps,
} from '../compositionParts';
import { chipsEntries } from '../layoutRules';

export function Chips({ copy, palette: p, titleSize, bodySize }: CompositionProps) {
  const [first, ...rest] = chipsEntries(copy);
  return (
    <div
      style={{
        height: '100%',
        overflow: 'hidden',
        display: 'grid',
        gridTemplateColumns: '44% 56%',
      }}
    >
      <div
        data-part="left"
        style={{
          position: 'relative',
          zIndex: 1,
          padding: '42px 42px 42px 0',
          borderRight: line(2, p.foreground),
          display: 'flex',
          flexDirection: 'column',
          justifyContent: 'space-between',
          minHeight: 0,
        }}
      >
        <div>
          <div
            data-part="tag"
            style={{
              display: 'inline-block',
              padding: '7px 12px',
              backgroundColor: p.foreground,
              color: p.background,
              fontSize: bodySize - 7,
              fontWeight: 850,
            }}
          >
            FEATURE / 01
          </div>
          <Title
            text={copy.title}
            style={{
              marginTop: 34,
              fontSize: titleSize * 0.86,

              fontWeight: 900,
              ...balanced,
            }}
          />
        </div>
        <div>
          <div data-part="bar" style={{ width: 70, height: 8, backgroundColor: p.accent }} />
          <Subtitle
            text={copy.subtitle}
            style={{ marginTop: 22, ...mutedText(p, bodySize, 1.45) }}
          />
        </div>
      </div>
      <div
        data-part="right"
        style={{
          paddingLeft: 34,
          minHeight: 0,
          display: 'grid',
          gridTemplateRows: 'minmax(0, 1.35fr) minmax(0, 1fr) minmax(0, 1fr)',
        }}
      >
        {first && (
          <div
            data-part="entry"
            style={{
              position: 'relative',
              backgroundColor: p.accent,
              color: p.background,
              padding: '40px 22px',
              borderBottom: line(2, p.foreground),
              display: 'flex',
              flexDirection: 'column',
              justifyContent: 'flex-end',
              minHeight: 0,
            }}
          >
            <div
              data-part="number"
              style={{
                position: 'absolute',
                right: 20,
                top: 16,
                color: p.background,
                fontSize: titleSize * 1.35,
                lineHeight: 0.8,
                fontWeight: 950,
                opacity: 0.28,
              }}
            >
              {first.number}
            </div>
            <SectionText
              section={first.section}
              heading={{
                position: 'relative',
                fontSize: titleSize * 0.58,
                lineHeight: 1.05,
                fontWeight: 900,
              }}
              body={{
                position: 'relative',
                marginTop: 12,
                maxWidth: '92%',
                fontSize: bodySize,
                lineHeight: 1.45,
                opacity: 0.82,
              }}
            />
          </div>
        )}
        {rest.map(({ section, number }) => (
          <div
            key={number}
            data-part="entry"
            style={{
              padding: '24px 22px',
              borderBottom: line(2, p.foreground),
              display: 'flex',
              flexDirection: 'column',
              justifyContent: 'center',
              minHeight: 0,
            }}
          >
            <div
              data-part="number"
              style={{ color: p.accent, fontSize: bodySize - 5, lineHeight: 0.8, fontWeight: 950 }}
            >
              {number}
            </div>
            <SectionText
              section={section}
              heading={{ fontSize: bodySize + 6, lineHeight: 1.05, fontWeight: 900 }}
              body={{
                marginTop: 12,
                maxWidth: '92%',
                fontSize: bodySize - 2,
                lineHeight: 1.45,
                opacity: 0.82,
              }}
            />
          </div>
        ))}
      </div>
    </div>
  );
}
