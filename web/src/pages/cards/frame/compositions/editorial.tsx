// The `editorial` composition: a bar over the title, numbered sections between thin rules.
import { line } from '../cardPalette';
import {
  fill,
  Header,
  MarkedSection,
  mutedText,
  NumberMark,
  SectionText,
  Sections,
  type CompositionProps,
} from '../compositionParts';

export function Editorial({ copy, palette: p, titleSize, bodySize }: CompositionProps) {
  return (
    <div style={{ ...fill, gap: 58 }}>
      <Header
        copy={copy}
        style={{ maxWidth: '92%' }}
        title={{ fontSize: titleSize, fontWeight: 850 }}
        subtitle={{ marginTop: 22, ...mutedText(p, bodySize, 1.4) }}
      >
        <div
          data-part="bar"
          style={{ width: 72, height: 12, backgroundColor: p.accent, marginBottom: 42 }}
        />
      </Header>
      <Sections
        copy={copy}
        style={{ borderTop: line(2, p.accent) }}
        draw={(s, i) => (
          <MarkedSection
            key={i}
            markColumn="88px"
            style={{ columnGap: 22, padding: '26px 0', borderBottom: line(1, p.foreground, '26') }}
            mark={<NumberMark index={i} color={p.accent} fontSize={bodySize} />}
          >
            <SectionText
              section={s}
              heading={{ fontSize: bodySize + 6, fontWeight: 700 }}
              body={{ marginTop: 8, ...mutedText(p, bodySize, 1.55) }}
            />
          </MarkedSection>
        )}
      />
    </div>
  );
}
