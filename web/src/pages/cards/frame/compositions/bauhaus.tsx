// The `bauhaus` composition: a bar and an upper-case title beside a blue subtitle block,
// sections as blocks of black, red and yellow in turns.
import {
  fill,
  MarkedSection,
  sectionGrid,
  SectionText,
  Sections,
  Subtitle,
  Title,
  type CompositionProps,
} from '../compositionParts';
import { bauhausBlock } from '../compositionRules';

export function Bauhaus({ copy, palette: p, titleSize, bodySize }: CompositionProps) {
  return (
    <div style={{ ...fill, gap: 48 }}>
      <div
        data-part="header"
        style={{
          paddingTop: 42,
          display: 'grid',
          gridTemplateColumns: '3fr 1fr',
          columnGap: 28,
          alignItems: 'end',
        }}
      >
        <div>
          <div
            data-part="bar"
            style={{ width: 96, height: 18, backgroundColor: p.accent, marginBottom: 24 }}
          />
          <Title
            text={copy.title}
            style={{ fontSize: titleSize + 4, fontWeight: 950, textTransform: 'uppercase' }}
          />
        </div>
        <div>
          <Subtitle
            text={copy.subtitle}
            style={{
              padding: 18,
              backgroundColor: '#2457A6',
              color: '#FFFFFF',
              fontSize: bodySize - 2,
              lineHeight: 1.35,
              fontWeight: 700,
            }}
          />
        </div>
      </div>
      <Sections
        copy={copy}
        style={{ ...sectionGrid('bauhaus', copy.sections.length), gap: 22 }}
        draw={(s, i) => {
          const block = bauhausBlock(i);
          return (
            <MarkedSection
              key={i}
              markColumn="auto"
              style={{
                minHeight: 164,
                padding: 24,
                backgroundColor: block.fill,
                color: block.text,
                columnGap: 18,
              }}
              mark={
                <div
                  data-part="number"
                  style={{ fontSize: titleSize * 0.62, lineHeight: 0.8, fontWeight: 700 }}
                >
                  {i}
                </div>
              }
            >
              <SectionText
                section={s}
                heading={{ fontSize: bodySize + 5, lineHeight: 1.05, fontWeight: 700 }}
                body={{ marginTop: 12, fontSize: bodySize - 1, lineHeight: 1.4, opacity: 0.88 }}
              />
            </MarkedSection>
          );
        }}
      />
    </div>
  );
}
