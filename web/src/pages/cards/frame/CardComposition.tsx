// The seven style compositions: how a style arranges the copy inside the content area.
import type { CSSProperties } from 'react';
import { line, tone } from './cardPalette';
import type { CardCopy, CardPalette, CardSection } from './cardTables';
import { twoDigits } from './cardTables';
import {
  bauhausBlock,
  bodyLines,
  cyberLine,
  equalColumns,
  firstCharacter,
  sectionColumns,
  tightSections,
} from './compositionRules';
import { balanced, SectionText } from './compositionParts';

export interface CompositionProps {
  copy: CardCopy;
  palette: CardPalette;
  T: number;
  B: number;
}

const fill: CSSProperties = { height: '100%', display: 'flex', flexDirection: 'column' };

/** A body cut after `lines` lines with an ellipsis. */
const clamp = (lines: number): CSSProperties => ({
  display: '-webkit-box',
  WebkitBoxOrient: 'vertical',
  WebkitLineClamp: lines,
  overflow: 'hidden',
});

function Subtitle({ text, style }: { text: string; style: CSSProperties }) {
  return text ? (
    <div data-part="subtitle" style={style}>
      {text}
    </div>
  ) : null;
}

type SectionDraw = (section: CardSection, i: number) => JSX.Element;

/** The sections in as many columns as the style gives n of them. */
const sectionGrid = (style: string, n: number): CSSProperties => ({
  display: 'grid',
  gridTemplateColumns: equalColumns(sectionColumns(style, n)),
  alignContent: 'start',
});

const sectionsOf = (copy: CardCopy, draw: SectionDraw) =>
  copy.sections.map((section, at) => draw(section, at + 1));

function Editorial({ copy, palette: p, T, B }: CompositionProps) {
  return (
    <div style={{ ...fill, gap: 58 }}>
      <div data-part="header" style={{ maxWidth: '92%' }}>
        <div
          data-part="bar"
          style={{ width: 72, height: 12, backgroundColor: p.accent, marginBottom: 42 }}
        />
        <div data-part="title" style={{ fontSize: T, lineHeight: 1.12, fontWeight: 850 }}>
          {copy.title}
        </div>
        <Subtitle
          text={copy.subtitle}
          style={{ marginTop: 22, color: p.muted, fontSize: B, lineHeight: 1.4 }}
        />
      </div>
      <div data-part="sections" style={{ borderTop: line(2, p.accent) }}>
        {sectionsOf(copy, (s, i) => (
          <div
            key={i}
            data-part="section"
            style={{
              display: 'grid',
              gridTemplateColumns: '88px minmax(0, 1fr)',
              columnGap: 22,
              padding: '26px 0',
              borderBottom: line(1, p.foreground, '26'),
            }}
          >
            <div data-part="number" style={{ color: p.accent, fontSize: B, fontWeight: 700 }}>
              {twoDigits(i)}
            </div>
            <div>
              <SectionText
                section={s}
                heading={{ fontSize: B + 6, fontWeight: 700 }}
                body={{ marginTop: 8, color: p.muted, fontSize: B, lineHeight: 1.55 }}
              />
            </div>
          </div>
        ))}
      </div>
    </div>
  );
}

