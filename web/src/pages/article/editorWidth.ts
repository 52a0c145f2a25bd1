// Width of the editor column: measured once, then set by the splitter and by expanding the preview.

export const MIN_EDITOR_WIDTH = 320;
export const MAX_EDITOR_WIDTH = 1000;
export const SPLITTER_WIDTH = 4;
export const MIN_PREVIEW_WIDTH = 360;

/** At the first layout: half of the page width less the splitter, at least 320 px. */
export function initialEditorWidth(pageWidth: number): number {
  return Math.max(MIN_EDITOR_WIDTH, Math.floor((pageWidth - SPLITTER_WIDTH) / 2));
}

/** A dragged width kept between 320 and the room the page leaves (at most 1000). */
export function clampEditorWidth(width: number, pageWidth: number, previewShown: boolean): number {
  const room = pageWidth - SPLITTER_WIDTH - (previewShown ? MIN_PREVIEW_WIDTH : 0);
  const upper = Math.max(MIN_EDITOR_WIDTH, Math.min(MAX_EDITOR_WIDTH, room));
  return Math.min(Math.max(width, MIN_EDITOR_WIDTH), upper);
}

/** The width before the preview is shown again, leaving the preview its room. */
export function expandedEditorWidth(width: number, pageWidth: number): number {
  const upper = Math.max(
    MIN_EDITOR_WIDTH,
    Math.min(MAX_EDITOR_WIDTH, pageWidth - SPLITTER_WIDTH - MIN_PREVIEW_WIDTH),
  );
  return Math.min(width, upper);
}

/**
 * The width for a page that changed size: the user's share of the page (`share`, editor width
 * over page width) within the limits the splitter keeps to.
 */
export function fittedEditorWidth(share: number, pageWidth: number, previewShown: boolean): number {
  return clampEditorWidth(Math.round(share * pageWidth), pageWidth, previewShown);
}
