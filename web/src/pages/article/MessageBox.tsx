import { useEffect, useRef } from 'react';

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
  return (
    <div
      className="article-message-backdrop"
      style={{
        position: 'fixed',
        inset: 0,
        background: 'rgba(0,0,0,0.56)',
        zIndex: 1300,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
      }}
    >
      <div
        className="article-message-box"
        role="alertdialog"
        aria-modal="true"
        aria-describedby="article-message-text"
        style={{
          maxWidth: 420,
          width: 'calc(100% - 32px)',
          background: 'var(--bg-primary)',
          color: 'var(--text-primary)',
          border: '1px solid var(--border)',
          borderRadius: 10,
          padding: 20,
          display: 'flex',
          flexDirection: 'column',
          gap: 16,
        }}
      >
        <p id="article-message-text" style={{ fontSize: 13, lineHeight: 1.6, whiteSpace: 'pre-wrap', wordBreak: 'break-word' }}>
          {message}
        </p>
        <div style={{ display: 'flex', justifyContent: 'flex-end' }}>
          <button
            ref={okRef}
            type="button"
            onClick={onClose}
            style={{
              fontSize: 13,
              padding: '6px 16px',
              borderRadius: 6,
              border: 'none',
              background: 'var(--accent)',
              color: '#fff',
              cursor: 'pointer',
            }}
          >
            {okLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
