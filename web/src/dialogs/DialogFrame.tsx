import type { ReactNode } from 'react';
import { useHidesNativeTooltip } from '../bridge/nativeTooltip';

/** A modal overlay over the whole layout; a click on the backdrop asks to close. */
export function DialogFrame({
  name,
  onClose,
  children,
}: {
  name: string;
  onClose: () => void;
  children?: ReactNode;
}) {
  useHidesNativeTooltip();
  return (
    <div
      className="dialog-backdrop"
      data-dialog={name}
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="dialog-panel" role="dialog" aria-modal="true">
        {children}
      </div>
    </div>
  );
}
