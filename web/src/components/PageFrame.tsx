// The area a page fills inside the page host, marked with the page it shows.
import type { CSSProperties, ReactNode } from 'react';

const frameStyle: CSSProperties = {
  position: 'absolute',
  inset: 0,
  overflow: 'auto',
};

/** The area a page fills inside the page host. */
export function PageFrame({ page, children }: { page: string; children?: ReactNode }) {
  return (
    <div className="page-frame" data-page={page} style={frameStyle}>
      {children}
    </div>
  );
}
