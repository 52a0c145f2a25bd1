// The handle between the editor and the preview. A press starts a drag over a layer that covers
// the window, so that the preview frame does not take the pointer; each move hands the width the
// editor would have (its width at the press plus the pointer's way) to `onResize`.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';

export interface ArticleSplitterProps {
  title: string;
  /** The editor's width now, which a drag starts from. */
  width: number;
  onResize: (wanted: number) => void;
}

function releaseBody(): void {
  document.body.style.cursor = '';
  document.body.style.userSelect = '';
}

export function ArticleSplitter({ title, width, onResize }: ArticleSplitterProps) {
  const [resizing, setResizing] = useState(false);
  const dragStart = useRef({ x: 0, width: 0 });

  const startResize = (event: ReactPointerEvent) => {
    event.preventDefault();
    dragStart.current = { x: event.clientX, width };
    document.body.style.cursor = 'col-resize';
    document.body.style.userSelect = 'none';
    setResizing(true);
  };
  const moveResize = (event: ReactPointerEvent) => {
    const { x, width: from } = dragStart.current;
    onResize(from + event.clientX - x);
  };
  const endResize = () => {
    releaseBody();
    setResizing(false);
  };
  useEffect(() => releaseBody, []);

  return (
    <>
      <div
        className="article-splitter"
        title={title}
        onPointerDown={startResize}
        style={{ width: 4, flexShrink: 0, cursor: 'col-resize' }}
      />
      {resizing && (
        <div
          className="article-resize-layer"
          onPointerMove={moveResize}
          onPointerUp={endResize}
          onPointerCancel={endResize}
          style={{
            position: 'fixed',
            inset: 0,
            zIndex: 2147483647,
            cursor: 'col-resize',
            background: 'transparent',
          }}
        />
      )}
    </>
  );
}
