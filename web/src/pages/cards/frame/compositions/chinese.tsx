// The `chinese` composition: a centred kicker, stem and title, sections marked by their first
// character in rows that fill the card.
import { line } from '../cardPalette';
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
import { firstCharacter } from '../compositionRules';

export function Chinese({ copy, palette: p, titleSize, bodySize }: CompositionProps) {
  const n = copy.sections.length;
  return (
    <div style={{ ...fill, textAlign: 'center', padding: '24px 8px 4px', overflow: 'hidden' }}>
      <Header
        copy={copy}
        balance
        title={{
          width: '94%',
          margin: '0 auto',
          fontSize: titleSize,
          fontWeight: 650,
          letterSpacing: 6,
        }}
        subtitle={{ marginTop: 12, ...mutedText(p, bodySize, 1.35), letterSpacing: 3 }}
      >
        <Kicker color={p.accent} fontSize={bodySize - 4} style={{ letterSpacing: 12 }}>
          拾光 · 随笔
        </Kicker>
        <div
          data-part="stem"
          style={{ width: 1, height: 42, margin: '16px auto', backgroundColor: p.accent }}
        />
      </Header>
      <Sections
        copy={copy}
        style={{ ...sectionRows(n, 12, 20), margin: '34px auto 0' }}
        draw={(s, i) => (
          <MarkedSection
            key={i}
            markColumn="56px"
            style={{ textAlign: 'left', overflow: 'hidden', columnGap: 18, alignItems: 'start' }}
            textStyle={{ paddingBottom: 12, borderBottom: line(1, p.accent, '55') }}
            mark={
              <div
                data-part="marker"
                style={{
                  width: 48,
                  height: 48,
                  border: line(2, p.accent),
                  display: 'flex',
                  alignItems: 'center',
                  justifyContent: 'center',
                  color: p.accent,
                  fontSize: bodySize - 2,
                }}
              >
                {firstCharacter(s.heading)}
              </div>
            }
          >
            <SectionText
              section={s}
              heading={rowHeading(bodySize + 5, 650)}
              body={{ marginTop: 6, ...clampedBody(p, bodySize, n) }}
            />
          </MarkedSection>
        )}
      />
    </div>
  );
}
