import type { Lang } from '../i18n/langStore';

/** Marks a control that calls a model; set directly before the control's label. */
export function AiUsageMark({ lang }: { lang: Lang }) {
  const label = lang === 'zh' ? '此功能会使用 AI 大模型' : 'This feature uses an AI model';
  return (
    <span className="ai-usage-mark" aria-label={label} title={label}>
      AI✦
    </span>
  );
}
