// The `chinese` composition: a centred kicker, stem and title, sections marked by their first
// character in rows that fill the card.
import { line } from '../cardPalette';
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
import { firstCharacter } from '../compositionRules';

export function Chinese({ copy, palette: p, titleSize, bodySize }: CompositionProps) {
  const n = copy.sections.length;
  return (
    <div style={{ ...fill, textAlign: 'center', padding: '24px 8px 4px', overflow: 'hidden' }}>
      <div data-part="header">
        <div
          data-part="kicker"
          style={{ color: p.accent, fontSize: bodySize - 4, letterSpacing: 12 }}
        >
          拾光 · 随笔
        </div>
        <div
          data-part="stem"
          style={{ width: 1, height: 42, margin: '16px auto', backgroundColor: p.accent }}
        />
        <Title
          text={copy.title}
          style={{
            width: '94%',
            margin: '0 auto',
            fontSize: titleSize,
            fontWeight: 650,
            letterSpacing: 6,
            ...balanced,
          }}
        />
        <Subtitle
          text={copy.subtitle}
          style={{
            marginTop: 12,
            ...mutedText(p, bodySize, 1.35),
            letterSpacing: 3,
            ...balanced,
          }}
        />
      </div>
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
              heading={{
                fontSize: bodySize + 5,
                lineHeight: 1.2,
                fontWeight: 650,
                letterSpacing: 3,
              }}
              body={{ marginTop: 6, ...clampedBody(p, bodySize, n) }}
            />
          </MarkedSection>
        )}
      />
    </div>
  );
}