function Swiss({ copy, palette: p, T, B }: CompositionProps) {
  return (
    <div style={{ ...fill, gap: 58 }}>
      <div data-part="header" style={{ borderTop: line(12, p.accent), paddingTop: 22 }}>
        <div
          data-part="title"
          style={{ fontSize: T, lineHeight: 1.12, fontWeight: 900, letterSpacing: 0 }}
        >
          {copy.title}
        </div>
        <Subtitle
          text={copy.subtitle}
          style={{ marginTop: 22, color: p.muted, fontSize: B, lineHeight: 1.35 }}
        />
      </div>
      <div
        data-part="sections"
        style={{
          ...sectionGrid('swiss', copy.sections.length),
          borderTop: line(3, p.foreground),
          columnGap: 42,
          rowGap: 0,
        }}
      >
        {sectionsOf(copy, (s, i) => (
          <div
            key={i}
            data-part="section"
            style={{
              display: 'grid',
              gridTemplateColumns: '52px minmax(0, 1fr)',
              columnGap: 16,
              padding: '24px 0',
              borderBottom: line(2, p.foreground, '33'),
            }}
          >
            <div data-part="number" style={{ color: p.accent, fontSize: B - 4, fontWeight: 700 }}>
              {twoDigits(i)}
            </div>
            <div>
              <SectionText
                section={s}
                heading={{ fontSize: B + 5, lineHeight: 1.15, fontWeight: 700 }}
                body={{ marginTop: 8, color: p.muted, fontSize: B, lineHeight: 1.5 }}
              />
            </div>
          </div>
        ))}
      </div>
    </div>
  );
}

/** The n sections as rows of one height filling what the header leaves. */
const sectionRows = (n: number, tightGap: number, gap: number): CSSProperties => ({
  width: '88%',
  flex: 1,
  minHeight: 0,
  overflow: 'hidden',
  display: 'grid',
  gridTemplateRows: `repeat(${n}, minmax(0, 1fr))`,
  rowGap: tightSections(n) ? tightGap : gap,
});

/** A section body in such a row, cut to the lines that n sections leave it. */
const clampedBody = (p: CardPalette, B: number, n: number): CSSProperties => ({
  color: p.muted,
  fontSize: B,
  lineHeight: 1.55,
  ...clamp(bodyLines(n)),
});

function Chinese({ copy, palette: p, T, B }: CompositionProps) {
  const n = copy.sections.length;
  return (
    <div style={{ ...fill, textAlign: 'center', padding: '24px 8px 4px', overflow: 'hidden' }}>
      <div data-part="header">
        <div data-part="kicker" style={{ color: p.accent, fontSize: B - 4, letterSpacing: 12 }}>
          拾光 · 随笔
        </div>
        <div
          data-part="stem"
          style={{ width: 1, height: 42, margin: '16px auto', backgroundColor: p.accent }}
        />
        <div
          data-part="title"
          style={{
            width: '94%',
            margin: '0 auto',
            fontSize: T,
            lineHeight: 1.12,
            fontWeight: 650,
            letterSpacing: 6,
            ...balanced,
          }}
        >
          {copy.title}
        </div>
        <Subtitle
          text={copy.subtitle}
          style={{
            marginTop: 12,
            color: p.muted,
            fontSize: B,
            lineHeight: 1.35,
            letterSpacing: 3,
            ...balanced,
          }}
        />
      </div>
      <div
        data-part="sections"
        style={{
          ...sectionRows(n, 12, 20),
          margin: '34px auto 0',
        }}
      >
        {sectionsOf(copy, (s, i) => (
          <div
            key={i}
            data-part="section"
            style={{
              textAlign: 'left',
              overflow: 'hidden',
              display: 'grid',
              gridTemplateColumns: '56px minmax(0, 1fr)',
              columnGap: 18,
              alignItems: 'start',
            }}
          >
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
                fontSize: B - 2,
              }}
            >
              {firstCharacter(s.heading)}
            </div>
            <div style={{ paddingBottom: 12, borderBottom: line(1, p.accent, '55') }}>
              <SectionText
                section={s}
                heading={{ fontSize: B + 5, lineHeight: 1.2, fontWeight: 650, letterSpacing: 3 }}
                body={{ marginTop: 6, ...clampedBody(p, B, n) }}
              />
            </div>
          </div>
        ))}
      </div>
    </div>
  );
}

