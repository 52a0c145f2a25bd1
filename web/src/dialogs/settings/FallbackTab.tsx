// The fallback tab: the ordered fallback models and the select that adds one.
import type { CSSProperties, ReactNode } from 'react';
import type { AppTexts } from '../../i18n/appTexts';
import { useConfigStore, type ConfigFields, type FallbackEntry } from '../../store/configStore';
import type { ProviderId } from '../../store/providers';
import { mutedCentreStyle, noteStyle, selectStyle } from './settingsStyles';

const rowLook: CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  gap: 8,
  padding: '8px 10px',
  border: '1px solid var(--border)',
  borderRadius: 6,
  background: 'var(--bg-secondary)',
};

const badgeLook: CSSProperties = {
  width: 22,
  height: 22,
  flexShrink: 0,
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
  borderRadius: 4,
  background: 'var(--accent)',
  color: '#fff',
  fontSize: 12,
};

const smallButtonLook = (disabled: boolean): CSSProperties => ({
  width: 28,
  height: 28,
  flexShrink: 0,
  border: '1px solid var(--border)',
  borderRadius: 4,
  background: 'var(--bg-input)',
  color: 'var(--text-primary)',
  cursor: disabled ? 'default' : 'pointer',
  opacity: disabled ? 0.4 : 1,
});

function RowButton({
  label,
  action,
  disabled = false,
  onClick,
  children,
}: {
  label: string;
  action: string;
  disabled?: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      data-action={action}
      title={label}
      aria-label={label}
      disabled={disabled}
      style={smallButtonLook(disabled)}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

/** Every (provider, model) pair the add select offers, in the order of the provider records. */
export function fallbackCandidates(
  config: Pick<ConfigFields, 'llmConfig' | 'providerConfigs' | 'fallbacks'>,
): FallbackEntry[] {
  const taken = (provider: string, model: string) =>
    (provider === config.llmConfig.provider && model === config.llmConfig.model) ||
    config.fallbacks.some((f) => f.provider === provider && f.model === model);
  const candidates: FallbackEntry[] = [];
  for (const [provider, record] of Object.entries(config.providerConfigs)) {
    if (!record) continue;
    const texts = [record.model, ...(Array.isArray(record.models) ? record.models : [])];
    const seen = new Set<string>();
    for (const model of texts) {
      if (typeof model !== 'string' || model.trim() === '' || seen.has(model)) continue;
      seen.add(model);
      if (!taken(provider, model)) candidates.push({ provider: provider as ProviderId, model });
    }
  }
  return candidates;
}

/** The pair of an option value "provider::model", split at the first "::". */
export function splitCandidate(value: string): FallbackEntry | null {
  const at = value.indexOf('::');
  if (at < 0) return null;
  const provider = value.slice(0, at);
  const model = value.slice(at + 2);
  return provider !== '' && model !== '' ? { provider: provider as ProviderId, model } : null;
}

export function FallbackTab({ t }: { t: AppTexts['settings'] }) {
  const fallbacks = useConfigStore((s) => s.fallbacks);
  const setFallbacks = useConfigStore((s) => s.setFallbacks);
  const llmConfig = useConfigStore((s) => s.llmConfig);
  const providerConfigs = useConfigStore((s) => s.providerConfigs);
  const candidates = fallbackCandidates({ llmConfig, providerConfigs, fallbacks });

  const swap = (i: number, j: number) => {
    const next = [...fallbacks];
    [next[i], next[j]] = [next[j], next[i]];
    setFallbacks(next);
  };

  return (
    <div
      className="settings-tab-fallback"
      style={{ display: 'flex', flexDirection: 'column', gap: 8 }}
    >
      <p style={noteStyle}>{t.fallbackDescription}</p>
      {fallbacks.length === 0 && (
        <p className="settings-fallback-empty" style={{ ...mutedCentreStyle, padding: '12px 0' }}>
          {t.fallbackEmpty}
        </p>
      )}
      {fallbacks.map((entry, i) => (
        <div
          className="settings-fallback-row"
          key={`${i}:${entry.provider}::${entry.model}`}
          style={rowLook}
        >
          <span style={badgeLook}>{i + 1}</span>
          <div style={{ flex: 1, minWidth: 0 }}>
            <div
              style={{
                fontSize: 13,
                color: 'var(--text-primary)',
                overflow: 'hidden',
                textOverflow: 'ellipsis',
                whiteSpace: 'nowrap',
              }}
            >
              {entry.model}
            </div>
            <div style={{ fontSize: 11, color: 'var(--text-muted)' }}>{entry.provider}</div>
          </div>
          <RowButton label={t.moveUp} action="up" disabled={i === 0} onClick={() => swap(i, i - 1)}>
            ↑
          </RowButton>
          <RowButton
            label={t.moveDown}
            action="down"
            disabled={i === fallbacks.length - 1}
            onClick={() => swap(i, i + 1)}
          >
            ↓
          </RowButton>
          <RowButton
            label={t.remove}
            action="remove"
            onClick={() => setFallbacks(fallbacks.filter((_, k) => k !== i))}
          >
            ×
          </RowButton>
        </div>
      ))}
      <select
        className="settings-fallback-add"
        style={selectStyle}
        value=""
        disabled={candidates.length === 0}
        onChange={(event) => {
          const pair = splitCandidate(event.target.value);
          if (pair) setFallbacks([...useConfigStore.getState().fallbacks, pair]);
        }}
      >
        <option value="">{candidates.length > 0 ? t.fallbackAdd : t.fallbackNoModels}</option>
        {candidates.map((c) => (
          <option key={`${c.provider}::${c.model}`} value={`${c.provider}::${c.model}`}>
            {c.provider} · {c.model}
          </option>
        ))}
      </select>
    </div>
  );
}
