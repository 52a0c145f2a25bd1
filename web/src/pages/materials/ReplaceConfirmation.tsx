// Asks before the notes sent to the article replace text the writer has not saved.
import { useEffect, useRef } from 'react';
import { DialogFrame } from '../../dialogs/DialogFrame';
import type { MaterialsTexts } from './materialsTexts';
import * as s from './materialsStyles';

export function ReplaceConfirmation({
  t,
  onCancel,
  onConfirm,
}: {
  t: MaterialsTexts;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  const cancelRef = useRef<HTMLButtonElement>(null);
  useEffect(() => cancelRef.current?.focus(), []);
  return (
    <DialogFrame name="replace-article" onClose={onCancel}>
      <div
        aria-labelledby="replace-article-title"
        style={{ padding: 20, display: 'flex', flexDirection: 'column', gap: 12, maxWidth: 420 }}
      >
        <h2 id="replace-article-title" style={{ fontSize: 15, fontWeight: 600 }}>
          {t.replaceTitle}
        </h2>
        <p style={{ fontSize: 13, lineHeight: 1.6, color: 'var(--text-secondary)' }}>
          {t.replaceText}
        </p>
        <div style={{ ...s.rowStyle, justifyContent: 'flex-end' }}>
          <button ref={cancelRef} type="button" style={s.toolButtonStyle} onClick={onCancel}>
            {t.cancel}
          </button>
          <button
            type="button"
            className="replace-article-confirm"
            style={s.outputButtonStyle(true)}
            onClick={onConfirm}
          >
            {t.replace}
          </button>
        </div>
      </div>
    </DialogFrame>
  );
}
