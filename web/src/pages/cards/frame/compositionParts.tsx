// Pieces that the style compositions and the whole-card layouts draw alike.
import type { CSSProperties } from 'react';
import type { CardSection } from './cardTables';

/** Lines of one length where the browser can balance them. */
export const balanced: CSSProperties = { textWrap: 'balance' } as CSSProperties;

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
