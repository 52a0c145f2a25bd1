import { useEffect, useRef } from 'react';
import { useHidesNativeTooltip } from '../../bridge/nativeTooltip';
import { accentButtonLook, plainButtonLook } from '../../components/controlLooks';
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
  useHidesNativeTooltip();
  const padding = '6px 14px';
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
            style={{ ...plainButtonLook('var(--bg-secondary)', 'regular'), padding }}
          >
            {texts.cancel}
          </button>
          <button
            type="button"
            className="reset-article-confirm"
            onClick={onConfirm}
            style={{ ...accentButtonLook('regular'), padding, background: '#dc2626' }}
          >
            {texts.confirmReset}
          </button>
        </div>
      </div>
    </div>
  );
}
