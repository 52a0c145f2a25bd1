// The settings dialog: model providers, fallbacks, the WeChat Read key and the about page.
// Every edit goes to the settings store at once; Save, Cancel and the close button only close.
import { useEffect } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { useHidesNativeTooltip } from '../bridge/nativeTooltip';
import { APP_VERSION } from '../buildSettings';
import { currentAppTexts } from '../i18n/appTexts';
import { flushPendingEdits } from '../store/pendingEdits';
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
import { SETTINGS_TABS, settingsDialog, type SettingsTab } from './settings/settingsDialogStore';
import { WeReadTab } from './settings/WeReadTab';

export { SETTINGS_TABS, type SettingsTab };

export function SettingsDialog({ onClose }: { onClose: () => void }) {
  const texts = currentAppTexts();
  const t = texts.settings;
  const { tab, fetchedModels, listing, testMessage, busy } = settingsDialog.useStore(
    useShallow((s) => ({
      tab: s.tab,
      fetchedModels: s.fetchedModels,
      listing: s.listing,
      testMessage: s.testMessage,
      busy: s.busy,
    })),
  );
  useHidesNativeTooltip();
  // A fresh session for each opening; closing ends it, so a late answer changes nothing.
  useEffect(() => {
    settingsDialog.resetSettingsSession();
    return settingsDialog.resetSettingsSession;
  }, []);

  const labels: Record<SettingsTab, string> = {
    llm: t.tabLlm,
    fallback: t.tabFallback,
    weread: t.tabWeRead,
    skills: t.tabSkills,
    kb: t.tabKb,
    memory: t.tabMemory,
    about: t.tabAbout,
  };

  // Closing keeps what the fields show.
  const close = () => {
    if (busy) return;
    flushPendingEdits();
    onClose();
  };

  return (
    <div
      className="settings-overlay"
      data-dialog="settings"
      style={overlayStyle}
      onClick={(event) => {
        if (event.target === event.currentTarget) close();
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
              onClick={() => settingsDialog.chooseTab(id)}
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
              onProviderChange={settingsDialog.changeProvider}
              onTest={settingsDialog.testConnection}
            />
          )}
          {tab === 'fallback' && <FallbackTab t={t} />}
          {tab === 'weread' && <WeReadTab t={t} onBusy={settingsDialog.setSettingsBusy} />}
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
