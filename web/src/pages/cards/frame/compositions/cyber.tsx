// The `cyber` composition: a status line, a clipped title panel with a prompt, sections as
// framed nodes in cyan and magenta in turns.
import { line, tone } from '../cardPalette';
import { twoDigits } from '../cardTables';
import {
  fill,
  Header,
  sectionGrid,
  SectionText,
  Sections,
  TopBar,
  type CompositionProps,
} from '../compositionParts';
import { cyberLine } from '../compositionRules';

export function Cyber({ copy, palette: p, titleSize, bodySize }: CompositionProps) {
  const shadow = tone(p.muted, '66');
  return (
    <div style={{ ...fill, padding: 8, gap: 30 }}>
      <TopBar
        part="status"
        left="CONTENT_CORE // ONLINE"
        right="SYS.2077"
        style={{ color: p.accent, fontSize: bodySize - 7, letterSpacing: 3 }}
      />
      <Header
        copy={{ title: copy.title, subtitle: copy.subtitle && `[ ${copy.subtitle} ]` }}
        style={{
          padding: '18px 26px',
          borderLeft: line(10, p.muted),
          backgroundColor: tone(p.accent, '12'),
          clipPath: 'polygon(0 0, 96% 0, 100% 24%, 100% 100%, 0 100%)',
        }}
        title={{
          marginTop: 10,
          color: p.foreground,
          fontSize: titleSize,
          fontWeight: 900,
          letterSpacing: 1,
          textShadow: shadow && `3px 3px 0 ${shadow}`,
        }}
        subtitle={{ marginTop: 15, color: p.accent, fontSize: bodySize }}
      >
        <div
          data-part="prompt"
          style={{ color: p.muted, fontSize: bodySize - 5, letterSpacing: 2 }}
        >
          {'> LOAD_TITLE.exe'}
        </div>
      </Header>
      <Sections
        copy={copy}
        style={{ ...sectionGrid('cyber', copy.sections.length), gap: 18 }}
        draw={(s, i) => {
          const lineColor = cyberLine(i);
          return (
            <div
              key={i}
              data-part="section"
              style={{
                padding: 22,
                border: `2px solid ${lineColor}`,
                backgroundColor: '#080B14F2',
                color: '#E7F9FF',
                boxShadow: `5px 5px 0 ${lineColor}33`,
              }}
            >
              <TopBar
                part="node"
                left={
                  <>
                    NODE_<b>{twoDigits(i)}</b>
                  </>
                }
                right="ACTIVE"
                style={{ color: lineColor, fontSize: bodySize - 6 }}
              />
              <SectionText
                section={s}
                heading={{
                  marginTop: 13,
                  color: '#FFFFFF',
                  fontSize: bodySize + 5,
                  fontWeight: 700,
                }}
                body={{ marginTop: 8, color: '#D7EAF0', fontSize: bodySize - 1, lineHeight: 1.45 }}
              />
            </div>
          );
        }}
      />
    </div>
  );
}
