// The four whole-card layouts that the layout styles may take in place of their composition.
import type { CSSProperties } from 'react';
import { line, tone } from './cardPalette';
import { twoDigits } from './cardTables';
import type { CompositionProps } from './CardComposition';
import { balanced, SectionText } from './compositionParts';
import { equalColumns } from './compositionRules';
import {
  chipsEntries,
  contrastEntries,
  layoutOf,
  numbersPlan,
  quoteEntries,
  statementOf,
} from './layoutRules';

const column: CSSProperties = {
  height: '100%',
  display: 'flex',
  flexDirection: 'column',
  overflow: 'hidden',
};

function Numbers({ copy, palette: p, T, B }: CompositionProps) {
  const plan = numbersPlan(copy, T);
  const n = copy.sections.length;
  return (
    <div style={column}>
      <div
        data-part="top-bar"
        style={{
          display: 'flex',
          justifyContent: 'space-between',
          alignItems: 'center',
          color: p.muted,
          fontSize: B - 7,
          fontWeight: 800,
          paddingBottom: 20,
          borderBottom: line(3, p.foreground),
        }}
      >
        <span>KEY FIGURE / {twoDigits(n)}</span>
        <span>QV—VISUAL</span>
      </div>
      <div
        data-part="middle"
        style={{
          flex: 1,
          minHeight: 0,
          position: 'relative',
          padding: '34px 0',
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
        }}
      >
        <div
          data-part="disc"
          style={{
            position: 'absolute',
            left: '-7%',
            top: '4%',
            width: '54%',
            aspectRatio: '1',
            borderRadius: '50%',
            backgroundColor: p.accent,
            opacity: 0.13,
          }}
        />
        <div style={{ position: 'relative', width: '100%', textAlign: 'center' }}>
          <div
            data-part="key-figure"
            style={{
              color: p.accent,
              fontSize: plan.keyFigureSize,
              lineHeight: 0.72,
              fontWeight: 950,
              letterSpacing: 0,
            }}
          >
            {plan.keyFigure}
          </div>
          <div
            data-part="title"
            style={{
              maxWidth: '88%',
              margin: '38px auto 0',
              fontSize: T * 0.86,
              lineHeight: 1.12,
              fontWeight: 900,
              ...balanced,
            }}
          >
            {copy.title}
          </div>
          {copy.subtitle && (
            <div
              data-part="subtitle"
              style={{
                maxWidth: '72%',
                margin: '20px auto 0',
                color: p.muted,
                fontSize: B,
                lineHeight: 1.4,
              }}
            >
              {copy.subtitle}
            </div>
          )}
        </div>
      </div>
      <div
        data-part="bottom-row"
        style={{
          borderTop: line(3, p.foreground),
          display: 'grid',
          gridTemplateColumns: equalColumns(plan.columns.length),
        }}
      >
        {plan.columns.map(({ section, label }, at) => (
          <div
            key={at}
            data-part="column"
            style={{
              padding: '22px 18px 4px',
              borderLeft: at > 0 ? line(1, p.foreground, '55') : undefined,
            }}
          >
            <div
              data-part="label"
              style={{
                display: 'block',
                fontWeight: 700,
                color: p.accent,
                fontSize: B + 7,
                lineHeight: 1,
              }}
            >
              {label}
            </div>
            <SectionText
              section={section}
              heading={{ marginTop: 12, fontSize: B - 1, lineHeight: 1.15, fontWeight: 700 }}
              body={{ marginTop: 8, color: p.muted, fontSize: B - 6, lineHeight: 1.45 }}
            />
          </div>
        ))}
      </div>
    </div>
  );
}

