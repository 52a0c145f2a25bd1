// Page state of the card stage: view mode, measured width, the move of a floating image, and the
// frame elements that the export renders. Lives while the card page is open.
import { create } from 'zustand';
import { clampPercent } from './stageMath';

export type ViewMode = 'carousel' | 'grid';

export interface ImageDrag {
  frame: HTMLElement;
  report: (x: number, y: number) => void;
}

interface StageState {
  viewMode: ViewMode;
  stageWidth: number;
  drag: ImageDrag | null;
}

const initial = (): StageState => ({ viewMode: 'carousel', stageWidth: 600, drag: null });

export const useStageStore = create<StageState>()(initial);

export function setViewMode(viewMode: ViewMode): void {
  useStageStore.setState({ viewMode });
}

export function measureStage(width: number): void {
  if (Number.isFinite(width) && width !== useStageStore.getState().stageWidth) {
    useStageStore.setState({ stageWidth: width });
  }
}

/** Where a pointer stands on a frame as it is shown, in percent, each kept within 5 to 95. */
export function pointerPercent(
  frame: HTMLElement,
  clientX: number,
  clientY: number,
): [number, number] {
  const box = frame.getBoundingClientRect();
  const x = box.width > 0 ? ((clientX - box.left) / box.width) * 100 : 50;
  const y = box.height > 0 ? ((clientY - box.top) / box.height) * 100 : 50;
  return [clampPercent(x), clampPercent(y)];
}

function onPointerMove(event: PointerEvent): void {
  const drag = useStageStore.getState().drag;
  if (!drag) return;
  const [x, y] = pointerPercent(drag.frame, event.clientX, event.clientY);
  drag.report(x, y);
}

/** Ends a move of a floating image; also when the page closes during one. */
export function endImageDrag(): void {
  window.removeEventListener('pointermove', onPointerMove);
  window.removeEventListener('pointerup', endImageDrag);
  window.removeEventListener('pointercancel', endImageDrag);
  if (useStageStore.getState().drag) useStageStore.setState({ drag: null });
}

/** Starts a move: every pointer movement anywhere in the window reports the new position. */
export function startImageDrag(drag: ImageDrag): void {
  endImageDrag();
  useStageStore.setState({ drag });
  window.addEventListener('pointermove', onPointerMove);
  window.addEventListener('pointerup', endImageDrag);
  window.addEventListener('pointercancel', endImageDrag);
}

const frames = new Map<number, HTMLElement>();

/** Registers (or with null drops) the canvas element of the card at `index`. */
export function registerCardFrame(index: number, element: HTMLElement | null): void {
  if (element) frames.set(index, element);
  else frames.delete(index);
}

/** The canvas element of the card at `index`, as the export renders it. */
export function cardFrameElement(index: number): HTMLElement | undefined {
  return frames.get(index);
}

/** Back to the opening state. */
export function resetStage(): void {
  endImageDrag();
  useStageStore.setState(initial());
}
