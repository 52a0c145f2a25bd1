// Widths of the card studio's side panels while a handle is dragged.
export type PanelSide = 'content' | 'settings';

export const PANEL_MIN: Readonly<Record<PanelSide, number>> = { content: 260, settings: 220 };

/** Room the stage and both handles keep between the panels. */
const MIDDLE_ROOM = 330;

/** Between the panel's minimum and the larger of it and the page less the other panel and 330. */
export function clampPanelWidth(
  width: number,
  min: number,
  pageWidth: number,
  otherWidth: number,
): number {
  const max = Math.max(min, pageWidth - otherWidth - MIDDLE_ROOM);
  return Math.min(Math.max(width, min), max);
}
