// Pieces that the style compositions and the whole-card layouts draw alike: the props they take,
// the title and subtitle, the header that holds them, the kicker line, the section list, a
// numbered section row and a top bar of two labels.
import type { CSSProperties, ReactNode } from 'react';
import { twoDigits, type CardCopy, type CardPalette, type CardSection } from './cardTables';
import { bodyLines, equalColumns, sectionColumns, tightSections } from './compositionRules';

/** What a composition or a layout draws: the copy in the palette at the card's two font sizes. */
export interface CompositionProps {
  copy: CardCopy;
  palette: CardPalette;
  titleSize: number;
  bodySize: number;
}

/** A drawing of one card style or visual layout. */
export type Composition = (props: CompositionProps) => JSX.Element;

/** Lines of one length where the browser can balance them. */
export const balanced: CSSProperties = { textWrap: 'balance' } as CSSProperties;

/** The content area as one column. */
export const fill: CSSProperties = { height: '100%', display: 'flex', flexDirection: 'column' };

/** The content area as one column that cuts what overflows it. */
export const clippedFill: CSSProperties = { ...fill, overflow: 'hidden' };

/** A body cut after `lines` lines with an ellipsis. */
const clamp = (lines: number): CSSProperties => ({
  display: '-webkit-box',
  WebkitBoxOrient: 'vertical',
  WebkitLineClamp: lines,
  overflow: 'hidden',
});

/** The card's title; every composition sets it at a line height of 1.12. */
export function Title({ text, style }: { text: string; style: CSSProperties }) {
  return (
    <div data-part="title" style={{ lineHeight: 1.12, ...style }}>
      {text}
    </div>
  );
}

/** The subtitle, drawn only when the copy has one. */
export function Subtitle({ text, style }: { text: string; style: CSSProperties }) {
  return text ? (
    <div data-part="subtitle" style={style}>
      {text}
    </div>
  ) : null;
}

/**
 * The header: what leads it (`children`: a bar, a kicker), then the title and the subtitle in
 * their styles; `balance` balances the lines of both where the browser can.
 */
export function Header({
  copy,
  style,
  title,
  subtitle,
  balance = false,
  children,
}: {
  copy: Pick<CardCopy, 'title' | 'subtitle'>;
  style?: CSSProperties;
  title: CSSProperties;
  subtitle: CSSProperties;
  balance?: boolean;
  children?: ReactNode;
}) {
  return (
    <div data-part="header" style={style}>
      {children}
      <Title text={copy.title} style={balance ? { ...title, ...balanced } : title} />
      <Subtitle text={copy.subtitle} style={balance ? { ...subtitle, ...balanced } : subtitle} />
    </div>
  );
}

/** The short line over a title, in the given colour and size. */
export function Kicker({
  color,
  fontSize,
  style,
  children,
}: {
  color: string;
  fontSize: number;
  style: CSSProperties;
  children: ReactNode;
}) {
  return (
    <div data-part="kicker" style={{ color, fontSize, ...style }}>
      {children}
    </div>
  );
}

/** A section's heading and body in the given styles; the body is marked as `bodyPart`. */
export function SectionText({
  section,
  heading,
  body,
  bodyPart = 'body',
}: {
  section: CardSection;
  heading: CSSProperties;
  body: CSSProperties;
  bodyPart?: 'body' | 'entry-body';
}) {
  return (
    <>
      <div data-part="heading" style={heading}>
        {section.heading}
      </div>
      <div data-part={bodyPart} style={body}>
        {section.body}
      </div>
    </>
  );
}

/** The copy's sections, each drawn with its position from 1. */
export function Sections({
  copy,
  style,
  draw,
}: {
  copy: CardCopy;
  style: CSSProperties;
  draw: (section: CardSection, i: number) => JSX.Element;
}) {
  return (
    <div data-part="sections" style={style}>
      {copy.sections.map((section, at) => draw(section, at + 1))}
    </div>
  );
}

/** A section as a row of its mark (number, marker) in a fixed column and its text beside it. */
export function MarkedSection({
  mark,
  markColumn,
  style,
  textStyle,
  children,
}: {
  mark: ReactNode;
  markColumn: string;
  style: CSSProperties;
  textStyle?: CSSProperties;
  children: ReactNode;
}) {
  return (
    <div
      data-part="section"
      style={{ display: 'grid', gridTemplateColumns: `${markColumn} minmax(0, 1fr)`, ...style }}
    >
      {mark}
      <div style={textStyle}>{children}</div>
    </div>
  );
}

/** A section's number in two digits, bold, in the given colour and size. */
export function NumberMark({
  index,
  color,
  fontSize,
}: {
  index: number;
  color: string;
  fontSize: number;
}) {
  return (
    <div data-part="number" style={{ color, fontSize, fontWeight: 700 }}>
      {twoDigits(index)}
    </div>
  );
}

/** A bar of two labels at its two ends. */
export function TopBar({
  part,
  left,
  right,
  style,
}: {
  part: string;
  left: ReactNode;
  right: ReactNode;
  style: CSSProperties;
}) {
  return (
    <div data-part={part} style={{ display: 'flex', justifyContent: 'space-between', ...style }}>
      <span>{left}</span>
      <span>{right}</span>
    </div>
  );
}

/** The sections in as many columns as the style gives n of them. */
export const sectionGrid = (style: string, n: number): CSSProperties => ({
  display: 'grid',
  gridTemplateColumns: equalColumns(sectionColumns(style, n)),
  alignContent: 'start',
});

/** The n sections as rows of one height filling what the header leaves. */
export const sectionRows = (n: number, tightGap: number, gap: number): CSSProperties => ({
  width: '88%',
  flex: 1,
  minHeight: 0,
  overflow: 'hidden',
  display: 'grid',
  gridTemplateRows: `repeat(${n}, minmax(0, 1fr))`,
  rowGap: tightSections(n) ? tightGap : gap,
});

/** Text in the palette's muted colour at the given size: subtitles and section bodies. */
export const mutedText = (p: CardPalette, fontSize: number, lineHeight?: number): CSSProperties =>
  lineHeight === undefined
    ? { color: p.muted, fontSize }
    : { color: p.muted, fontSize, lineHeight };

/** A section heading in such a row: tight lines, letters spaced out. */
export const rowHeading = (fontSize: number, fontWeight: number): CSSProperties => ({
  fontSize,
  lineHeight: 1.2,
  fontWeight,
  letterSpacing: 3,
});

/** A section body in such a row, cut to the lines that n sections leave it. */
export const clampedBody = (p: CardPalette, bodySize: number, n: number): CSSProperties => ({
  ...mutedText(p, bodySize, 1.55),
  ...clamp(bodyLines(n)),
});
