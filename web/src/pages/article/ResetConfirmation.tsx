import { useEffect, useRef } from 'react';
import { modalBackdropStyle, modalPanelStyle } from './articleStyles';
import type { ArticleTexts } from './articleTexts';

/** Asks before the article and the stored draft are replaced by the sample. */
export function ResetConfirmation({
  texts,
  onCancel,
  onConfirm,
}: {
  texts: ArticleTexts;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  const cancelRef = useRef<HTMLButtonElement>(null);
  useEffect(() => cancelRef.current?.focus(), []);
  const button = {
    fontSize: 13,
    padding: '6px 14px',
    borderRadius: 6,
    cursor: 'pointer',
  } as const;
  return (
    <div
      className="reset-article-backdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
      style={{ ...modalBackdropStyle, zIndex: 1200 }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="reset-article-title"
        style={{ ...modalPanelStyle, gap: 12 }}
      >
        <h2 id="reset-article-title" style={{ fontSize: 15, fontWeight: 600 }}>
          {texts.resetTitle}
        </h2>
        <p style={{ fontSize: 13, lineHeight: 1.6, color: 'var(--text-secondary)' }}>
          {texts.resetText}
        </p>
        <div style={{ display: 'flex', justifyContent: 'flex-end', gap: 8 }}>
          <button
            ref={cancelRef}
            type="button"
            onClick={onCancel}
            style={{
              ...button,
              border: '1px solid var(--border)',
              background: 'var(--bg-secondary)',
              color: 'var(--text-primary)',
            }}
          >
            {texts.cancel}
          </button>
          <button
            type="button"
            className="reset-article-confirm"
            onClick={onConfirm}
            style={{ ...button, border: 'none', background: '#dc2626', color: '#fff' }}
          >
            {texts.confirmReset}
          </button>
        </div>
      </div>
    </div>
  );
}