function Bauhaus({ copy, palette: p, T, B }: CompositionProps) {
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
          <div
            data-part="title"
            style={{
              fontSize: T + 4,
              lineHeight: 1.12,
              fontWeight: 950,
              textTransform: 'uppercase',
            }}
          >
            {copy.title}
          </div>
        </div>
        <div>
          <Subtitle
            text={copy.subtitle}
            style={{
              padding: 18,
              backgroundColor: '#2457A6',
              color: '#FFFFFF',
              fontSize: B - 2,
              lineHeight: 1.35,
              fontWeight: 700,
            }}
          />
        </div>
      </div>
      <div
        data-part="sections"
        style={{
          ...sectionGrid('bauhaus', copy.sections.length),
          gap: 22,
        }}
      >
        {sectionsOf(copy, (s, i) => {
          const block = bauhausBlock(i);
          return (
            <div
              key={i}
              data-part="section"
              style={{
                minHeight: 164,
                padding: 24,
                backgroundColor: block.fill,
                color: block.text,
                display: 'grid',
                gridTemplateColumns: 'auto minmax(0, 1fr)',
                columnGap: 18,
              }}
            >
              <div
                data-part="number"
                style={{ fontSize: T * 0.62, lineHeight: 0.8, fontWeight: 700 }}
              >
                {i}
              </div>
              <div>
                <SectionText
                  section={s}
                  heading={{ fontSize: B + 5, lineHeight: 1.05, fontWeight: 700 }}
                  body={{ marginTop: 12, fontSize: B - 1, lineHeight: 1.4, opacity: 0.88 }}
                />
              </div>
            </div>
          );
        })}
      </div>
    </div>
  );
}

function Wabi({ copy, palette: p, T, B }: CompositionProps) {
  const n = copy.sections.length;
  return (
    <div style={{ ...fill, padding: '36px 8px 8px', overflow: 'hidden' }}>
      <div
        data-part="header"
        style={{ width: '88%', marginLeft: 'auto', textAlign: 'right', overflow: 'hidden' }}
      >
        <div data-part="kicker" style={{ color: p.accent, fontSize: B - 5, letterSpacing: 5 }}>
          静けさ · 余白
        </div>
        <div
          data-part="title"
          style={{
            marginTop: 22,
            fontSize: T,
            lineHeight: 1.12,
            fontWeight: 500,
            letterSpacing: 4,
            ...balanced,
          }}
        >
          {copy.title}
        </div>
        <Subtitle
          text={copy.subtitle}
          style={{ marginTop: 12, color: p.muted, fontSize: B, lineHeight: 1.45, ...balanced }}
        />
      </div>
      <div
        data-part="sections"
        style={{
          ...sectionRows(n, 14, 24),
          marginTop: 48,
        }}
      >
        {sectionsOf(copy, (s, i) => (
          <div
            key={i}
            data-part="section"
            style={{
              overflow: 'hidden',
              display: 'grid',
              gridTemplateColumns: '30px minmax(0, 1fr)',
              columnGap: 18,
            }}
          >
            <div data-part="number" style={{ color: p.accent, fontSize: B - 5 }}>
              {i}
            </div>
            <div>
              <SectionText
                section={s}
                heading={{ fontSize: B + 4, lineHeight: 1.2, fontWeight: 500, letterSpacing: 3 }}
                body={{ marginTop: 7, ...clampedBody(p, B, n) }}
              />
            </div>
          </div>
        ))}
      </div>
    </div>
  );
}

