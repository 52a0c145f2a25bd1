// The `wabi` composition: a quiet title at the right, small numbered sections in rows that fill
// the card.
import {
  balanced,
  clampedBody,
  fill,
  MarkedSection,
  mutedText,
  sectionRows,
  SectionText,
  Sections,
  Subtitle,
  Title,
  type CompositionProps,
} from '../compositionParts';

export function Wabi({ copy, palette: p, titleSize, bodySize }: CompositionProps) {
  const n = copy.sections.length;
  return (
    <div style={{ ...fill, padding: '36px 8px 8px', overflow: 'hidden' }}>
      <div
        data-part="header"
        style={{ width: '88%', marginLeft: 'auto', textAlign: 'right', overflow: 'hidden' }}
      >
        <div
          data-part="kicker"
          style={{ color: p.accent, fontSize: bodySize - 5, letterSpacing: 5 }}
        >
          静けさ · 余白
        </div>
        <Title
          text={copy.title}
          style={{
            marginTop: 22,
            fontSize: titleSize,
            fontWeight: 500,
            letterSpacing: 4,
            ...balanced,
          }}
        />
        <Subtitle
          text={copy.subtitle}
          style={{
            marginTop: 12,
            ...mutedText(p, bodySize, 1.45),
            ...balanced,
          }}
        />
      </div>
      <Sections
        copy={copy}
        style={{ ...sectionRows(n, 14, 24), marginTop: 48 }}
        draw={(s, i) => (
          <MarkedSection
            key={i}
            markColumn="30px"
            style={{ overflow: 'hidden', columnGap: 18 }}
            mark={
              <div data-part="number" style={{ color: p.accent, fontSize: bodySize - 5 }}>
                {i}
              </div>
            }
          >
            <SectionText
              section={s}
              heading={{
                fontSize: bodySize + 4,
                lineHeight: 1.2,
                fontWeight: 500,
                letterSpacing: 3,
              }}
              body={{ marginTop: 7, ...clampedBody(p, bodySize, n) }}
            />
          </MarkedSection>
        )}
      />
    </div>
  );
}