function Quote({ copy, palette: p, T, B }: CompositionProps) {
  const lead = copy.sections[0];
  return (
    <div style={column}>
      <div
        data-part="header"
        style={{
          display: 'grid',
          gridTemplateColumns: '80px minmax(0, 1fr)',
          columnGap: 28,
          paddingBottom: 30,
        }}
      >
        <div
          data-part="mark"
          style={{
            height: 80,
            backgroundColor: p.accent,
            color: p.background,
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
            fontSize: B + 8,
            fontWeight: 950,
          }}
        >
          “
        </div>
        <div>
          <div data-part="label" style={{ color: p.accent, fontSize: B - 6, fontWeight: 850 }}>
            THE MANIFESTO
          </div>
          <div
            data-part="title"
            style={{ marginTop: 8, fontSize: T * 0.7, lineHeight: 1.12, fontWeight: 900 }}
          >
            {copy.title}
          </div>
        </div>
      </div>
      <div
        data-part="body"
        style={{
          flex: 1,
          minHeight: 0,
          borderTop: line(3, p.foreground),
          display: 'grid',
          gridTemplateColumns: 'minmax(0, 2fr) minmax(220px, 0.8fr)',
        }}
      >
        <div
          data-part="statement-column"
          style={{
            display: 'flex',
            flexDirection: 'column',
            justifyContent: 'center',
            padding: '42px 42px 42px 0',
          }}
        >
          <div data-part="label" style={{ color: p.accent, fontSize: B - 5, fontWeight: 800 }}>
            01 / CORE STATEMENT
          </div>
          <div
            data-part="statement"
            style={{
              marginTop: 26,
              fontSize: T * 0.9,
              lineHeight: 1.08,
              fontWeight: 800,
              ...balanced,
            }}
          >
            {statementOf(copy)}
          </div>
          {lead && (
            <div
              data-part="lead-heading"
              style={{ marginTop: 28, color: p.muted, fontSize: B + 2 }}
            >
              {lead.heading}
            </div>
          )}
        </div>
        <div
          data-part="entries"
          style={{
            borderLeft: line(1, p.foreground, '55'),
            display: 'flex',
            flexDirection: 'column',
            justifyContent: 'flex-end',
          }}
        >
          {quoteEntries(copy).map(({ section, number }) => (
            <div
              key={number}
              data-part="entry"
              style={{ borderTop: line(1, p.foreground, '55'), padding: '20px 0 20px 24px' }}
            >
              <div data-part="number" style={{ color: p.accent, fontSize: B - 7, fontWeight: 800 }}>
                {number}
              </div>
              <SectionText
                section={section}
                heading={{ marginTop: 7, fontSize: B, lineHeight: 1.2, fontWeight: 700 }}
                body={{ marginTop: 6, color: p.muted, fontSize: B - 6, lineHeight: 1.4 }}
                bodyPart="entry-body"
              />
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}

function Chips({ copy, palette: p, T, B }: CompositionProps) {
  const [first, ...rest] = chipsEntries(copy);
  return (
    <div
      style={{
        height: '100%',
        overflow: 'hidden',
        display: 'grid',
        gridTemplateColumns: '44% 56%',
      }}
    >
      <div
        data-part="left"
        style={{
          position: 'relative',
          zIndex: 1,
          padding: '42px 42px 42px 0',
          borderRight: line(2, p.foreground),
          display: 'flex',
          flexDirection: 'column',
          justifyContent: 'space-between',
          minHeight: 0,
        }}
      >
        <div>
          <div
            data-part="tag"
            style={{
              display: 'inline-block',
              padding: '7px 12px',
              backgroundColor: p.foreground,
              color: p.background,
              fontSize: B - 7,
              fontWeight: 850,
            }}
          >
            FEATURE / 01
          </div>
          <div
            data-part="title"
            style={{
              marginTop: 34,
              fontSize: T * 0.86,
              lineHeight: 1.12,
              fontWeight: 900,
              ...balanced,
            }}
          >
            {copy.title}
          </div>
        </div>
        <div>
          <div data-part="bar" style={{ width: 70, height: 8, backgroundColor: p.accent }} />
          {copy.subtitle && (
            <div
              data-part="subtitle"
              style={{ marginTop: 22, color: p.muted, fontSize: B, lineHeight: 1.45 }}
            >
              {copy.subtitle}
            </div>
          )}
        </div>
      </div>
      <div
        data-part="right"
        style={{
          paddingLeft: 34,
          minHeight: 0,
          display: 'grid',
          gridTemplateRows: 'minmax(0, 1.35fr) minmax(0, 1fr) minmax(0, 1fr)',
        }}
      >
        {first && (
          <div
            data-part="entry"
            style={{
              position: 'relative',
              backgroundColor: p.accent,
              color: p.background,
              padding: '40px 22px',
              borderBottom: line(2, p.foreground),
              display: 'flex',
              flexDirection: 'column',
              justifyContent: 'flex-end',
              minHeight: 0,
            }}
          >
            <div
              data-part="number"
              style={{
                position: 'absolute',
                right: 20,
                top: 16,
                color: p.background,
                fontSize: T * 1.35,
                lineHeight: 0.8,
                fontWeight: 950,
                opacity: 0.28,
              }}
            >
              {first.number}
            </div>
            <SectionText
              section={first.section}
              heading={{
                position: 'relative',
                fontSize: T * 0.58,
                lineHeight: 1.05,
                fontWeight: 900,
              }}
              body={{
                position: 'relative',
                marginTop: 12,
                maxWidth: '92%',
                fontSize: B,
                lineHeight: 1.45,
                opacity: 0.82,
              }}
            />
          </div>
        )}
        {rest.map(({ section, number }) => (
          <div
            key={number}
            data-part="entry"
            style={{
              padding: '24px 22px',
              borderBottom: line(2, p.foreground),
              display: 'flex',
              flexDirection: 'column',
              justifyContent: 'center',
              minHeight: 0,
            }}
          >
            <div
              data-part="number"
              style={{ color: p.accent, fontSize: B - 5, lineHeight: 0.8, fontWeight: 950 }}
            >
              {number}
            </div>
            <SectionText
              section={section}
              heading={{ fontSize: B + 6, lineHeight: 1.05, fontWeight: 900 }}
              body={{
                marginTop: 12,
                maxWidth: '92%',
                fontSize: B - 2,
                lineHeight: 1.45,
                opacity: 0.82,
              }}
            />
          </div>
        ))}
      </div>
    </div>
  );
}

function Contrast({ copy, palette: p, T, B }: CompositionProps) {
  const entries = contrastEntries(copy);
  const shadow = tone(p.accent);
  return (
    <div
      style={{
        ...column,
        border: line(5, p.foreground),
        boxShadow: shadow && `18px 18px 0 ${shadow}`,
      }}
    >
      <div
        data-part="header"
        style={{
          display: 'flex',
          justifyContent: 'space-between',
          alignItems: 'center',
          padding: '16px 22px',
          backgroundColor: p.foreground,
          color: p.background,
          fontSize: B - 5,
          fontWeight: 900,
        }}
      >
        <span>IMPORTANT CONTENT</span>
        <span>#{twoDigits(copy.sections.length)}</span>
      </div>
      <div
        data-part="middle"
        style={{
          flex: 1,
          minHeight: 0,
          display: 'grid',
          gridTemplateColumns: 'minmax(0, 1.45fr) minmax(0, 1fr)',
        }}
      >
        <div
          data-part="headline"
          style={{
            backgroundColor: p.accent,
            color: p.background,
            padding: 34,
            borderRight: line(5, p.foreground),
            display: 'flex',
            flexDirection: 'column',
            justifyContent: 'space-between',
            minHeight: 0,
          }}
        >
          <div data-part="label" style={{ fontSize: B - 4, fontWeight: 950 }}>
            01 / HEADLINE
          </div>
          <div
            data-part="title"
            style={{
              position: 'relative',
              zIndex: 1,
              fontSize: T * 0.94,
              lineHeight: 1.12,
              fontWeight: 950,
              textTransform: 'uppercase',
              ...balanced,
            }}
          >
            {copy.title}
          </div>
          <div data-part="statement" style={{ fontSize: B, lineHeight: 1.35, fontWeight: 750 }}>
            {statementOf(copy)}
          </div>
        </div>
        <div
          data-part="entries"
          style={{
            minHeight: 0,
            display: 'grid',
            gridTemplateRows: `repeat(${entries.length}, minmax(0, 1fr))`,
          }}
        >
          {entries.map(({ section, number }, at) => (
            <div
              key={number}
              data-part="entry"
              style={{
                display: 'grid',
                gridTemplateColumns: '58px minmax(0, 1fr)',
                columnGap: 12,
                alignItems: 'center',
                padding: 18,
                borderBottom: at < 3 ? line(3, p.foreground) : undefined,
                minHeight: 0,
              }}
            >
              <div
                data-part="number"
                style={{ fontWeight: 700, color: p.accent, fontSize: B + 8, lineHeight: 1 }}
              >
                {number}
              </div>
              <div>
                <SectionText
                  section={section}
                  heading={{ fontSize: B + 2, lineHeight: 1.05, fontWeight: 950 }}
                  body={{ marginTop: 6, color: p.muted, fontSize: B - 6, lineHeight: 1.35 }}
                  bodyPart="entry-body"
                />
              </div>
            </div>
          ))}
        </div>
      </div>
      <div
        data-part="footer"
        style={{
          borderTop: line(5, p.foreground),
          padding: '14px 22px',
          fontSize: B - 6,
          fontWeight: 850,
        }}
      >
        {copy.subtitle || 'READ / THINK / CREATE'}
      </div>
    </div>
  );
}

const LAYOUTS = { numbers: Numbers, quote: Quote, chips: Chips, contrast: Contrast };

/** A whole-card layout filling the content area; unknown ids are drawn as `contrast`. */
export function LayoutComposition({ layout, ...props }: CompositionProps & { layout: string }) {
  const id = layoutOf(layout);
  const Draw = LAYOUTS[id];
  return (
    <div data-layout={id} style={{ height: '100%' }}>
      <Draw {...props} />
    </div>
  );
}
