import type { ReactNode } from 'react';
import { disabledLook, primaryButtonStyle, secondaryButtonStyle } from './settingsStyles';

/** A primary (accent) or secondary button of the settings dialog. */
export function DialogButton({
  kind,
  className,
  disabled = false,
  onClick,
  children,
}: {
  kind: 'primary' | 'secondary';
  className: string;
  disabled?: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  const look = kind === 'primary' ? primaryButtonStyle : secondaryButtonStyle;
  return (
    <button
      type="button"
      className={className}
      style={{ ...look, ...disabledLook(disabled) }}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </button>
  );
}
