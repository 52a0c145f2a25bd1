// The drag of the card studio's panel handles: from a press on a handle, the pointer's moves
// anywhere in the window set the panel's width until it is released or cancelled, or the page
// goes.
import { useCallback, useEffect, useRef, type PointerEvent, type RefObject } from 'react';
import { clampPanelWidth, PANEL_MIN, type PanelSide } from './panelWidths';
import type { PanelWidths } from './studioState';

export interface PanelWidthStore {
  widths: () => PanelWidths;
  setWidths: (widths: Partial<PanelWidths>) => void;
}

interface Drag {
  side: PanelSide;
  startX: number;
  startWidth: number;
  otherWidth: number;
  pageWidth: number;
}

/** The press handler of a side's handle; `page` is the element whose width bounds the panels. */
export function usePanelResize(
  page: RefObject<HTMLElement>,
  store: PanelWidthStore,
): (side: PanelSide) => (event: PointerEvent<HTMLElement>) => void {
  const drag = useRef<Drag | null>(null);
  const storeRef = useRef(store);
  storeRef.current = store;

  const move = useCallback((event: globalThis.PointerEvent) => {
    const d = drag.current;
    if (!d) return;
    const moved = event.clientX - d.startX;
    const wanted = d.side === 'content' ? d.startWidth + moved : d.startWidth - moved;
    const width = clampPanelWidth(wanted, PANEL_MIN[d.side], d.pageWidth, d.otherWidth);
    storeRef.current.setWidths(
      d.side === 'content' ? { contentWidth: width } : { settingsWidth: width },
    );
  }, []);

  const end = useCallback(() => {
    window.removeEventListener('pointermove', move);
    window.removeEventListener('pointerup', end);
    window.removeEventListener('pointercancel', end);
    if (drag.current) {
      drag.current = null;
      document.documentElement.style.removeProperty('cursor');
      document.documentElement.style.removeProperty('user-select');
    }
  }, [move]);

  useEffect(() => end, [end]);

  return useCallback(
    (side: PanelSide) => (event: PointerEvent<HTMLElement>) => {
      event.preventDefault();
      end();
      const { contentWidth, settingsWidth } = storeRef.current.widths();
      drag.current = {
        side,
        startX: event.clientX,
        startWidth: side === 'content' ? contentWidth : settingsWidth,
        otherWidth: side === 'content' ? settingsWidth : contentWidth,
        pageWidth: page.current?.clientWidth ?? 0,
      };
      document.documentElement.style.setProperty('cursor', 'col-resize');
      document.documentElement.style.setProperty('user-select', 'none');
      window.addEventListener('pointermove', move);
      window.addEventListener('pointerup', end);
      window.addEventListener('pointercancel', end);
    },
    [page, move, end],
  );
}
