// The settings dialog: model providers, fallbacks, the WeChat Read key and the about page.
// Every edit goes to the settings store at once; Save, Cancel and the close button only close.
import { useRef, useState } from 'react';
import { APP_VERSION } from '../buildSettings';
import { currentAppTexts } from '../i18n/appTexts';
import { listProviderModels } from '../services/model';
import { useConfigStore } from '../store/configStore';
import type { ProviderId } from '../store/providers';
import { failureString } from '../services/failureText';
import { DialogButton } from './settings/DialogButton';
import { FallbackTab } from './settings/FallbackTab';
import { LlmTab } from './settings/LlmTab';
import {
  bodyStyle,
  closeStyle,
  disabledLook,
  footerStyle,
  headerStyle,
  mutedCentreStyle,
  overlayStyle,
  panelStyle,
  tabBarStyle,
  tabStyle,
  titleStyle,
} from './settings/settingsStyles';
import { WeReadTab } from './settings/WeReadTab';

export const SETTINGS_TABS = [
  'llm',
  'fallback',
  'weread',
  'skills',
  'kb',
  'memory',
  'about',
] as const;
export type SettingsTab = (typeof SETTINGS_TABS)[number];

export function SettingsDialog({ onClose }: { onClose: () => void }) {
  const texts = currentAppTexts();
  const t = texts.settings;
  const [tab, setTab] = useState<SettingsTab>('llm');
  const [fetchedModels, setFetchedModels] = useState<string[]>([]);
  const [listing, setListing] = useState(false);
  const [testMessage, setTestMessage] = useState('');
  const [busy, setBusy] = useState(false);
  const mounted = useRef(true);

  const labels: Record<SettingsTab, string> = {
    llm: t.tabLlm,
    fallback: t.tabFallback,
    weread: t.tabWeRead,
    skills: t.tabSkills,
    kb: t.tabKb,
    memory: t.tabMemory,
    about: t.tabAbout,
  };

  const close = () => {
    if (!busy) onClose();
  };

  const changeProvider = (provider: ProviderId) => {
    const record = useConfigStore.getState().providerConfigs[provider];
    useConfigStore.getState().setLlmConfig({
      provider,
      model: record?.model ?? '',
      apiKey: record?.apiKey,
    });
    setFetchedModels([]);
    setTestMessage('');
  };

  const testConnection = async () => {
    const provider = useConfigStore.getState().llmConfig.provider;
    const record = useConfigStore.getState().providerConfigs[provider] ?? {};
    setListing(true);
    setFetchedModels([]);
    setTestMessage('');
    // Answers for a provider that is no longer the active one are kept in its record only.
    const stillActive = () =>
      mounted.current && useConfigStore.getState().llmConfig.provider === provider;
    try {
      const models = await listProviderModels(provider, record.baseUrl, record.apiKey);
      if (stillActive()) setFetchedModels(models);
      const fresh = useConfigStore.getState().providerConfigs[provider] ?? {};
      useConfigStore.getState().setProviderConfig(provider, { ...fresh, models });
    } catch (error) {
      if (stillActive()) setTestMessage(t.testFail(failureString(error)));
    } finally {
      if (mounted.current) setListing(false);
    }
  };

  return (
    <div
      className="settings-overlay"
      data-dialog="settings"
      style={overlayStyle}
      onClick={(event) => {
        if (event.target === event.currentTarget) close();
      }}
      ref={(node) => {
        mounted.current = node !== null;
      }}
    >
      <div
        className="settings-panel"
        role="dialog"
        aria-modal="true"
        aria-label={t.title}
        style={panelStyle}
      >
        <div style={headerStyle}>
          <span style={titleStyle}>{t.title}</span>
          <button
            type="button"
            className="settings-close"
            style={{ ...closeStyle, ...disabledLook(busy) }}
            disabled={busy}
            onClick={close}
          >
            ✕
          </button>
        </div>
        <div className="settings-tabs" role="tablist" style={tabBarStyle}>
          {SETTINGS_TABS.map((id) => (
            <button
              key={id}
              type="button"
              role="tab"
              data-tab={id}
              aria-selected={tab === id}
              style={tabStyle(tab === id)}
              onClick={() => setTab(id)}
            >
              {labels[id]}
            </button>
          ))}
        </div>
        <div className="settings-body" style={bodyStyle}>
          {tab === 'llm' && (
            <LlmTab
              t={t}
              fetchedModels={fetchedModels}
              listing={listing}
              testMessage={testMessage}
              onProviderChange={changeProvider}
              onTest={testConnection}
            />
          )}
          {tab === 'fallback' && <FallbackTab t={t} />}
          {tab === 'weread' && <WeReadTab t={t} onBusy={setBusy} />}
          {(tab === 'skills' || tab === 'kb' || tab === 'memory') && (
            <p className="settings-coming-soon" style={{ ...mutedCentreStyle, marginTop: 40 }}>
              {t.comingSoon(labels[tab])}
            </p>
          )}
          {tab === 'about' && (
            <div
              className="settings-about"
              style={{ fontSize: 13, color: 'var(--text-secondary)', lineHeight: 2 }}
            >
              <p>Version: v{APP_VERSION}</p>
              <p>{t.aboutDescription}</p>
            </div>
          )}
        </div>
        <div style={footerStyle}>
          <DialogButton
            kind="secondary"
            className="settings-cancel"
            disabled={busy}
            onClick={close}
          >
            {t.cancel}
          </DialogButton>
          <DialogButton kind="primary" className="settings-save" disabled={busy} onClick={close}>
            {t.save}
          </DialogButton>
        </div>
      </div>
    </div>
  );
}
