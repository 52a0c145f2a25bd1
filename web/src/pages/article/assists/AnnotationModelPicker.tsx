import { useHidesNativeTooltip } from '../../../bridge/nativeTooltip';
import type { Lang } from '../../../i18n/langStore';
import type { ModelGroup } from './modelGroups';

const PICKER_TEXTS = {
  zh: {
    title: '选择 AI 标注模型',
    close: '关闭',
    empty: '暂无可用模型，请先在设置中完成模型配置',
  },
  en: {
    title: 'Choose AI annotation model',
    close: 'Close',
    empty: 'No models available. Configure one in Settings first.',
  },
};

/** The one model choice of the three assists: a list of the offered models per provider. */
export function AnnotationModelPicker({
  groups,
  provider,
  model,
  lang,
  onChoose,
  onClose,
}: {
  groups: ModelGroup[];
  provider: string;
  model: string;
  lang: Lang;
  onChoose: (provider: string, model: string) => void;
  onClose: () => void;
}) {
  const texts = lang === 'zh' ? PICKER_TEXTS.zh : PICKER_TEXTS.en;
  useHidesNativeTooltip();
  return (
    <div
      className="annotation-model-picker"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
      style={{
        position: 'fixed',
        inset: 0,
        zIndex: 1100,
        background: 'rgba(0,0,0,0.5)',
        padding: 20,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="annotation-model-picker-title"
        style={{
          width: 440,
          maxWidth: '100%',
          maxHeight: '70vh',
          display: 'flex',
          flexDirection: 'column',
          background: 'var(--bg-primary)',
          color: 'var(--text-primary)',
          border: '1px solid var(--border)',
          borderRadius: 10,
          overflow: 'hidden',
        }}
      >
        <div
          style={{
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'space-between',
            padding: '12px 16px',
            borderBottom: '1px solid var(--border)',
          }}
        >
          <span id="annotation-model-picker-title" style={{ fontSize: 14, fontWeight: 600 }}>
            {texts.title}
          </span>
          <button
            type="button"
            className="annotation-model-picker-close"
            title={texts.close}
            aria-label={texts.close}
            onClick={onClose}
            style={{
              border: 'none',
              background: 'transparent',
              color: 'var(--text-secondary)',
              fontSize: 18,
              lineHeight: 1,
              cursor: 'pointer',
            }}
          >
            ×
          </button>
        </div>
        <div
          style={{
            overflowY: 'auto',
            padding: 16,
            display: 'flex',
            flexDirection: 'column',
            gap: 14,
          }}
        >
          {groups.length === 0 ? (
            <p style={{ fontSize: 13, color: 'var(--text-muted)' }}>{texts.empty}</p>
          ) : (
            groups.map((group) => (
              <section
                key={group.provider}
                data-provider={group.provider}
                style={{ display: 'flex', flexDirection: 'column', gap: 6 }}
              >
                <div
                  style={{
                    fontSize: 12,
                    fontWeight: 600,
                    color: 'var(--text-secondary)',
                    textTransform: 'uppercase',
                  }}
                >
                  {group.provider}
                </div>
                <div style={{ display: 'flex', flexWrap: 'wrap', gap: 6 }}>
                  {group.models.map((name) => {
                    const chosen = group.provider === provider && name === model;
                    return (
                      <button
                        key={name}
                        type="button"
                        data-model={name}
                        aria-pressed={chosen}
                        onClick={() => onChoose(group.provider, name)}
                        style={{
                          fontSize: 12,
                          padding: '5px 10px',
                          borderRadius: 6,
                          border: `1px solid ${chosen ? 'var(--accent)' : 'var(--border)'}`,
                          background: chosen
                            ? 'color-mix(in srgb, var(--accent) 12%, var(--bg-secondary))'
                            : 'var(--bg-secondary)',
                          color: 'var(--text-primary)',
                          cursor: 'pointer',
                          maxWidth: '100%',
                          overflow: 'hidden',
                          textOverflow: 'ellipsis',
                          whiteSpace: 'nowrap',
                        }}
                      >
                        {name}
                      </button>
                    );
                  })}
                </div>
              </section>
            ))
          )}
        </div>
      </div>
    </div>
  );
}
