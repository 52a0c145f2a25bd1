import { describe, expect, it } from 'vitest';
import {
  clampEditorWidth,
  expandedEditorWidth,
  fittedEditorWidth,
  initialEditorWidth,
} from './editorWidth';

describe('editor width', () => {
  it.each([
    [1216, 606],
    [500, 320],
  ])('starts at half of a %i px page', (page, width) =>
    expect(initialEditorWidth(page)).toBe(width),
  );

  it.each([
    [200, 1200, true, 320],
    [900, 1200, true, 836],
    [900, 1200, false, 900],
    [1200, 1600, false, 1000],
    [600, 500, true, 320],
  ])('drags %i on %i px (preview %s) to %i', (w, page, shown, want) => {
    expect(clampEditorWidth(w, page, shown)).toBe(want);
  });

  it.each([
    [1100, 1200, 836],
    [500, 1200, 500],
    [900, 600, 320],
    [1000, 2000, 1000],
  ])('expands the preview from %i on %i px to %i', (w, page, want) => {
    expect(expandedEditorWidth(w, page)).toBe(want);
  });

  // The window at 1440 px opens the editor at half of its 1376 px page; shrinking it to 900 px
  // leaves an 836 px page, where the preview keeps its 360 px.
  it.each([
    [0.5, 836, true, 418],
    [0.7, 836, true, 472],
    [0.7, 836, false, 585],
    [0.2, 836, true, 320],
    [0.5, 2500, true, 1000],
    [0.5, 1856, true, 928],
  ])('fits a share of %f into a %i px page (preview %s) as %i', (share, page, shown, want) => {
    expect(fittedEditorWidth(share, page, shown)).toBe(want);
  });
});
