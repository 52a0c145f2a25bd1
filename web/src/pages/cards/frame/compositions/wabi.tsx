// The `wabi` composition: a quiet title at the right, small numbered sections in rows that fill
// the card.
import {
  clampedBody,
  fill,
  Header,
  Kicker,
  MarkedSection,
  mutedText,
  rowHeading,
  sectionRows,
  SectionText,
  Sections,
  type CompositionProps,
} from '../compositionParts';

export function Wabi({ copy, palette: p, titleSize, bodySize }: CompositionProps) {
  const n = copy.sections.length;
  return (
    <div style={{ ...fill, padding: '36px 8px 8px', overflow: 'hidden' }}>
      <Header
        copy={copy}
        balance
        style={{ width: '88%', marginLeft: 'auto', textAlign: 'right', overflow: 'hidden' }}
        title={{ marginTop: 22, fontSize: titleSize, fontWeight: 500, letterSpacing: 4 }}
        subtitle={{ marginTop: 12, ...mutedText(p, bodySize, 1.45) }}
      >
        <Kicker color={p.accent} fontSize={bodySize - 5} style={{ letterSpacing: 5 }}>
          静けさ · 余白
        </Kicker>
      </Header>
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
              heading={rowHeading(bodySize + 4, 500)}
              body={{ marginTop: 7, ...clampedBody(p, bodySize, n) }}
            />
          </MarkedSection>
        )}
      />
    </div>
  );
}
