// The model tab: provider, base URL, stored key, model and "Test connection".
import { useEffect, useRef, useState } from 'react';
import type { AppTexts } from '../../i18n/appTexts';
import { useConfigStore } from '../../store/configStore';
import { PROVIDERS, providerInfo, type ProviderId } from '../../store/providers';
import { llmClearKey, llmKeyStatus, llmSaveKey } from '../../store/storedKeys';
import { failureString } from '../../services/failureText';
import { useDraftText } from '../../components/useDraftText';
import { DialogButton } from './DialogButton';
import { KeyInput } from './KeyInput';
import { failureLineStyle, inputStyle, labelStyle, rowStyle, selectStyle } from './settingsStyles';

export const STORED_KEY_PLACEHOLDER = '••••••••（已保存，如需更换请输入新值）';
const COPILOT_KEY_HINT = 'gho_... or ghp_...';
const SECRET_KEY_HINT = 'sk-...';

type KeyStatus = 'unchecked' | 'stored' | 'missing';

const recordOf = (provider: ProviderId) =>
  useConfigStore.getState().providerConfigs[provider] ?? {};

/** The key area of one provider; created afresh for every provider shown. */
function KeyArea({ provider, t }: { provider: ProviderId; t: AppTexts['settings'] }) {
  const setProviderConfig = useConfigStore((s) => s.setProviderConfig);
  const input = useRef<HTMLInputElement>(null);
  const [filled, setFilled] = useState(false);
  const [status, setStatus] = useState<KeyStatus>('unchecked');
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState('');
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    llmKeyStatus(provider).then(
      (stored) => alive.current && setStatus(stored ? 'stored' : 'missing'),
      (error: unknown) => alive.current && setMessage(failureString(error)),
    );
    return () => {
      alive.current = false;
    };
  }, [provider]);

  const clearInput = () => {
    if (input.current) input.current.value = '';
    setFilled(false);
  };

  const save = async () => {
    const key = input.current?.value.trim() ?? '';
    if (key === '') return;
    setBusy(true);
    setMessage('');
    try {
      await llmSaveKey(provider, key);
      setProviderConfig(provider, { ...recordOf(provider), apiKey: key });
      if (!alive.current) return;
      clearInput();
      setStatus('stored');
      setMessage(t.testOk);
    } catch (error) {
      if (alive.current) setMessage(t.testFail(failureString(error)));
    } finally {
      if (alive.current) setBusy(false);
    }
  };

  const remove = async () => {
    setBusy(true);
    setMessage('');
    try {
      await llmClearKey(provider);
      setProviderConfig(provider, { ...recordOf(provider), apiKey: '' });
      if (alive.current) setStatus('missing');
    } catch (error) {
      if (alive.current) setMessage(failureString(error));
    } finally {
      if (alive.current) setBusy(false);
    }
  };

  const placeholder =
    status === 'stored'
      ? STORED_KEY_PLACEHOLDER
      : provider === 'copilot'
        ? COPILOT_KEY_HINT
        : SECRET_KEY_HINT;
  const saveDisabled = busy || !filled;

  return (
    <div className="settings-key-area" style={labelStyle}>
      <span>
        API Key
        {providerInfo(provider)?.apiKeyOptional ? t.optional : ''}
        {status === 'stored' && (
          <span
            className="settings-key-stored"
            style={{ fontSize: 12, color: '#4caf50', marginLeft: 8 }}
          >
            ●已配置
          </span>
        )}
      </span>
      <div style={rowStyle}>
        <KeyInput ref={input} name="llm-api-key" placeholder={placeholder} onFilled={setFilled} />
        <DialogButton
          kind="primary"
          className="settings-key-save"
          disabled={saveDisabled}
          onClick={save}
        >
          {busy ? t.testing : t.save}
        </DialogButton>
        {status === 'stored' && (
          <DialogButton
            kind="secondary"
            className="settings-key-remove"
            disabled={busy}
            onClick={remove}
          >
            {t.cancel}
          </DialogButton>
        )}
      </div>
      <div className="settings-key-message" style={{ fontSize: 12, minHeight: 16 }}>
        {message}
      </div>
    </div>
  );
}

