// The `swiss` composition: a heavy rule over the title, numbered sections in a grid.
import { line } from '../cardPalette';
import {
  fill,
  Header,
  MarkedSection,
  mutedText,
  NumberMark,
  sectionGrid,
  SectionText,
  Sections,
  type CompositionProps,
} from '../compositionParts';

export function Swiss({ copy, palette: p, titleSize, bodySize }: CompositionProps) {
  return (
    <div style={{ ...fill, gap: 58 }}>
      <Header
        copy={copy}
        style={{ borderTop: line(12, p.accent), paddingTop: 22 }}
        title={{ fontSize: titleSize, fontWeight: 900, letterSpacing: 0 }}
        subtitle={{ marginTop: 22, ...mutedText(p, bodySize, 1.35) }}
      />
      <Sections
        copy={copy}
        style={{
          ...sectionGrid('swiss', copy.sections.length),
          borderTop: line(3, p.foreground),
          columnGap: 42,
          rowGap: 0,
        }}
        draw={(s, i) => (
          <MarkedSection
            key={i}
            markColumn="52px"
            style={{ columnGap: 16, padding: '24px 0', borderBottom: line(2, p.foreground, '33') }}
            mark={<NumberMark index={i} color={p.accent} fontSize={bodySize - 4} />}
          >
            <SectionText
              section={s}
              heading={{ fontSize: bodySize + 5, lineHeight: 1.15, fontWeight: 700 }}
              body={{ marginTop: 8, ...mutedText(p, bodySize, 1.5) }}
            />
          </MarkedSection>
        )}
      />
    </div>
  );
}
