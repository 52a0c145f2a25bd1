import { useEffect, useRef } from 'react';
import { useHidesNativeTooltip } from '../../bridge/nativeTooltip';
import { accentButtonLook } from '../../components/controlLooks';
import { modalBackdropStyle, modalPanelStyle } from './articleStyles';

/** A modal notice with one button that closes it. */
export function MessageBox({
  message,
  okLabel,
  onClose,
}: {
  message: string;
  okLabel: string;
  onClose: () => void;
}) {
  const okRef = useRef<HTMLButtonElement>(null);
  useEffect(() => okRef.current?.focus(), []);
  useHidesNativeTooltip();
  return (
    <div className="article-message-backdrop" style={{ ...modalBackdropStyle, zIndex: 1300 }}>
      <div
        className="article-message-box"
        role="alertdialog"
        aria-modal="true"
        aria-describedby="article-message-text"
        style={{ ...modalPanelStyle, gap: 16 }}
      >
        <p
          id="article-message-text"
          style={{ fontSize: 13, lineHeight: 1.6, whiteSpace: 'pre-wrap', wordBreak: 'break-word' }}
        >
          {message}
        </p>
        <div style={{ display: 'flex', justifyContent: 'flex-end' }}>
          <button ref={okRef} type="button" onClick={onClose} style={accentButtonLook('regular')}>
            {okLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