/** The provider's base URL; each key shows at once, the store follows (useDraftText). */
function BaseUrlField({ provider, stored }: { provider: ProviderId; stored: string }) {
  const setProviderConfig = useConfigStore((s) => s.setProviderConfig);
  const info = providerInfo(provider);
  const draft = useDraftText(stored, (baseUrl) =>
    setProviderConfig(provider, { ...recordOf(provider), baseUrl }),
  );
  return (
    <label style={labelStyle}>
      Base URL
      <input
        className="settings-base-url"
        style={inputStyle}
        spellCheck={false}
        value={draft.value}
        placeholder={info?.baseUrlHint ?? ''}
        onChange={(event) => draft.change(event.target.value)}
        onBlur={draft.flush}
      />
    </label>
  );
}

function ModelIdField({
  t,
  stored,
  onCommit,
}: {
  t: AppTexts['settings'];
  stored: string;
  onCommit: (model: string) => void;
}) {
  const draft = useDraftText(stored, onCommit);
  return (
    <label style={labelStyle}>
      {t.modelId}
      <input
        className="settings-model-id"
        style={inputStyle}
        spellCheck={false}
        value={draft.value}
        placeholder={t.modelIdPlaceholder}
        onChange={(event) => draft.change(event.target.value)}
        onBlur={draft.flush}
      />
    </label>
  );
}

export interface LlmTabProps {
  t: AppTexts['settings'];
  fetchedModels: string[];
  listing: boolean;
  testMessage: string;
  onProviderChange: (provider: ProviderId) => void;
  onTest: () => void;
}

export function LlmTab({
  t,
  fetchedModels,
  listing,
  testMessage,
  onProviderChange,
  onTest,
}: LlmTabProps) {
  const llmConfig = useConfigStore((s) => s.llmConfig);
  const provider = llmConfig.provider;
  const record = useConfigStore((s) => s.providerConfigs[provider]) ?? {};
  const setLlmConfig = useConfigStore((s) => s.setLlmConfig);
  const setProviderConfig = useConfigStore((s) => s.setProviderConfig);
  const info = providerInfo(provider);

  const changeModel = (model: string) => {
    setLlmConfig({ model });
    setProviderConfig(provider, { ...recordOf(provider), model });
  };

  const selected = record.model ?? llmConfig.model;
  const models = fetchedModels.length > 0 ? fetchedModels : (record.models ?? []);
  const withCurrent =
    models.length === 0 || !models.includes(selected) ? [llmConfig.model, ...models] : models;
  const isCustom = provider === 'custom';

  return (
    <div className="settings-tab-llm" style={{ display: 'flex', flexDirection: 'column', gap: 12 }}>
      <label style={labelStyle}>
        {t.provider}
        <select
          className="settings-provider"
          style={selectStyle}
          value={provider}
          onChange={(event) => onProviderChange(event.target.value as ProviderId)}
        >
          {PROVIDERS.map((p) => (
            <option key={p.id} value={p.id}>
              {p.label}
            </option>
          ))}
        </select>
      </label>

      {info?.showBaseUrl !== false && (
        <BaseUrlField key={`base-${provider}`} provider={provider} stored={record.baseUrl ?? ''} />
      )}

      {provider !== 'ollama' && <KeyArea key={provider} provider={provider} t={t} />}

      {isCustom && (
        <ModelIdField key={`model-${provider}`} t={t} stored={selected} onCommit={changeModel} />
      )}

      <label style={labelStyle}>
        {isCustom ? t.availableModels : t.model}
        <div style={rowStyle}>
          <select
            className="settings-model"
            style={{ ...selectStyle, flex: 1 }}
            value={selected}
            onChange={(event) => changeModel(event.target.value)}
          >
            {withCurrent.map((model, i) => (
              <option key={`${i}:${model}`} value={model}>
                {model}
              </option>
            ))}
          </select>
          <DialogButton
            kind="secondary"
            className="settings-test"
            disabled={listing}
            onClick={onTest}
          >
            {listing ? t.testing : t.test}
          </DialogButton>
        </div>
      </label>

      {testMessage !== '' && (
        <div className="settings-test-message" style={failureLineStyle}>
          {testMessage}
        </div>
      )}
    </div>
  );
}