function Cyber({ copy, palette: p, T, B }: CompositionProps) {
  const shadow = tone(p.muted, '66');
  return (
    <div style={{ ...fill, padding: 8, gap: 30 }}>
      <div
        data-part="status"
        style={{
          display: 'flex',
          justifyContent: 'space-between',
          color: p.accent,
          fontSize: B - 7,
          letterSpacing: 3,
        }}
      >
        <span>CONTENT_CORE // ONLINE</span>
        <span>SYS.2077</span>
      </div>
      <div
        data-part="header"
        style={{
          padding: '18px 26px',
          borderLeft: line(10, p.muted),
          backgroundColor: tone(p.accent, '12'),
          clipPath: 'polygon(0 0, 96% 0, 100% 24%, 100% 100%, 0 100%)',
        }}
      >
        <div data-part="prompt" style={{ color: p.muted, fontSize: B - 5, letterSpacing: 2 }}>
          {'> LOAD_TITLE.exe'}
        </div>
        <div
          data-part="title"
          style={{
            marginTop: 10,
            color: p.foreground,
            fontSize: T,
            lineHeight: 1.12,
            fontWeight: 900,
            letterSpacing: 1,
            textShadow: shadow && `3px 3px 0 ${shadow}`,
          }}
        >
          {copy.title}
        </div>
        <Subtitle
          text={copy.subtitle && `[ ${copy.subtitle} ]`}
          style={{ marginTop: 15, color: p.accent, fontSize: B }}
        />
      </div>
      <div
        data-part="sections"
        style={{
          ...sectionGrid('cyber', copy.sections.length),
          gap: 18,
        }}
      >
        {sectionsOf(copy, (s, i) => {
          const L = cyberLine(i);
          return (
            <div
              key={i}
              data-part="section"
              style={{
                padding: 22,
                border: `2px solid ${L}`,
                backgroundColor: '#080B14F2',
                color: '#E7F9FF',
                boxShadow: `5px 5px 0 ${L}33`,
              }}
            >
              <div
                data-part="node"
                style={{
                  display: 'flex',
                  justifyContent: 'space-between',
                  color: L,
                  fontSize: B - 6,
                }}
              >
                <span>
                  NODE_<b>{twoDigits(i)}</b>
                </span>
                <span>ACTIVE</span>
              </div>
              <SectionText
                section={s}
                heading={{ marginTop: 13, color: '#FFFFFF', fontSize: B + 5, fontWeight: 700 }}
                body={{ marginTop: 8, color: '#D7EAF0', fontSize: B - 1, lineHeight: 1.45 }}
              />
            </div>
          );
        })}
      </div>
    </div>
  );
}

function Impressionist({ copy, palette: p, T, B }: CompositionProps) {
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
          <div data-part="kicker" style={{ color: p.accent, fontSize: B - 4, fontStyle: 'italic' }}>
            Impressions · No. 01
          </div>
          <div
            data-part="title"
            style={{
              marginTop: 14,
              fontSize: T,
              lineHeight: 1.12,
              fontWeight: 650,
              fontStyle: 'italic',
            }}
          >
            {copy.title}
          </div>
          <Subtitle text={copy.subtitle} style={{ marginTop: 17, color: p.muted, fontSize: B }} />
        </div>
      </div>
      <div
        data-part="sections"
        style={{
          ...sectionGrid('impressionist', copy.sections.length),
          marginTop: 44,
          marginLeft: '12%',
          rowGap: 24,
          columnGap: 52,
        }}
      >
        {sectionsOf(copy, (s, i) => (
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
              heading={{ fontSize: B + 6, fontWeight: 650, fontStyle: 'italic' }}
              body={{ marginTop: 8, color: p.muted, fontSize: B, lineHeight: 1.6 }}
            />
          </div>
        ))}
      </div>
    </div>
  );
}

const COMPOSITIONS: Record<string, (props: CompositionProps) => JSX.Element> = {
  editorial: Editorial,
  swiss: Swiss,
  chinese: Chinese,
  bauhaus: Bauhaus,
  wabi: Wabi,
  cyber: Cyber,
  impressionist: Impressionist,
};

/** The content of a card in layout `default`; an unknown style is drawn as `editorial`. */
export function CardComposition({ style, ...props }: CompositionProps & { style: string }) {
  const Draw = Object.hasOwn(COMPOSITIONS, style) ? COMPOSITIONS[style] : Editorial;
  return (
    <div data-composition={Draw === Editorial ? 'editorial' : style} style={{ height: '100%' }}>
      <Draw {...props} />
    </div>
  );
}
