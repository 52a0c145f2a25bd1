// Page state of the card stage: view mode, the move of a floating image, and the frame elements
// that the export renders. Lives while the card page is open.
import { create } from 'zustand';
import { clampPercent } from './stageMath';

export type ViewMode = 'carousel' | 'grid';

export interface ImageDrag {
  frame: HTMLElement;
  report: (x: number, y: number) => void;
}

interface StageState {
  viewMode: ViewMode;
  drag: ImageDrag | null;
}

export interface StageDeps {
  /** Where the pointer moves of an image move are heard: the whole window. */
  pointerEvents: () => Pick<EventTarget, 'addEventListener' | 'removeEventListener'>;
}

const initial = (): StageState => ({ viewMode: 'carousel', drag: null });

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

export function createStage(deps: StageDeps) {
  const useStore = create<StageState>()(initial);

  function setViewMode(viewMode: ViewMode): void {
    useStore.setState({ viewMode });
  }

  function onPointerMove(event: Event): void {
    const drag = useStore.getState().drag;
    if (!drag) return;
    const { clientX, clientY } = event as PointerEvent;
    const [x, y] = pointerPercent(drag.frame, clientX, clientY);
    drag.report(x, y);
  }

  /** Ends a move of a floating image; also when the page closes during one. */
  function endImageDrag(): void {
    const target = deps.pointerEvents();
    target.removeEventListener('pointermove', onPointerMove);
    target.removeEventListener('pointerup', endImageDrag);
    target.removeEventListener('pointercancel', endImageDrag);
    if (useStore.getState().drag) useStore.setState({ drag: null });
  }

  /** Starts a move: every pointer movement anywhere in the window reports the new position. */
  function startImageDrag(drag: ImageDrag): void {
    endImageDrag();
    useStore.setState({ drag });
    const target = deps.pointerEvents();
    target.addEventListener('pointermove', onPointerMove);
    target.addEventListener('pointerup', endImageDrag);
    target.addEventListener('pointercancel', endImageDrag);
  }

  const frames = new Map<number, HTMLElement>();

  /** Registers (or with null drops) the canvas element of the card at `index`. */
  function registerCardFrame(index: number, element: HTMLElement | null): void {
    if (element) frames.set(index, element);
    else frames.delete(index);
  }

  /** The canvas element of the card at `index`, as the export renders it. */
  function cardFrameElement(index: number): HTMLElement | undefined {
    return frames.get(index);
  }

  /** Back to the opening state. */
  function resetStage(): void {
    endImageDrag();
    useStore.setState(initial());
  }

  return {
    useStore,
    setViewMode,
    startImageDrag,
    endImageDrag,
    registerCardFrame,
    cardFrameElement,
    resetStage,
  };
}

export type Stage = ReturnType<typeof createStage>;

export const stage: Stage = createStage({ pointerEvents: () => window });
