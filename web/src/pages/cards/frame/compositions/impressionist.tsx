// The `impressionist` composition: an italic title over a tilted wash, sections beside petals
// in a staggered grid.
import { tone } from '../cardPalette';
import {
  fill,
  Kicker,
  mutedText,
  sectionGrid,
  SectionText,
  Sections,
  Subtitle,
  Title,
  type CompositionProps,
} from '../compositionParts';

export function Impressionist({ copy, palette: p, titleSize, bodySize }: CompositionProps) {
  return (
    <div style={{ ...fill, padding: '36px 18px 12px' }}>
      <div
        data-part="header"
        style={{ width: '88%', position: 'relative', padding: '38px 48px 32px' }}
      >
        <div
          data-part="wash"
          style={{
            position: 'absolute',
            top: 12,
            left: 0,
            right: '4%',
            bottom: 0,
            backgroundColor: tone(p.accent, '2e'),
            transform: 'rotate(-2deg)',
            borderRadius: '48% 42% 44% 38%',
          }}
        />
        <div style={{ position: 'relative' }}>
          <Kicker color={p.accent} fontSize={bodySize - 4} style={{ fontStyle: 'italic' }}>
            Impressions · No. 01
          </Kicker>
          <Title
            text={copy.title}
            style={{ marginTop: 14, fontSize: titleSize, fontWeight: 650, fontStyle: 'italic' }}
          />
          <Subtitle text={copy.subtitle} style={{ marginTop: 17, ...mutedText(p, bodySize) }} />
        </div>
      </div>
      <Sections
        copy={copy}
        style={{
          ...sectionGrid('impressionist', copy.sections.length),
          marginTop: 44,
          marginLeft: '12%',
          rowGap: 24,
          columnGap: 52,
        }}
        draw={(s, i) => (
          <div
            key={i}
            data-part="section"
            style={{
              position: 'relative',
              left: i % 2 === 0 ? 28 : 0,
              padding: '12px 18px 18px 32px',
            }}
          >
            <div
              data-part="petal"
              style={{
                position: 'absolute',
                left: 0,
                top: 6,
                width: 18,
                height: 42,
                borderRadius: '50%',
                transform: 'rotate(14deg)',
                opacity: 0.6,
                backgroundColor: i % 2 === 1 ? p.accent : '#7FA6B8',
              }}
            />
            <SectionText
              section={s}
              heading={{ fontSize: bodySize + 6, fontWeight: 650, fontStyle: 'italic' }}
              body={{ marginTop: 8, ...mutedText(p, bodySize, 1.6) }}
            />
          </div>
        )}
      />
    </div>
  );
}
